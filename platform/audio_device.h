// The backend's sound output, as the DirectSound buffers drive it: one
// channel per buffer, each holding one sound that a new start restarts.
#pragma once

#include <cstdint>

#include "platform/mmio.h"

namespace audio_device {

// Opens the output; false when there is no sound device.
bool Open();
void Close();
// Gives `channel` the sound of `bytes` bytes of PCM samples in `format` (a
// format CreateSoundBuffer has checked), replacing its previous sound and
// stopping it.
void SetSound(int channel, const uint8_t* samples, uint32_t bytes, const WAVEFORMATEX& format);
// Starts the channel's sound at byte `offset` of its samples; a sound that
// is playing starts again.
void Play(int channel, uint32_t offset, bool looping);
// Stops the channel and forgets its sound.
void Clear(int channel);

}  // namespace audio_device
