// DirectSound as the game uses it: the DirectSound object and static
// secondary buffers of PCM samples. Declared from scratch; the buffers play
// through the backend's mixer (SDL2_mixer, one channel per buffer, or the
// headless backend's record of what was played).
#pragma once

#include <cstdint>

#include "platform/mmio.h"
#include "platform/win32.h"

constexpr HRESULT DS_OK = S_OK;
constexpr HRESULT DSERR_INVALIDPARAM = E_INVALIDARG;
constexpr HRESULT DSERR_OUTOFMEMORY = E_OUTOFMEMORY;
constexpr HRESULT DSERR_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
constexpr HRESULT DSERR_BADFORMAT = static_cast<HRESULT>(0x88780064u);
constexpr HRESULT DSERR_INVALIDCALL = static_cast<HRESULT>(0x88780032u);
constexpr HRESULT DSERR_NODRIVER = static_cast<HRESULT>(0x88780078u);
constexpr HRESULT DSERR_BUFFERLOST = static_cast<HRESULT>(0x88780096u);
constexpr HRESULT DSERR_UNSUPPORTED = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT DSERR_UNINITIALIZED = static_cast<HRESULT>(0x887800AAu);

constexpr DWORD DSSCL_NORMAL = 1;
constexpr DWORD DSSCL_PRIORITY = 2;
constexpr DWORD DSSCL_EXCLUSIVE = 3;
constexpr DWORD DSSCL_WRITEPRIMARY = 4;

constexpr DWORD DSBCAPS_PRIMARYBUFFER = 0x01;
constexpr DWORD DSBCAPS_STATIC = 0x02;
constexpr DWORD DSBCAPS_CTRLFREQUENCY = 0x20;
constexpr DWORD DSBCAPS_CTRLPAN = 0x40;
constexpr DWORD DSBCAPS_CTRLVOLUME = 0x80;

constexpr DWORD DSBLOCK_FROMWRITECURSOR = 0x1;
constexpr DWORD DSBLOCK_ENTIREBUFFER = 0x2;

constexpr DWORD DSBPLAY_LOOPING = 0x1;

// Buffer sizes a secondary buffer may have.
constexpr DWORD DSBSIZE_MIN = 4;
constexpr DWORD DSBSIZE_MAX = 0x0FFFFFFF;
// Sample rates a buffer may have.
constexpr DWORD DSBFREQUENCY_MIN = 100;
constexpr DWORD DSBFREQUENCY_MAX = 200000;

// The buffer description's size field holds the size the structure has in
// the 32-bit layout the game was written for (a 4-byte format pointer), 36.
constexpr DWORD DSBUFFERDESC_SIZE = 36;

struct DSBUFFERDESC {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwBufferBytes;
  DWORD dwReserved;
  const WAVEFORMATEX* lpwfxFormat;
  GUID guid3DAlgorithm;
};

struct IDirectSoundBuffer {
  // Two regions of the buffer to write: `bytes` bytes from `offset` (from the
  // write cursor with DSBLOCK_FROMWRITECURSOR), wrapping to the buffer's start
  // in the second region.
  HRESULT Lock(DWORD offset, DWORD bytes, void** region1, DWORD* bytes1, void** region2, DWORD* bytes2, DWORD flags);
  // Gives back the regions of the last Lock; the samples written take effect.
  HRESULT Unlock(void* region1, DWORD bytes1, void* region2, DWORD bytes2);
  // A lost buffer gets its memory back (the samples must be written again).
  HRESULT Restore();
  // Where the next Play starts, in bytes from the buffer's start.
  HRESULT SetCurrentPosition(DWORD position);
  // Starts the buffer's sound; a buffer that is playing starts again.
  HRESULT Play(DWORD reserved, DWORD priority, DWORD flags);
  UINT Release();

 protected:
  IDirectSoundBuffer() = default;
  ~IDirectSoundBuffer() = default;
};

struct IDirectSound {
  HRESULT SetCooperativeLevel(HWND window, DWORD level);
  HRESULT CreateSoundBuffer(const DSBUFFERDESC* description, IDirectSoundBuffer** buffer, LPUNKNOWN outer);
  UINT Release();

 protected:
  IDirectSound() = default;
  ~IDirectSound() = default;
};

// Opens the default sound device (`device` null); fails with DSERR_NODRIVER
// when there is none.
HRESULT DirectSoundCreate(const GUID* device, IDirectSound** directSound, LPUNKNOWN outer);
