// Failure injection: tests and replays ask for a named platform call to fail,
// and the call asks here before doing its work. Each call that can fail names
// itself with the platform function's own name ("Direct3DCreate9",
// "IDirect3D9::CreateDevice", "DirectSoundCreate", ...); where one function
// has several distinct uses a suffix tells them apart, documented beside the
// call's implementation. The names are a closed set, kNames: a name outside
// it does not compile, so a misspelt name cannot silently inject nothing.
#pragma once

#include <cstddef>
#include <string_view>

namespace fault {

// clang-format off
inline constexpr std::string_view kNames[] = {
    "CoCreateInstance",
    "CreateFontA",
    "D3DXCreateFont",
    "D3DXCreateSprite",
    "D3DXCreateTextureFromFileExA",
    "DialogBoxParamA",
    "Direct3DCreate9",
    "DirectInput8Create",
    "DirectSoundCreate",
    "GlobalAlloc",
    "IDirect3D9::CreateDevice/HAL/HW",
    "IDirect3D9::CreateDevice/HAL/SW",
    "IDirect3D9::CreateDevice/REF",
    "IDirect3D9::GetAdapterDisplayMode",
    "IDirect3DDevice9::BeginScene",
    "IDirect3DDevice9::Reset",
    "IDirectInput8::CreateDevice",
    "IDirectInputDevice8::Acquire",
    "IDirectInputDevice8::GetDeviceState",
    "IDirectInputDevice8::SetCooperativeLevel",
    "IDirectInputDevice8::SetDataFormat",
    "IDirectMusicPerformance::AddPort",
    "IDirectMusicPerformance::Init",
    "IDirectSound::CreateSoundBuffer",
    "IDirectSound::SetCooperativeLevel",
    "IDirectSoundBuffer::Lock",
    "IDirectSoundBuffer::Lock/lost",
    "IDirectSoundBuffer::Restore",
    "IDirectSoundBuffer::Unlock",
    "mmioOpenA",
};
// clang-format on
inline constexpr std::size_t kNameCount = std::size(kNames);

// One of kNames, checked where it is written: the constructor runs at compile
// time and a name outside the set is not a constant expression.
class Name {
 public:
  consteval Name(const char* text) : index_(IndexOf(text)) {}
  std::size_t index() const { return index_; }
  std::string_view text() const { return kNames[index_]; }

 private:
  static consteval std::size_t IndexOf(std::string_view text) {
    for (std::size_t i = 0; i < kNameCount; ++i) {
      if (kNames[i] == text) return i;
    }
    NotAFaultName();
    return kNameCount;
  }
  // Never defined: calling it is what makes an unknown name fail to compile.
  static void NotAFaultName();
  std::size_t index_;
};

// The next `times` calls of `name` fail (-1: every call from now on).
void Fail(Name name, int times = -1);
// True when this call of `name` is to fail; counts the failure down.
bool ShouldFail(Name name);
// No call fails any more.
void ClearAll();

}  // namespace fault
