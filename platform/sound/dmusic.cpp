/*
 * Makes silent DirectMusic performance and loader objects and counts their references.
 * CreateDirectMusicObject hands out an object that already holds one reference, which the caller
 * gives back through Release. A performance must pass Init before AddPort accepts it, while Stop
 * succeeds in either state.
 */
#include "platform/dmusic.h"

#include "platform/sound/dmusic_classes.h"
#include "platform/testing/fault.h"

const CLSID CLSID_DirectMusicPerformance = {
    0x2E4F7A10, 0x61C3, 0x4B52, {0x8A, 0x17, 0x3D, 0x90, 0x5C, 0x22, 0xE4, 0x10}};
const CLSID CLSID_DirectMusicLoader = {0x2E4F7A11, 0x61C3, 0x4B52, {0x8A, 0x17, 0x3D, 0x90, 0x5C, 0x22, 0xE4, 0x11}};
const IID IID_IDirectMusicPerformance2 = {0x2E4F7A20, 0x61C3, 0x4B52, {0x8A, 0x17, 0x3D, 0x90, 0x5C, 0x22, 0xE4, 0x20}};
const IID IID_IDirectMusicLoader = {0x2E4F7A21, 0x61C3, 0x4B52, {0x8A, 0x17, 0x3D, 0x90, 0x5C, 0x22, 0xE4, 0x21}};

namespace {

struct Performance final : IDirectMusicPerformance2 {
  UINT references = 1;
  bool initialised = false;
};

struct Loader final : IDirectMusicLoader {
  UINT references = 1;
};

// The casts check nothing at run time: they hold only for objects made as these concrete types, as
// CreateDirectMusicObject does.
Performance* Impl(IDirectMusicPerformance2* performance) { return static_cast<Performance*>(performance); }
Loader* Impl(IDirectMusicLoader* loader) { return static_cast<Loader*>(loader); }

}  // namespace

HRESULT CreateDirectMusicObject(REFCLSID classId, REFIID interfaceId, void** object) {
  if (classId == CLSID_DirectMusicPerformance) {
    // On a refusal `*object` keeps its old value, so the caller must go by the result.
    if (!(interfaceId == IID_IDirectMusicPerformance2)) return E_NOINTERFACE;
    *object = static_cast<IDirectMusicPerformance2*>(new Performance);
    return S_OK;
  }
  if (classId == CLSID_DirectMusicLoader) {
    if (!(interfaceId == IID_IDirectMusicLoader)) return E_NOINTERFACE;
    *object = static_cast<IDirectMusicLoader*>(new Loader);
    return S_OK;
  }
  return REGDB_E_CLASSNOTREG;
}

// Nothing is ever played, so the performance keeps no DirectSound object and
// needs no synthesiser: it only remembers whether it was initialised.
HRESULT IDirectMusicPerformance2::Init(IDirectMusic** directMusic, IDirectSound*, HWND) {
  Performance* self = Impl(this);
  // An injected failure comes before any change of state, so a later Init can still succeed.
  if (fault::ShouldFail("IDirectMusicPerformance::Init")) return E_FAIL;
  if (self->initialised) return DMUS_E_ALREADY_INITED;
  // There is no IDirectMusic object to hand back, so asking for one is refused and the performance
  // stays uninitialised.
  if (directMusic) return E_INVALIDARG;
  self->initialised = true;
  return S_OK;
}

HRESULT IDirectMusicPerformance2::AddPort(IDirectMusicPort* port) {
  Performance* self = Impl(this);
  if (fault::ShouldFail("IDirectMusicPerformance::AddPort")) return E_FAIL;
  if (!self->initialised) return DMUS_E_NOT_INIT;
  // Only the default port is offered.
  if (port) return E_INVALIDARG;
  return S_OK;
}

HRESULT IDirectMusicPerformance2::Stop(IDirectMusicSegment*, IDirectMusicSegmentState*, MUSIC_TIME, DWORD) {
  return S_OK;
}

UINT IDirectMusicPerformance2::Release() {
  Performance* self = Impl(this);
  // The count is copied because `self` is gone after the delete: a new object's first Release
  // takes 1 to 0, deletes it and returns 0.
  UINT left = --self->references;
  if (left == 0) delete self;
  return left;
}

UINT IDirectMusicLoader::Release() {
  Loader* self = Impl(this);
  UINT left = --self->references;
  // Deleting through the concrete type runs the right destructor without relying on a virtual one
  // in the interface.
  if (left == 0) delete self;
  return left;
}
