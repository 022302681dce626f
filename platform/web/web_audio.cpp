// The page's sound output: Web Audio, one voice per sound buffer. A start
// stops the channel's voice and starts a new one at the offset, so a sound
// that is playing starts again, as on the desktop. Browsers keep the audio
// suspended until the user's first click or key (web_page.cpp resumes it).
#include <emscripten.h>

#include <limits>
#include <vector>

#include "platform/backend.h"
#include "platform/web/web_page.h"

namespace audio_device {
namespace {

struct ChannelSound {
  uint32_t frames = 0;
  uint32_t frameBytes = 1;
  uint32_t rate = 1;
  // The page's clock (milliseconds) when the voice runs out; infinity while
  // it loops, 0 before a start.
  double endsAt = 0;
};

int openCount = 0;
std::vector<ChannelSound> sounds;

ChannelSound& SoundOf(int channel) {
  if (sounds.size() <= static_cast<size_t>(channel)) sounds.resize(static_cast<size_t>(channel) + 1);
  return sounds[static_cast<size_t>(channel)];
}

}  // namespace

bool Open() {
  if (openCount == 0 && !web::OpenAudio()) return false;
  ++openCount;
  return true;
}

void Close() {
  if (openCount == 0 || --openCount > 0) return;
  sounds.clear();
  web::CloseAudio();
}

// Only whole sample frames are a sound.
void SetSound(int channel, const uint8_t* samples, uint32_t bytes, const WAVEFORMATEX& format) {
  if (openCount == 0) return;
  ChannelSound& sound = SoundOf(channel);
  sound.frameBytes = format.nBlockAlign;
  sound.rate = format.nSamplesPerSec;
  sound.frames = bytes / format.nBlockAlign;
  sound.endsAt = 0;
  web::SetChannelSound(channel, samples, sound.frames, format.nChannels, format.wBitsPerSample,
                       static_cast<int>(format.nSamplesPerSec));
}

void Play(int channel, uint32_t offset, bool looping) {
  if (openCount == 0) return;
  ChannelSound& sound = SoundOf(channel);
  uint32_t frame = offset / sound.frameBytes;
  if (frame >= sound.frames) return;
  web::PlayChannel(channel, static_cast<double>(frame) / sound.rate, looping);
  sound.endsAt = looping ? std::numeric_limits<double>::infinity()
                         : emscripten_get_now() + 1000.0 * (sound.frames - frame) / sound.rate;
}

bool Playing(int channel) {
  if (openCount == 0 || sounds.size() <= static_cast<size_t>(channel)) return false;
  return emscripten_get_now() < sounds[static_cast<size_t>(channel)].endsAt;
}

void Clear(int channel) {
  if (openCount == 0 || sounds.size() <= static_cast<size_t>(channel)) return;
  web::ClearChannel(channel);
  sounds[static_cast<size_t>(channel)] = ChannelSound{};
}

}  // namespace audio_device
