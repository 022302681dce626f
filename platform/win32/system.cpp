// Process, time and memory services.
#include <cstdlib>

#include "platform/backend.h"
#include "platform/testing/fault.h"
#include "platform/testing/playback.h"
#include "platform/testing/script_recorder.h"
#include "platform/win32/window_manager.h"

struct ModuleObject {};

namespace {
ModuleObject programModule;
}

// Only the program's own module is known: null names it.
HMODULE GetModuleHandleA(const char* moduleName) { return moduleName ? nullptr : &programModule; }

void Sleep(DWORD milliseconds) { backend::Wait(milliseconds); }

// A recording notes the time read, its random seed; a recording being
// played has its own.
uint32_t CalendarTimeSeconds() {
  if (playback::Playing()) return playback::CalendarTime();
  uint32_t seconds = backend::CalendarTime();
  script_recorder::CalendarTimeRead(seconds);
  return seconds;
}

// Fault name: "GlobalAlloc".
HGLOBAL GlobalAlloc(UINT flags, size_t bytes) {
  (void)flags;  // fixed memory is all there is
  if (fault::ShouldFail("GlobalAlloc")) return nullptr;
  return std::malloc(bytes ? bytes : 1);
}

HGLOBAL GlobalFree(HGLOBAL memory) {
  std::free(memory);
  return nullptr;
}
