#include "audio/sound.h"

#include <cstring>

#include "platform/recorder.h"
#include "platform/win32.h"
#include "shell/shell.h"

IDirectSound* directSound = nullptr;
IDirectSoundBuffer* SoundSlots[kSoundSlotCount] = {};

namespace {

// Static buffers with frequency, pan and volume control.
constexpr DWORD kSlotBufferFlags = DSBCAPS_STATIC | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME;

bool IsSlot(int32_t slot) { return slot >= 0 && slot < kSoundSlotCount; }

}  // namespace

bool InitSound() {
  if (FAILED(DirectSoundCreate(nullptr, &directSound, nullptr))) {
    directSound = nullptr;
    return false;
  }
  return SUCCEEDED(directSound->SetCooperativeLevel(mainWindow, DSSCL_NORMAL));
}

bool LoadSoundEffect(const char* fileName, int32_t slot) {
  if (!IsSlot(slot)) return false;
  // The slot is emptied first, so a failed load leaves it empty.
  if (SoundSlots[slot]) {
    SoundSlots[slot]->Release();
    SoundSlots[slot] = nullptr;
  }
  return LoadWaveFile(fileName, slot);
}

bool LoadWaveFile(const char* fileName, int32_t slot) {
  HMMIO file = mmioOpenA(fileName, nullptr, MMIO_ALLOCBUF | MMIO_READ);
  if (!file) return false;
  BYTE* samples = nullptr;
  auto fail = [&] {
    mmioClose(file, 0);
    if (samples) GlobalFree(samples);
    return false;
  };

  MMCKINFO wave{};
  wave.fccType = mmioFOURCC('W', 'A', 'V', 'E');
  if (mmioDescend(file, &wave, nullptr, MMIO_FINDRIFF) != MMSYSERR_NOERROR) return fail();

  MMCKINFO chunk{};
  chunk.ckid = mmioFOURCC('f', 'm', 't', ' ');
  if (mmioDescend(file, &chunk, &wave, MMIO_FINDCHUNK) != MMSYSERR_NOERROR) return fail();
  // 18 bytes are read whatever the chunk's size: after a 16-byte PCM header
  // the last two are the next chunk's, and PCM does not look at them.
  WAVEFORMATEX format;
  if (mmioRead(file, reinterpret_cast<char*>(&format), sizeof format) != static_cast<LONG>(sizeof format))
    return fail();
  if (format.wFormatTag != WAVE_FORMAT_PCM) return fail();
  if (mmioAscend(file, &chunk, 0) != MMSYSERR_NOERROR) return fail();

  chunk.ckid = mmioFOURCC('d', 'a', 't', 'a');
  if (mmioDescend(file, &chunk, &wave, MMIO_FINDCHUNK) != MMSYSERR_NOERROR) return fail();
  const DWORD byteCount = chunk.cksize;
  // A size no sound buffer can take is refused before its samples are read.
  if (byteCount < DSBSIZE_MIN || byteCount > DSBSIZE_MAX) return fail();
  samples = static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED, byteCount));
  if (!samples) return fail();
  // A size beyond what one read can return is a short read as well.
  LONG read = mmioRead(file, reinterpret_cast<char*>(samples), static_cast<LONG>(byteCount));
  if (read < 0 || static_cast<DWORD>(read) != byteCount) return fail();
  mmioClose(file, 0);

  if (!CreateStaticBuffer(slot, byteCount, &format)) {
    GlobalFree(samples);
    return false;
  }
  // A buffer that cannot be filled stays in its slot.
  bool filled = FillSoundBuffer(SoundSlots[slot], samples, byteCount);
  GlobalFree(samples);
  return filled;
}

bool CreateStaticBuffer(int32_t slot, DWORD byteCount, const WAVEFORMATEX* format) {
  if (!directSound) return false;
  DSBUFFERDESC description;
  std::memset(&description, 0, sizeof description);
  description.dwSize = DSBUFFERDESC_SIZE;
  description.dwFlags = kSlotBufferFlags;
  description.dwBufferBytes = byteCount;
  description.dwReserved = 0;
  description.lpwfxFormat = format;
  return SUCCEEDED(directSound->CreateSoundBuffer(&description, &SoundSlots[slot], nullptr));
}

bool FillSoundBuffer(IDirectSoundBuffer* buffer, const BYTE* samples, DWORD byteCount) {
  void* region1 = nullptr;
  DWORD bytes1 = 0;
  void* region2 = nullptr;
  DWORD bytes2 = 0;
  HRESULT locked = buffer->Lock(0, byteCount, &region1, &bytes1, &region2, &bytes2, DSBLOCK_FROMWRITECURSOR);
  if (locked == DSERR_BUFFERLOST) {
    buffer->Restore();
    locked = buffer->Lock(0, byteCount, &region1, &bytes1, &region2, &bytes2, DSBLOCK_FROMWRITECURSOR);
  }
  if (FAILED(locked)) return false;
  std::memcpy(region1, samples, bytes1);
  if (bytes2 != 0) std::memcpy(region2, samples + bytes1, bytes2);
  return SUCCEEDED(buffer->Unlock(region1, bytes1, region2, bytes2));
}

void PlaySoundEffect(int32_t slot) {
  recorder::Sound(slot);
  if (!IsSlot(slot) || !SoundSlots[slot]) return;
  SoundSlots[slot]->SetCurrentPosition(0);
  SoundSlots[slot]->Play(0, 0, 0);
}

void ReleaseSound() {
  for (IDirectSoundBuffer*& buffer : SoundSlots) {
    if (buffer) {
      buffer->Release();
      buffer = nullptr;
    }
  }
  if (directSound) {
    directSound->Release();
    directSound = nullptr;
  }
}
