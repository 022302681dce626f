// libFuzzer target: the game's WAV loader (LoadSoundEffect through the RIFF
// reader into a DirectSound buffer) on arbitrary file contents, headless.
// Every input must be loaded or refused without a memory error.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/app.h"
#include "audio/sound.h"

// The shell's main window and the memory service, which the full game takes
// from app/ and the window manager; the loader needs no more than this.
// Blocks beyond any input's size are refused: their load would fail on its
// short read anyway, and the real allocator's way with sizes near 2^32 is
// covered by the corpus tests. Huge blocks would only slow the fuzzer down.
HWND mainWindow = nullptr;
constexpr size_t kLargestBlock = size_t{16} << 20;
HGLOBAL GlobalAlloc(UINT, size_t bytes) { return bytes > kLargestBlock ? nullptr : std::malloc(bytes ? bytes : 1); }
HGLOBAL GlobalFree(HGLOBAL memory) {
  std::free(memory);
  return nullptr;
}

namespace {

int standInWindow;

const std::string& InputPath() {
  static const std::string path = [] {
    const char* directory = std::getenv("TMPDIR");
    return std::string(directory ? directory : "/tmp") + "/zorbena_wav_fuzzer_" + std::to_string(getpid()) + ".wav";
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::FILE* file = std::fopen(InputPath().c_str(), "wb");
  if (!file) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);

  mainWindow = reinterpret_cast<HWND>(&standInWindow);
  InitSound();
  if (LoadSoundEffect(InputPath().c_str(), 3)) PlaySoundEffect(3);
  ReleaseSound();
  std::remove(InputPath().c_str());
  return 0;
}
