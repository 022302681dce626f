// A keyboard and a main window as the game has them at start-up, and one
// frame's input update as the frame loop makes it.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>

#include "app/app.h"
#include "input/input.h"
#include "platform/dinput8.h"
#include "platform/headless/headless.h"
#include "platform/testing/fault.h"
#include "platform/win32.h"

inline LRESULT TestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

inline HWND CreateTestWindow() {
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = TestWindowProc;
  windowClass.lpszClassName = "input test window";
  RegisterClassExA(&windowClass);  // already registered by an earlier test: fine
  return CreateWindowExA(0, "input test window", "input test", WS_VISIBLE | WS_OVERLAPPED | WS_CAPTION, 100, 50, 660,
                         500, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
}

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::ResetWorld();
    fault::ClearAll();
    InputState = InputStateRecords{};
    displayMode = Window640x480;
    mainWindow = CreateTestWindow();
    ASSERT_NE(mainWindow, nullptr);
    ASSERT_TRUE(InitInput());
  }

  void TearDown() override {
    ReleaseInput();
    DestroyWindow(mainWindow);
    mainWindow = nullptr;
    displayMode = Window640x480;
    InputState = InputStateRecords{};
    fault::ClearAll();
    headless::ResetWorld();
  }

  // UpdateInput with the client origin in screen coordinates, as the frame
  // loop passes it.
  static void Frame() {
    POINT origin{0, 0};
    ClientToScreen(mainWindow, &origin);
    UpdateInput(origin.x, origin.y);
  }

  static void Hold(std::initializer_list<uint8_t> codes) {
    for (uint8_t code : codes) headless::keyboardState[code] = 0x80;
  }
  static void ReleaseAllKeys() {
    for (uint8_t& key : headless::keyboardState) key = 0;
  }
  static void MoveCursor(LONG x, LONG y) { headless::cursorClient = POINT{x, y}; }
};
