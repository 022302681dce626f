// DirectMusic as the game uses it: a performance and a loader that are made,
// initialised and released, and never play anything. Declared from scratch;
// the objects come from CoCreateInstance, the only classes COM offers here.
#pragma once

#include <cstdint>

#include "platform/dsound.h"
#include "platform/win32.h"

using MUSIC_TIME = int32_t;

constexpr HRESULT DMUS_E_NOT_INIT = static_cast<HRESULT>(0x88781202u);
constexpr HRESULT DMUS_E_ALREADY_INITED = static_cast<HRESULT>(0x88781203u);

extern const CLSID CLSID_DirectMusicPerformance;
extern const CLSID CLSID_DirectMusicLoader;
extern const IID IID_IDirectMusicPerformance2;
extern const IID IID_IDirectMusicLoader;

struct IDirectMusic;
struct IDirectMusicPort;
struct IDirectMusicSegment;
struct IDirectMusicSegmentState;

struct IDirectMusicPerformance2 {
  // Binds the performance to a DirectSound object (null: one of its own) and
  // a window. No IDirectMusic object is handed out: `directMusic` must be null.
  HRESULT Init(IDirectMusic** directMusic, IDirectSound* directSound, HWND window);
  // Adds an output port; null is the default port.
  HRESULT AddPort(IDirectMusicPort* port);
  // Stops the segments playing (none ever do); null segment and state: all.
  HRESULT Stop(IDirectMusicSegment* segment, IDirectMusicSegmentState* segmentState, MUSIC_TIME time, DWORD flags);
  UINT Release();

 protected:
  IDirectMusicPerformance2() = default;
  ~IDirectMusicPerformance2() = default;
};

struct IDirectMusicLoader {
  UINT Release();

 protected:
  IDirectMusicLoader() = default;
  ~IDirectMusicLoader() = default;
};
