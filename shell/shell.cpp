/*
 * Holds the shell's shared state, initially a 640x480 window mode, no window and inactive.
 */
#include "shell/shell.h"

DisplayMode displayMode = Window640x480;
HWND mainWindow = nullptr;
bool appActive = false;
