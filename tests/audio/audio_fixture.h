// The sound system as start-up leaves it (COM, a main window, DirectSound),
// and WAV files a test writes for itself.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "audio/music.h"
#include "audio/sound.h"
#include "platform/headless/headless.h"
#include "platform/recorder.h"
#include "platform/testing/fault.h"
#include "platform/win32.h"
#include "tests/scratch_folder.h"

// Leaves every message to the system's default handling; the window is there only to be owned, not
// to react.
inline LRESULT AudioTestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

inline HWND CreateAudioTestWindow() {
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = AudioTestWindowProc;
  windowClass.lpszClassName = "audio test window";
  RegisterClassExA(&windowClass);  // already registered by an earlier test: fine
  return CreateWindowExA(0, "audio test window", "audio test", WS_VISIBLE | WS_OVERLAPPED | WS_CAPTION, 0, 0, 320, 240,
                         nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
}

// Little-endian RIFF pieces.
inline std::string U16(uint32_t value) { return {char(value & 0xFF), char(value >> 8 & 0xFF)}; }
// The low half goes first, so 22050 (0x5622) becomes the bytes 22 56 00 00.
inline std::string U32(uint32_t value) { return U16(value & 0xFFFF) + U16(value >> 16); }

// The size field counts the payload alone, while an odd payload gets a zero byte after it to keep
// the next chunk on an even offset. Three bytes of payload give a size of 3 and a chunk of 12
// bytes.
inline std::string Chunk(const std::string& id, const std::string& payload) {
  std::string chunk = id + U32(static_cast<uint32_t>(payload.size())) + payload;
  if (payload.size() % 2) chunk += '\0';
  return chunk;
}

// The size covers the four bytes of the form and all chunks, padding included, but not the eight
// bytes before it.
inline std::string Riff(const std::string& form, const std::string& chunks) {
  return "RIFF" + U32(static_cast<uint32_t>(4 + chunks.size())) + form + chunks;
}

// A 16-byte "fmt " chunk.
inline std::string Fmt(uint32_t tag = 1, uint32_t channels = 1, uint32_t rate = 22050, uint32_t bits = 16) {
  // Bytes per sample frame: 1 channel x 16 bits / 8 = 2 by default, which makes 22050 x 2 = 44100
  // bytes a second.
  uint32_t align = channels * bits / 8;
  return Chunk("fmt ", U16(tag) + U16(channels) + U32(rate) + U32(rate * align) + U16(align) + U16(bits));
}

// The bytes run 11, 48, 85 and so on. As 37 is odd, the pattern repeats only after 256 bytes, so a
// copy shifted by a few bytes does not compare equal.
inline std::string Samples(size_t count) {
  std::string samples;
  for (size_t i = 0; i < count; ++i) samples += char((i * 37 + 11) & 0xFF);
  return samples;
}

class AudioTest : public ::testing::Test {
 protected:
  // Clears the simulated world and the faults first, so nothing an earlier test left counts.
  // `mainWindow` must be set before `InitSound`, which is handed no window. If an assertion fails
  // here, googletest skips the test body but still runs `TearDown`.
  void SetUp() override {
    headless::ResetWorld();
    fault::ClearAll();
    CoInitialize(nullptr);
    mainWindow = CreateAudioTestWindow();
    ASSERT_NE(mainWindow, nullptr);
    ASSERT_TRUE(InitSound());
  }

  void TearDown() override {
    ReleaseMusic();
    ReleaseSound();
    recorder::SetCapture(nullptr);
    DestroyWindow(mainWindow);
    mainWindow = nullptr;
    CoUninitialize();
    fault::ClearAll();
    headless::ResetWorld();
  }

  std::string WriteFile(const std::string& name, const std::string& bytes) {
    std::string path = scratch_.File(name);
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is returned. Binary mode keeps the bytes as given.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  std::string WaveFile(const std::string& name, const std::string& samples) {
    return WriteFile(name, Riff("WAVE", Fmt() + Chunk("data", samples)));
  }

  // The slot's buffer contents, read back through a lock of the whole buffer.
  static std::string BufferContents(int slot, DWORD bytes) {
    void* region1 = nullptr;
    DWORD bytes1 = 0;
    void* region2 = nullptr;
    DWORD bytes2 = 0;
    // The slot must hold a buffer. A lock may come back in two pieces, so the second is appended
    // when there is one, and both go back to `Unlock`. The error text matches no sample data, so a
    // failed lock fails the caller's comparison.
    if (FAILED(SoundSlots[slot]->Lock(0, bytes, &region1, &bytes1, &region2, &bytes2, 0))) return "lock failed";
    std::string contents(static_cast<const char*>(region1), bytes1);
    if (bytes2) contents.append(static_cast<const char*>(region2), bytes2);
    SoundSlots[slot]->Unlock(region1, bytes1, region2, bytes2);
    return contents;
  }

 protected:
  ScratchFolder scratch_;
};
