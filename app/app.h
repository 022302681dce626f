// The application shell: entry point, screen-mode dialog, main window and its
// window procedure, display modes, the message loop and shutdown.
#pragma once

#include "platform/win32.h"
#include "res/resource_ids.h"
#include "shell/shell.h"

int WinMain(HINSTANCE instance, HINSTANCE previousInstance, char* commandLine, int showCommand);
INT_PTR ScreenModeDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void ApplyDisplayMode(DisplayMode mode);
// One frame of the message loop: input, the scene and the cursor inside the
// frame bracket, presentation, the click flags cleared.
void RunFrame();
void Shutdown();
