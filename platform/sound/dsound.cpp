#include "platform/dsound.h"

#include <cstring>
#include <new>
#include <vector>

#include "platform/backend.h"
#include "platform/testing/fault.h"

namespace {

struct DirectSoundObject final : IDirectSound {
  UINT references = 1;
};

struct SoundBuffer final : IDirectSoundBuffer {
  UINT references = 1;
  DirectSoundObject* owner = nullptr;
  int channel = -1;
  WAVEFORMATEX format{};
  std::vector<uint8_t> samples;
  DWORD position = 0;    // where the next Play starts; also the write cursor
  bool looping = false;  // the last Play's
  bool lost = false;
  bool locked = false;
  void* lockedRegion1 = nullptr;
  DWORD lockedBytes1 = 0;
  void* lockedRegion2 = nullptr;
  DWORD lockedBytes2 = 0;
};

DirectSoundObject* Impl(IDirectSound* object) { return static_cast<DirectSoundObject*>(object); }
SoundBuffer* Impl(IDirectSoundBuffer* buffer) { return static_cast<SoundBuffer*>(buffer); }

// Each buffer plays on a mixer channel of its own: the lowest one free, so
// buffers created one after another for consecutive slots get their slots'
// numbers.
std::vector<bool> channelsInUse;

int TakeChannel() {
  for (size_t channel = 0; channel < channelsInUse.size(); ++channel) {
    if (!channelsInUse[channel]) {
      channelsInUse[channel] = true;
      return static_cast<int>(channel);
    }
  }
  channelsInUse.push_back(true);
  return static_cast<int>(channelsInUse.size() - 1);
}

void GiveBackChannel(int channel) { channelsInUse[static_cast<size_t>(channel)] = false; }

bool IsPlayablePcm(const WAVEFORMATEX& format) {
  if (format.wFormatTag != WAVE_FORMAT_PCM) return false;
  if (format.nChannels < 1 || format.nChannels > 2) return false;
  if (format.wBitsPerSample != 8 && format.wBitsPerSample != 16) return false;
  if (format.nSamplesPerSec < DSBFREQUENCY_MIN || format.nSamplesPerSec > DSBFREQUENCY_MAX) return false;
  return format.nBlockAlign == format.nChannels * format.wBitsPerSample / 8;
}

}  // namespace

HRESULT DirectSoundCreate(const GUID* device, IDirectSound** directSound, LPUNKNOWN outer) {
  if (!directSound) return DSERR_INVALIDPARAM;
  *directSound = nullptr;
  if (outer) return DSERR_NOAGGREGATION;
  // Only the default device is offered.
  if (device) return DSERR_NODRIVER;
  if (fault::ShouldFail("DirectSoundCreate")) return DSERR_NODRIVER;
  if (!audio_device::Open()) return DSERR_NODRIVER;
  *directSound = new DirectSoundObject;
  return DS_OK;
}

HRESULT IDirectSound::SetCooperativeLevel(HWND window, DWORD level) {
  if (fault::ShouldFail("IDirectSound::SetCooperativeLevel")) return DSERR_INVALIDPARAM;
  if (!window || level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) return DSERR_INVALIDPARAM;
  return DS_OK;
}

HRESULT IDirectSound::CreateSoundBuffer(const DSBUFFERDESC* description, IDirectSoundBuffer** buffer, LPUNKNOWN outer) {
  if (!buffer) return DSERR_INVALIDPARAM;
  *buffer = nullptr;
  if (outer) return DSERR_NOAGGREGATION;
  if (!description || description->dwSize != DSBUFFERDESC_SIZE || description->dwReserved != 0)
    return DSERR_INVALIDPARAM;
  // Secondary buffers only: the primary buffer is the mixer's own.
  if (description->dwFlags & DSBCAPS_PRIMARYBUFFER) return DSERR_INVALIDPARAM;
  if (description->dwBufferBytes < DSBSIZE_MIN || description->dwBufferBytes > DSBSIZE_MAX) return DSERR_INVALIDPARAM;
  if (!description->lpwfxFormat) return DSERR_INVALIDPARAM;
  if (!IsPlayablePcm(*description->lpwfxFormat)) return DSERR_BADFORMAT;
  if (fault::ShouldFail("IDirectSound::CreateSoundBuffer")) return DSERR_OUTOFMEMORY;

  auto* made = new (std::nothrow) SoundBuffer;
  if (!made) return DSERR_OUTOFMEMORY;
  try {
    // A new buffer holds silence: 0x80 is the zero of 8-bit samples.
    made->samples.assign(description->dwBufferBytes, description->lpwfxFormat->wBitsPerSample == 8 ? 0x80 : 0);
  } catch (const std::bad_alloc&) {
    delete made;
    return DSERR_OUTOFMEMORY;
  }
  made->format = *description->lpwfxFormat;
  made->owner = Impl(this);
  ++made->owner->references;
  made->channel = TakeChannel();
  *buffer = made;
  return DS_OK;
}

