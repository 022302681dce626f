/*
 * Implements the DirectInput 8 keyboard path in software: DirectInput8Create gives an object whose
 * CreateDevice yields the system keyboard. The data format must be set before Acquire, and the
 * device acquired before GetDeviceState. That call copies out 256 key bytes, taken from the
 * playback while one runs and otherwise from the backend, whose bytes also go to the script
 * recorder. Objects start with one reference and delete themselves when Release drops the last.
 */
#include "platform/dinput8.h"

#include <cstring>

#include "platform/backend.h"
#include "platform/testing/fault.h"
#include "platform/testing/playback.h"
#include "platform/testing/script_recorder.h"

const DIDATAFORMAT c_dfDIKeyboard = {sizeof(DIDATAFORMAT), 0, 0, 256};
const IID IID_IDirectInput8A = {0x5A8C3E01, 0x7B21, 0x4C0E, {0x9D, 0x4A, 0x11, 0x62, 0xC0, 0x3E, 0x58, 0x01}};
const GUID GUID_SysKeyboard = {0x5A8C3E02, 0x7B21, 0x4C0E, {0x9D, 0x4A, 0x11, 0x62, 0xC0, 0x3E, 0x58, 0x02}};

namespace {

struct DirectInputObject final : IDirectInput8A {
  UINT references = 1;
};

struct KeyboardDevice final : IDirectInputDevice8A {
  UINT references = 1;
  bool formatSet = false;
  bool acquired = false;
};

// The interface methods are defined on the base types and reach their state through these
// downcasts, which hold because the objects created here are of these final types.
DirectInputObject* Impl(IDirectInput8A* object) { return static_cast<DirectInputObject*>(object); }
KeyboardDevice* Impl(IDirectInputDevice8A* device) { return static_cast<KeyboardDevice*>(device); }

}  // namespace

HRESULT DirectInput8Create(HINSTANCE, DWORD version, REFIID interfaceId, void** object, LPUNKNOWN outer) {
  if (!object) return DIERR_INVALIDPARAM;
  *object = nullptr;
  // The out pointer is null by now, so every failure from here on leaves the caller with null.
  if (fault::ShouldFail("DirectInput8Create")) return DIERR_OUTOFMEMORY;
  if (outer) return DIERR_NOAGGREGATION;
  // Only the exact version passes: a lower one counts as old, a higher one as beta.
  if (version < DIRECTINPUT_VERSION) return DIERR_OLDDIRECTINPUTVERSION;
  if (version > DIRECTINPUT_VERSION) return DIERR_BETADIRECTINPUTVERSION;
  if (!(interfaceId == IID_IDirectInput8A)) return DIERR_NOINTERFACE;
  *object = static_cast<IDirectInput8A*>(new DirectInputObject);
  return DI_OK;
}

HRESULT IDirectInput8A::CreateDevice(REFGUID deviceId, IDirectInputDevice8A** device, LPUNKNOWN outer) {
  if (!device) return DIERR_INVALIDPARAM;
  *device = nullptr;
  if (fault::ShouldFail("IDirectInput8::CreateDevice")) return DIERR_OUTOFMEMORY;
  if (outer) return DIERR_NOINTERFACE;
  // The system keyboard is the only device there is.
  if (!(deviceId == GUID_SysKeyboard)) return DIERR_DEVICENOTREG;
  *device = new KeyboardDevice;
  return DI_OK;
}

UINT IDirectInput8A::Release() {
  DirectInputObject* self = Impl(this);
  // The count is kept in a local because `self` may be deleted before the return.
  UINT left = --self->references;
  if (left == 0) delete self;
  return left;
}

HRESULT IDirectInputDevice8A::SetDataFormat(const DIDATAFORMAT* format) {
  KeyboardDevice* self = Impl(this);
  if (fault::ShouldFail("IDirectInputDevice8::SetDataFormat")) return DIERR_INVALIDPARAM;
  // The format cannot change while the device is acquired; Unacquire comes first.
  if (self->acquired) return DIERR_ACQUIRED;
  // Compared by address: a copy with the same contents is refused.
  if (format != &c_dfDIKeyboard) return DIERR_INVALIDPARAM;
  self->formatSet = true;
  return DI_OK;
}

HRESULT IDirectInputDevice8A::SetCooperativeLevel(HWND window, DWORD flags) {
  if (fault::ShouldFail("IDirectInputDevice8::SetCooperativeLevel")) return DIERR_INVALIDPARAM;
  if (flags & ~(DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_BACKGROUND | DISCL_NOWINKEY))
    return DIERR_INVALIDPARAM;
  bool exclusive = flags & DISCL_EXCLUSIVE;
  bool foreground = flags & DISCL_FOREGROUND;
  // Equal truth values mean both flags or neither, so exactly one of each pair is required: flags
  // of 0 give false == false and fail.
  if (exclusive == static_cast<bool>(flags & DISCL_NONEXCLUSIVE)) return DIERR_INVALIDPARAM;
  if (foreground == static_cast<bool>(flags & DISCL_BACKGROUND)) return DIERR_INVALIDPARAM;
  // A keyboard cannot be held exclusively in the background.
  if (exclusive && !foreground) return DIERR_UNSUPPORTED;
  if (!window) return DIERR_INVALIDPARAM;
  return DI_OK;
}

HRESULT IDirectInputDevice8A::Acquire() {
  KeyboardDevice* self = Impl(this);
  if (fault::ShouldFail("IDirectInputDevice8::Acquire")) return DIERR_OTHERAPPHASPRIO;
  if (!self->formatSet) return DIERR_INVALIDPARAM;
  // S_FALSE is still a success code, so FAILED() does not catch a repeated Acquire.
  if (self->acquired) return S_FALSE;
  self->acquired = true;
  return DI_OK;
}

HRESULT IDirectInputDevice8A::Unacquire() {
  KeyboardDevice* self = Impl(this);
  if (!self->acquired) return DI_NOEFFECT;
  self->acquired = false;
  return DI_OK;
}

HRESULT IDirectInputDevice8A::GetDeviceState(DWORD size, void* data) {
  KeyboardDevice* self = Impl(this);
  if (!data || size != c_dfDIKeyboard.dwDataSize) return DIERR_INVALIDPARAM;
  if (!self->acquired) return DIERR_NOTACQUIRED;
  // Asked only after the argument and acquisition checks, so calls they refuse never reach the
  // fault injection.
  if (fault::ShouldFail("IDirectInputDevice8::GetDeviceState")) {
    // Lost input leaves the device unacquired, as a focus change would.
    self->acquired = false;
    return DIERR_INPUTLOST;
  }
  uint8_t keys[256];
  if (playback::Playing()) {
    // Only the high bit counts: 0x81 becomes 0x80, 0x7F becomes 0.
    for (int code = 0; code < 256; ++code) keys[code] = (playback::keyboardState[code] & 0x80) ? 0x80 : 0;
  } else {
    ReadKeyboardState(keys);
    script_recorder::KeyboardRead(keys);
  }
  std::memcpy(data, keys, sizeof keys);
  return DI_OK;
}

UINT IDirectInputDevice8A::Release() {
  KeyboardDevice* self = Impl(this);
  UINT left = --self->references;
  if (left == 0) delete self;
  return left;
}
