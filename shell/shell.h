// The application shell's program-wide state that the services read: the
// display mode, the main window and whether the application is active. The
// shell (app/) writes them; graphics, input and sound read them, so they sit
// below all of those.
#pragma once

#include <cstdint>

#include "platform/win32.h"

using DisplayMode = int32_t;
constexpr DisplayMode FullScreen320x240 = 0;
constexpr DisplayMode Window320x240 = 1;
constexpr DisplayMode Window640x480 = 2;

extern DisplayMode displayMode;
extern HWND mainWindow;
extern bool appActive;