UINT IDirectSound::Release() {
  DirectSoundObject* self = Impl(this);
  UINT left = --self->references;
  if (left == 0) {
    delete self;
    audio_device::Close();
  }
  return left;
}

// Injected failures: "IDirectSoundBuffer::Lock" fails the call;
// "IDirectSoundBuffer::Lock/lost" loses the buffer's memory first, as a
// device change would, so that the call reports DSERR_BUFFERLOST.
HRESULT IDirectSoundBuffer::Lock(DWORD offset, DWORD bytes, void** region1, DWORD* bytes1, void** region2,
                                 DWORD* bytes2, DWORD flags) {
  SoundBuffer* self = Impl(this);
  if (!region1 || !bytes1) return DSERR_INVALIDPARAM;
  *region1 = nullptr;
  *bytes1 = 0;
  if (region2) *region2 = nullptr;
  if (bytes2) *bytes2 = 0;
  if (fault::ShouldFail("IDirectSoundBuffer::Lock/lost")) self->lost = true;
  if (self->lost) return DSERR_BUFFERLOST;
  if (fault::ShouldFail("IDirectSoundBuffer::Lock")) return DSERR_INVALIDCALL;
  if (self->locked) return DSERR_INVALIDCALL;
  if (flags & ~(DSBLOCK_FROMWRITECURSOR | DSBLOCK_ENTIREBUFFER)) return DSERR_INVALIDPARAM;

  const DWORD size = static_cast<DWORD>(self->samples.size());
  const DWORD start = (flags & DSBLOCK_FROMWRITECURSOR) ? self->position : offset;
  if (flags & DSBLOCK_ENTIREBUFFER) bytes = size;
  if (start >= size || bytes == 0 || bytes > size) return DSERR_INVALIDPARAM;

  // The lock runs from `start` to the buffer's end and wraps round to its
  // beginning for the rest; without a second region it stops at the end.
  DWORD first = bytes < size - start ? bytes : size - start;
  DWORD second = (region2 && bytes2) ? bytes - first : 0;
  *region1 = self->samples.data() + start;
  *bytes1 = first;
  if (second != 0) {
    *region2 = self->samples.data();
    *bytes2 = second;
  }
  self->locked = true;
  self->lockedRegion1 = *region1;
  self->lockedBytes1 = first;
  self->lockedRegion2 = second != 0 ? self->samples.data() : nullptr;
  self->lockedBytes2 = second;
  return DS_OK;
}

HRESULT IDirectSoundBuffer::Unlock(void* region1, DWORD bytes1, void* region2, DWORD bytes2) {
  SoundBuffer* self = Impl(this);
  if (fault::ShouldFail("IDirectSoundBuffer::Unlock")) return DSERR_INVALIDCALL;
  if (!self->locked) return DSERR_INVALIDCALL;
  if (region1 != self->lockedRegion1 || bytes1 > self->lockedBytes1) return DSERR_INVALIDPARAM;
  if (bytes2 != 0 && (region2 != self->lockedRegion2 || bytes2 > self->lockedBytes2)) return DSERR_INVALIDPARAM;
  self->locked = false;
  audio_device::SetSound(self->channel, self->samples.data(), static_cast<uint32_t>(self->samples.size()),
                         self->format);
  return DS_OK;
}

HRESULT IDirectSoundBuffer::Restore() {
  SoundBuffer* self = Impl(this);
  if (fault::ShouldFail("IDirectSoundBuffer::Restore")) return DSERR_BUFFERLOST;
  self->lost = false;
  return DS_OK;
}

// A buffer that is playing goes on from the new position at once.
HRESULT IDirectSoundBuffer::SetCurrentPosition(DWORD position) {
  SoundBuffer* self = Impl(this);
  if (position >= self->samples.size()) return DSERR_INVALIDPARAM;
  self->position = position;
  if (audio_device::Playing(self->channel)) audio_device::Play(self->channel, position, self->looping);
  return DS_OK;
}

// A buffer that is still playing goes on where it is: only a stopped one
// (or one that ran to its end) starts, from its current position. To start
// a sound over, the position is set first.
HRESULT IDirectSoundBuffer::Play(DWORD reserved, DWORD priority, DWORD flags) {
  SoundBuffer* self = Impl(this);
  if (reserved != 0 || priority != 0 || (flags & ~DSBPLAY_LOOPING)) return DSERR_INVALIDPARAM;
  if (self->lost) return DSERR_BUFFERLOST;
  if (audio_device::Playing(self->channel)) return DS_OK;
  self->looping = flags & DSBPLAY_LOOPING;
  audio_device::Play(self->channel, self->position, self->looping);
  return DS_OK;
}

UINT IDirectSoundBuffer::Release() {
  SoundBuffer* self = Impl(this);
  UINT left = --self->references;
  if (left == 0) {
    audio_device::Clear(self->channel);
    GiveBackChannel(self->channel);
    DirectSoundObject* owner = self->owner;
    delete self;
    owner->Release();
  }
  return left;
}
