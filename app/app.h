// The application shell: entry point, screen-mode dialog, main window and its
// window procedure, display modes, the message loop and shutdown.
#pragma once

#include <cstdint>

#include "platform/win32.h"

using DisplayMode = int32_t;
constexpr DisplayMode FullScreen320x240 = 0;
constexpr DisplayMode Window320x240 = 1;
constexpr DisplayMode Window640x480 = 2;

// Control ids of the screen-mode dialog (resource 101) and the icon (102).
constexpr int kScreenModeDialogId = 101;
constexpr int kIconId = 102;
constexpr int kRadioWindowId = 1002;
constexpr int kRadioFullScreenId = 1003;
constexpr int kExitButtonId = 1005;
constexpr int kStartButtonId = 1006;

extern DisplayMode displayMode;
extern HWND mainWindow;
extern bool appActive;

int WinMain(HINSTANCE instance, HINSTANCE previousInstance, char* commandLine, int showCommand);
INT_PTR ScreenModeDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void ApplyDisplayMode(DisplayMode mode);
// One frame of the message loop: input, the scene and the cursor inside the
// frame bracket, presentation, the click flags cleared.
void RunFrame();
void Shutdown();
