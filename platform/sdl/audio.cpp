// The SDL sound output: SDL2_mixer with one mixer channel per sound buffer.
// Each channel's samples are converted to the device's format when the
// buffer is written, so playing is only a start of the channel.
#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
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
  std::vector<Uint8> converted;  // in the device's format
  uint32_t sourceFrameBytes = 1;
  uint32_t sourceRate = 1;
  Mix_Chunk chunk{};  // points into `converted`; the mixer never frees it
};

int openCount = 0;
int deviceRate = 0;
Uint16 deviceFormat = 0;
int deviceChannels = 0;
// A deque: growing it keeps every chunk where the mixer last saw it.
std::deque<ChannelSound> sounds;

uint32_t DeviceFrameBytes() { return static_cast<uint32_t>(SDL_AUDIO_BITSIZE(deviceFormat) / 8 * deviceChannels); }

ChannelSound& SoundOf(int channel) {
  if (sounds.size() <= static_cast<size_t>(channel)) {
    sounds.resize(static_cast<size_t>(channel) + 1);
    Mix_AllocateChannels(channel + 1);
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

}  // namespace

bool Open() {
  if (openCount > 0) {
    ++openCount;
    return true;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return NoSound();
  const char* driver = SDL_GetCurrentAudioDriver();
  bool pulseAudio = driver && SDL_strcmp(driver, "pulseaudio") == 0;
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, pulseAudio ? kPulseAudioBlockFrames : kBlockFrames) != 0) {
    NoSound();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  Mix_QuerySpec(&deviceRate, &deviceFormat, &deviceChannels);
  Mix_AllocateChannels(0);
  openCount = 1;
  return true;
}

void Close() {
  if (openCount == 0 || --openCount > 0) return;
  Mix_HaltChannel(-1);
  sounds.clear();
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SetSound(int channel, const uint8_t* samples, uint32_t bytes, const WAVEFORMATEX& format) {
  if (openCount == 0) return;
  ChannelSound& sound = SoundOf(channel);
  Mix_HaltChannel(channel);
  sound.converted.clear();
  sound.chunk = Mix_Chunk{};
  sound.sourceFrameBytes = format.nBlockAlign;
  sound.sourceRate = format.nSamplesPerSec;

  SDL_AudioCVT cvt;
  SDL_AudioFormat sourceFormat = format.wBitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
  if (SDL_BuildAudioCVT(&cvt, sourceFormat, static_cast<Uint8>(format.nChannels),
                        static_cast<int>(format.nSamplesPerSec), deviceFormat, static_cast<Uint8>(deviceChannels),
                        deviceRate) < 0)
    return;
  // Only whole sample frames are converted: a trailing partial frame is not
  // a sound.
  uint32_t wholeBytes = bytes - bytes % format.nBlockAlign;
  if (wholeBytes == 0) return;
  cvt.len = static_cast<int>(wholeBytes);
  sound.converted.resize(static_cast<size_t>(wholeBytes) * static_cast<size_t>(cvt.len_mult));
  std::memcpy(sound.converted.data(), samples, wholeBytes);
  cvt.buf = sound.converted.data();
  if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
    sound.converted.clear();
    return;
  }
  sound.converted.resize(static_cast<size_t>(cvt.needed ? cvt.len_cvt : cvt.len));
}

void Play(int channel, uint32_t offset, bool looping) {
  if (openCount == 0) return;
  ChannelSound& sound = SoundOf(channel);
  // The start frame, scaled from the buffer's rate to the device's.
  uint64_t frame = offset / sound.sourceFrameBytes;
  uint64_t deviceByte = frame * static_cast<uint64_t>(deviceRate) / sound.sourceRate * DeviceFrameBytes();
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
  Mix_HaltChannel(channel);
  sounds[static_cast<size_t>(channel)] = ChannelSound{};
}

}  // namespace audio_device
