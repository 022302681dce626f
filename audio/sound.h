// Sound effects: sixteen static sound buffers filled from PCM WAV files and
// played by slot number, one instance per slot; and the music objects that
// are set up and shut down without playing anything.
#pragma once

#include <cstdint>

#include "platform/dsound.h"
#include "platform/mmio.h"

constexpr int kSoundSlotCount = 16;

extern IDirectSound* directSound;
extern IDirectSoundBuffer* SoundSlots[kSoundSlotCount];

bool InitSound();
bool LoadSoundEffect(const char* fileName, int32_t slot);
bool LoadWaveFile(const char* fileName, int32_t slot);
bool CreateStaticBuffer(int32_t slot, DWORD byteCount, const WAVEFORMATEX* format);
bool FillSoundBuffer(IDirectSoundBuffer* buffer, const BYTE* samples, DWORD byteCount);
void PlaySoundEffect(int32_t slot);
void ReleaseSound();
bool InitMusic();
void ReleaseMusic();
