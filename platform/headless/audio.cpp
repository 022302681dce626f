// The headless sound output: no device; every start of a sound is written
// to headless::playedSounds as the number of its channel, which is the slot
// number of the buffer the game made for that slot. A sound plays on the
// scripted clock: for the frames (60 a second) its samples last from where
// it started, or for ever when it loops.
#include <cstdint>
#include <vector>

#include "platform/backend.h"
#include "platform/headless/headless.h"

namespace audio_device {
namespace {

struct ChannelSound {
  uint32_t bytes = 0;
  uint32_t bytesPerSecond = 1;
  bool started = false;
  bool looping = false;
  int64_t lastFrame = 0;  // the last frame during which it is heard
};

std::vector<ChannelSound> sounds;

ChannelSound& SoundOf(int channel) {
  if (sounds.size() <= static_cast<size_t>(channel)) sounds.resize(static_cast<size_t>(channel) + 1);
  return sounds[static_cast<size_t>(channel)];
}

}  // namespace

bool Open() { return true; }
void Close() { sounds.clear(); }

void SetSound(int channel, const uint8_t*, uint32_t bytes, const WAVEFORMATEX& format) {
  SoundOf(channel) = ChannelSound{bytes, format.nAvgBytesPerSec > 0 ? format.nAvgBytesPerSec : 1};
}

void Play(int channel, uint32_t offset, bool looping) {
  headless::playedSounds.push_back(channel);
  ChannelSound& sound = SoundOf(channel);
  sound.started = true;
  sound.looping = looping;
  // Frames are 1/60 s: the sound is heard in each frame its remaining samples reach into.
  uint64_t remaining = offset < sound.bytes ? sound.bytes - offset : 0;
  sound.lastFrame = headless::currentFrame +
                    static_cast<int64_t>((remaining * 60 + sound.bytesPerSecond - 1) / sound.bytesPerSecond) - 1;
}

bool Playing(int channel) {
  if (sounds.size() <= static_cast<size_t>(channel)) return false;
  const ChannelSound& sound = sounds[static_cast<size_t>(channel)];
  return sound.started && (sound.looping || headless::currentFrame <= sound.lastFrame);
}

void Clear(int channel) {
  if (sounds.size() > static_cast<size_t>(channel)) sounds[static_cast<size_t>(channel)] = ChannelSound{};
}

}  // namespace audio_device
