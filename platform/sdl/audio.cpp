// The SDL sound output: SDL2_mixer with one mixer channel per sound buffer.
// Each channel's samples are converted to the device's format when the
// buffer is written, so playing is only a start of the channel.
#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/sdl/sdl_audio.h"

// SDL 2's PulseAudio driver asks the server for a buffer of exactly one mixer
// block, while its thread holds the next block, mixed ahead, of its own: with
// blocks of 1024 frames a stall of that thread of 8 ms underran the server,
// and a sound waited up to 23 ms for the block it starts in. On that driver
// the blocks are small and the server's buffer is set apart, through
// PULSE_LATENCY_MSEC: sounds start within 5.8 ms of their calls, are heard 40
// to 46 ms after them (no later than with 1024 frames), and the stream
// outlives stalls of 20 ms. Other drivers size their device's buffer from the
// block (ALSA's is two blocks), so there it stays at 1024 frames.
constexpr int kPulseAudioBlockFrames = 256;
constexpr const char* kPulseAudioLatencyMs = "40";
constexpr int kBlockFrames = 1024;

namespace {

void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// Where no sound server answers, SDL falls back to ALSA, whose library
// writes its own lines on standard error when it finds no device (eight of
// them for a default device without a card) and when a device fails. SDL
// loads the library by name at run time; loaded here first, the one copy
// SDL then shares takes a handler that drops those lines, and the game says
// once that it plays without sound. The library stays loaded with SDL.
void QuietAlsa() {
  void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
  if (!alsa) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  auto setHandler = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"));
  if (setHandler) setHandler(IgnoreAlsaMessage);
}

}  // namespace

void PrepareSdlSound() {
  setenv("PULSE_LATENCY_MSEC", kPulseAudioLatencyMs, 0);
  QuietAlsa();
}

namespace audio_device {
namespace {

struct ChannelSound {
  std::vector<Uint8> source;  // as the buffer holds it, for a device of another format
  WAVEFORMATEX format{};
  std::vector<Uint8> converted;  // in the device's format
  Mix_Chunk chunk{};             // points into `converted`; the mixer never frees it
};

// A lost device (its sound server stopped, its card gone) is closed and
// opened again at most this often, until it opens: a failed attempt takes
// well under a millisecond, so the frames go on.
constexpr Uint64 kReopenIntervalMs = 1000;

int openCount = 0;
// The mixer and SDL's sound are open; not between a loss and the reopening.
bool mixerOpen = false;
int deviceRate = 0;
Uint16 deviceFormat = 0;
int deviceChannels = 0;
// The driver SDL chose at the start: a reopening keeps to it, so that the
// game does not take the card from under a sound server that is restarting.
std::string driverName;
// Set by SDL's sound thread, which reports the loss.
std::atomic<bool> deviceLost{false};
Uint64 lastReopenMs = 0;
// A deque: growing it keeps every chunk where the mixer last saw it.
std::deque<ChannelSound> sounds;

uint32_t DeviceFrameBytes() { return static_cast<uint32_t>(SDL_AUDIO_BITSIZE(deviceFormat) / 8 * deviceChannels); }

ChannelSound& SoundOf(int channel) {
  if (sounds.size() <= static_cast<size_t>(channel)) {
    sounds.resize(static_cast<size_t>(channel) + 1);
    if (mixerOpen) Mix_AllocateChannels(channel + 1);
  }
  return sounds[static_cast<size_t>(channel)];
}

// The game goes on without sound; the player is told once why.
bool NoSound() {
  static bool told = false;
  if (!told) std::fprintf(stderr, "zorbena: playing without sound: %s\n", SDL_GetError());
  told = true;
  return false;
}

// Runs on the thread that reports the loss (SDL's sound thread), so the
// player hears of it at once, whether or not the game is playing a sound.
int WatchForLoss(void*, SDL_Event* event) {
  if (event->type != SDL_AUDIODEVICEREMOVED || event->adevice.iscapture != 0 || deviceLost.exchange(true)) return 0;
  std::fprintf(stderr, "zorbena: the sound device is lost (%s); the sound comes back when it opens again\n",
               driverName.c_str());
  return 0;
}

// SDL's sound and the mixer; false with SDL's error when either fails.
bool OpenMixer() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  const char* driver = SDL_GetCurrentAudioDriver();
  bool pulseAudio = driver && SDL_strcmp(driver, "pulseaudio") == 0;
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, pulseAudio ? kPulseAudioBlockFrames : kBlockFrames) != 0) {
    const std::string error = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SDL_SetError("%s", error.c_str());
    return false;
  }
  Mix_QuerySpec(&deviceRate, &deviceFormat, &deviceChannels);
  mixerOpen = true;
  return true;
}

void CloseMixer() {
  Mix_HaltChannel(-1);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  mixerOpen = false;
}

