/*
 * Keeps one playback's setup, cursor, key bytes and simulated device loss in shared state that
 * Start sets afresh. A loss goes from Lost to NotReset through Activating, and Reset then ends it.
 * CooperativeLevel reports each stage as a Direct3D result.
 */
#include "platform/sdl/sdl_playback.h"

#include <cstring>
#include <utility>

namespace sdl_playback {
namespace {

enum class Loss { None, Lost, NotReset };

bool playing = false;
Setup setup;
Loss loss = Loss::None;

}  // namespace

POINT cursorClient{0, 0};
uint8_t keyboardState[256];

void Start(Setup newSetup) {
  setup = std::move(newSetup);
  playing = true;
  loss = Loss::None;
  cursorClient = POINT{0, 0};
  std::memset(keyboardState, 0, sizeof keyboardState);
}

void Stop() {
  playing = false;
  setup = Setup{};
}

bool Playing() { return playing; }

void LoseDevice() { loss = Loss::Lost; }

void Activating() {
  if (loss == Loss::Lost) loss = Loss::NotReset;
}

const Setup& Current() { return setup; }

uint32_t CalendarTime() { return setup.calendarTime; }

HRESULT CooperativeLevel() {
  switch (loss) {
    case Loss::Lost:
      return D3DERR_DEVICELOST;
    case Loss::NotReset:
      return D3DERR_DEVICENOTRESET;
    case Loss::None:
      break;
  }
  return D3D_OK;
}

// Refused while Lost, so Activating has to come first; with no loss pending it succeeds and
// changes nothing.
bool Reset() {
  if (loss == Loss::Lost) return false;
  loss = Loss::None;
  return true;
}

}  // namespace sdl_playback
