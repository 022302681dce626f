// The headless sound output: no device; every start of a sound is written
// to headless::playedSounds as the number of its channel, which is the slot
// number of the buffer the game made for that slot.
#include "platform/backend.h"
#include "platform/headless/headless.h"

namespace audio_device {

bool Open() { return true; }
void Close() {}
void SetSound(int, const uint8_t*, uint32_t, const WAVEFORMATEX&) {}
void Play(int channel, uint32_t, bool) { headless::playedSounds.push_back(channel); }
void Clear(int) {}

}  // namespace audio_device
