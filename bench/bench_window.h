// The main window the benchmarks draw through: the game's devices need one,
// as at start-up, but no dialog and no message loop.
#pragma once

#include "app/app.h"
#include "platform/win32.h"

inline void CreateBenchMainWindow(const char* name, WNDPROC procedure) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = name;
  RegisterClassExA(&windowClass);
  mainWindow = CreateWindowExA(0, name, name, WS_OVERLAPPED | WS_VISIBLE | WS_SYSMENU, 0, 0, 326, 268, nullptr, nullptr,
                               instance, nullptr);
}