// The channel's sound in the device's format; none where SDL cannot convert it.
void Convert(ChannelSound& sound) {
  sound.converted.clear();
  sound.chunk = Mix_Chunk{};
  const WAVEFORMATEX& format = sound.format;
  SDL_AudioCVT cvt;
  SDL_AudioFormat sourceFormat = format.wBitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
  if (sound.source.empty() || SDL_BuildAudioCVT(&cvt, sourceFormat, static_cast<Uint8>(format.nChannels),
                                                static_cast<int>(format.nSamplesPerSec), deviceFormat,
                                                static_cast<Uint8>(deviceChannels), deviceRate) < 0)
    return;
  cvt.len = static_cast<int>(sound.source.size());
  sound.converted.resize(sound.source.size() * static_cast<size_t>(cvt.len_mult));
  std::memcpy(sound.converted.data(), sound.source.data(), sound.source.size());
  cvt.buf = sound.converted.data();
  if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
    sound.converted.clear();
    return;
  }
  sound.converted.resize(static_cast<size_t>(cvt.needed ? cvt.len_cvt : cvt.len));
}

// Whether the output can play now. After a loss the dead device is closed
// at the next sound and opened again then and at the sounds after, once an
// interval, on the driver of the start; the sounds are converted again
// where the new device's format differs. What was playing when the device
// went is not resumed. The player is told when the sound is back.
bool Playable() {
  if (!deviceLost) return mixerOpen;
  const Uint64 now = SDL_GetTicks64();
  if (mixerOpen) {
    CloseMixer();
  } else if (now - lastReopenMs < kReopenIntervalMs) {
    return false;
  }
  lastReopenMs = now;
  const int oldRate = deviceRate, oldChannels = deviceChannels;
  const Uint16 oldFormat = deviceFormat;
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driverName.c_str(), SDL_HINT_OVERRIDE);
  if (!OpenMixer()) return false;
  deviceLost = false;
  Mix_AllocateChannels(static_cast<int>(sounds.size()));
  if (deviceRate != oldRate || deviceChannels != oldChannels || deviceFormat != oldFormat) {
    for (ChannelSound& sound : sounds) Convert(sound);
  }
  std::fprintf(stderr, "zorbena: the sound device is back\n");
  return true;
}

}  // namespace

bool Open() {
  if (openCount > 0) {
    ++openCount;
    return true;
  }
  if (!OpenMixer()) return NoSound();
  const char* driver = SDL_GetCurrentAudioDriver();
  driverName = driver ? driver : "";
  deviceLost = false;
  SDL_AddEventWatch(WatchForLoss, nullptr);
  Mix_AllocateChannels(0);
  openCount = 1;
  return true;
}

void Close() {
  if (openCount == 0 || --openCount > 0) return;
  SDL_DelEventWatch(WatchForLoss, nullptr);
  if (mixerOpen) CloseMixer();
  sounds.clear();
}

void SetSound(int channel, const uint8_t* samples, uint32_t bytes, const WAVEFORMATEX& format) {
  if (openCount == 0) return;
  const bool playable = Playable();
  ChannelSound& sound = SoundOf(channel);
  if (playable) Mix_HaltChannel(channel);
  // Only whole sample frames are kept: a trailing partial frame is not a
  // sound.
  sound.source.assign(samples, samples + (bytes - bytes % format.nBlockAlign));
  sound.format = format;
  Convert(sound);
}

void Play(int channel, uint32_t offset, bool looping) {
  if (openCount == 0 || !Playable()) return;
  ChannelSound& sound = SoundOf(channel);
  if (sound.converted.empty()) return;
  // The start frame, scaled from the buffer's rate to the device's.
  uint64_t frame = offset / sound.format.nBlockAlign;
  uint64_t deviceByte = frame * static_cast<uint64_t>(deviceRate) / sound.format.nSamplesPerSec * DeviceFrameBytes();
  if (deviceByte >= sound.converted.size()) return;
  Mix_HaltChannel(channel);
  sound.chunk.allocated = 0;
  sound.chunk.abuf = sound.converted.data() + deviceByte;
  sound.chunk.alen = static_cast<Uint32>(sound.converted.size() - deviceByte);
  sound.chunk.volume = MIX_MAX_VOLUME;
  Mix_PlayChannel(channel, &sound.chunk, looping ? -1 : 0);
}

bool Playing(int channel) {
  return openCount > 0 && sounds.size() > static_cast<size_t>(channel) && Mix_Playing(channel) != 0;
}

void Clear(int channel) {
  if (openCount == 0 || sounds.size() <= static_cast<size_t>(channel)) return;
  if (mixerOpen) Mix_HaltChannel(channel);
  sounds[static_cast<size_t>(channel)] = ChannelSound{};
}

}  // namespace audio_device
