// DirectInput 8 as the game uses it: the DirectInput object and the system
// keyboard polled in immediate mode as 256 key bytes. Declared from scratch;
// the keys come from the backend's keyboard (SDL's key state, or the replay
// script's).
#pragma once

#include <cstdint>

#include "platform/win32.h"

constexpr DWORD DIRECTINPUT_VERSION = 0x0800;

constexpr HRESULT DI_OK = S_OK;
constexpr HRESULT DI_NOEFFECT = S_FALSE;
constexpr HRESULT DIERR_INVALIDPARAM = E_INVALIDARG;
constexpr HRESULT DIERR_NOINTERFACE = E_NOINTERFACE;
constexpr HRESULT DIERR_OUTOFMEMORY = E_OUTOFMEMORY;
constexpr HRESULT DIERR_DEVICENOTREG = REGDB_E_CLASSNOTREG;
constexpr HRESULT DIERR_OLDDIRECTINPUTVERSION = static_cast<HRESULT>(0x8007047Eu);
constexpr HRESULT DIERR_BETADIRECTINPUTVERSION = static_cast<HRESULT>(0x80070481u);
constexpr HRESULT DIERR_ACQUIRED = static_cast<HRESULT>(0x800700AAu);
constexpr HRESULT DIERR_NOTACQUIRED = static_cast<HRESULT>(0x8007000Cu);
constexpr HRESULT DIERR_INPUTLOST = static_cast<HRESULT>(0x8007001Eu);
constexpr HRESULT DIERR_OTHERAPPHASPRIO = static_cast<HRESULT>(0x80070005u);
constexpr HRESULT DIERR_NOTINITIALIZED = static_cast<HRESULT>(0x80070015u);
constexpr HRESULT DIERR_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
constexpr HRESULT DIERR_UNSUPPORTED = static_cast<HRESULT>(0x80004001u);

constexpr DWORD DISCL_EXCLUSIVE = 0x01;
constexpr DWORD DISCL_NONEXCLUSIVE = 0x02;
constexpr DWORD DISCL_FOREGROUND = 0x04;
constexpr DWORD DISCL_BACKGROUND = 0x08;
constexpr DWORD DISCL_NOWINKEY = 0x10;

// The key codes the game reads (scan codes of the standard keyboard; the
// extended keys have bit 7 set).
constexpr uint8_t DIK_ESCAPE = 0x01;
constexpr uint8_t DIK_RETURN = 0x1C;
constexpr uint8_t DIK_Z = 0x2C;
constexpr uint8_t DIK_X = 0x2D;
constexpr uint8_t DIK_C = 0x2E;
constexpr uint8_t DIK_V = 0x2F;
constexpr uint8_t DIK_SPACE = 0x39;
constexpr uint8_t DIK_F1 = 0x3B;
constexpr uint8_t DIK_F2 = 0x3C;
constexpr uint8_t DIK_UP = 0xC8;
constexpr uint8_t DIK_LEFT = 0xCB;
constexpr uint8_t DIK_RIGHT = 0xCD;
constexpr uint8_t DIK_DOWN = 0xD0;

// A device data format. The only one there is: the keyboard's 256 key bytes.
struct DIDATAFORMAT {
  DWORD dwSize;
  DWORD dwObjSize;
  DWORD dwFlags;
  DWORD dwDataSize;
};
extern const DIDATAFORMAT c_dfDIKeyboard;

extern const IID IID_IDirectInput8A;
extern const GUID GUID_SysKeyboard;

struct IDirectInputDevice8A {
  HRESULT SetDataFormat(const DIDATAFORMAT* format);
  HRESULT SetCooperativeLevel(HWND window, DWORD flags);
  // DI_OK when newly acquired, S_FALSE when it already was.
  HRESULT Acquire();
  HRESULT Unacquire();
  // The 256 key bytes by key code; bit 7 marks a held key.
  HRESULT GetDeviceState(DWORD size, void* data);
  UINT Release();

 protected:
  IDirectInputDevice8A() = default;
  ~IDirectInputDevice8A() = default;
};
using IDirectInputDevice8 = IDirectInputDevice8A;

struct IDirectInput8A {
  HRESULT CreateDevice(REFGUID deviceId, IDirectInputDevice8A** device, LPUNKNOWN outer);
  UINT Release();

 protected:
  IDirectInput8A() = default;
  ~IDirectInput8A() = default;
};
using IDirectInput8 = IDirectInput8A;

HRESULT DirectInput8Create(HINSTANCE instance, DWORD version, REFIID interfaceId, void** object, LPUNKNOWN outer);
