// The messages the replay feeder posts, as the main window's queue gets them.
#include <gtest/gtest.h>

#include <vector>

#include "platform/headless/headless.h"
#include "replay/feeder.h"
#include "replay/script.h"
#include "shell/shell.h"

namespace {

// Bit 30 of a key message's lParam tells whether the key was down before the message.
constexpr LPARAM kPreviousKeyBit = 1 << 30;

LRESULT QuietProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

// The key-down messages a script's events post, in order, until its quit.
std::vector<LPARAM> KeyDownParams(const char* text) {
  replay::Script script;
  replay::ScriptError error;
  EXPECT_TRUE(replay::ParseScript(text, &script, &error)) << error.line << ": " << error.message;
  headless::ResetWorld();
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = QuietProc;
  windowClass.lpszClassName = "feeder test window";
  RegisterClassExA(&windowClass);
  // The feeder works on the shell's globals. Nothing here starts the game, so the window and the
  // active flag are set by hand.
  mainWindow = CreateWindowExA(0, "feeder test window", "feeder test", WS_VISIBLE | WS_OVERLAPPED, 0, 0, 100, 100,
                               nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  appActive = true;
  POINT cursor{0, 0};
  uint8_t keys[256] = {};
  replay::Feeder feeder(script, replay::ScriptedWorld{&cursor, keys, [] {}, [] {}}, nullptr, nullptr);
  std::vector<LPARAM> params;
  MSG msg{};
  // The limit of 100 turns ends the loop even if no quit comes. Each turn lets the feeder post,
  // then drains the queue without dispatching, so no window procedure handles these messages.
  for (int turn = 0; turn < 100 && msg.message != WM_QUIT; ++turn) {
    feeder.QueueEmpty();
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE) && msg.message != WM_QUIT) {
      if (msg.message == WM_KEYDOWN) params.push_back(msg.lParam);
    }
  }
  // The globals are put back so that no later test finds a window that is gone.
  DestroyWindow(mainWindow);
  mainWindow = nullptr;
  headless::ResetWorld();
  return params;
}

TEST(ReplayFeeder, KeyDownMarksAKeyThatWasAlreadyDown) {
  std::vector<LPARAM> params =
      KeyDownParams("frames 4\n0 keydown X\n1 keydown X\n2 keyrepeat X\n2 keyup X\n3 keydown X\n");
  ASSERT_EQ(params.size(), 4u);
  // The first press finds X up. The second press and the repeat find it down, and the release lets
  // the last press find it up again. The release is not a key-down message, so four values are
  // collected.
  const bool wasDown[] = {false, true, true, false};
  for (size_t i = 0; i < params.size(); ++i) EXPECT_EQ((params[i] & kPreviousKeyBit) != 0, wasDown[i]) << i;
}

}  // namespace
