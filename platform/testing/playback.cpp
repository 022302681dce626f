/*
 * Keeps the scripted state in shared variables: Start resets it all, then LoseDevice, Activating
 * and Reset step the device loss.
 */
#include "platform/testing/playback.h"

#include <cstring>
#include <utility>

#include "platform/backend_core.h"

namespace playback {
namespace {

using Loss = DeviceLoss;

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
  // Releases the callbacks and what they captured; cursor, keys and loss keep their values until
  // the next Start.
  setup = Setup{};
}

bool Playing() { return playing; }

void LoseDevice() { loss = Loss::Lost; }

void Activating() {
  if (loss == Loss::Lost) loss = Loss::NotReset;
}

const Setup& Current() { return setup; }

uint32_t CalendarTime() { return setup.calendarTime; }

HRESULT CooperativeLevel() { return CooperativeLevelOf(loss); }

// Fails while Lost, so Activating must come first; with no loss it succeeds and changes nothing.
bool Reset() {
  if (loss == Loss::Lost) return false;
  loss = Loss::None;
  return true;
}

}  // namespace playback
