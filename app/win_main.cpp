// The entry point: the screen-mode dialog, the main window, the start-up of
// the subsystems in their fixed order, the message loop with one frame on
// every empty poll, and the way out.
#include "app/app.h"
#include "audio/sound.h"
#include "gfx/graphics.h"
#include "gfx/text.h"
#include "input/cursor.h"
#include "input/input.h"
#include "platform/shift_jis_literal.h"
#include "scenes/scene.h"

namespace {

const char* const kWindowTitle = " - ゾルベナ - "_sjis;

void RegisterMainWindowClass(HINSTANCE instance) {
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = MainWindowProc;
  windowClass.cbClsExtra = 0;
  windowClass.cbWndExtra = 0;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(kIconId));
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  windowClass.lpszMenuName = nullptr;
  windowClass.lpszClassName = kWindowTitle;
  windowClass.hIconSm = nullptr;
  RegisterClassExA(&windowClass);
}

// Centred on the desktop with a 320 x 240 client area; ApplyDisplayMode
// places it for the chosen mode right after.
void CreateMainWindow(HINSTANCE instance) {
  RECT desktop{0, 0, 0, 0};
  GetWindowRect(GetDesktopWindow(), &desktop);
  RECT frame{0, 0, 320, 240};
  AdjustWindowRect(&frame, WS_POPUP | WS_CAPTION | WS_SYSMENU, FALSE);
  mainWindow = CreateWindowExA(0, kWindowTitle, kWindowTitle, WS_OVERLAPPED | WS_VISIBLE | WS_SYSMENU | WS_MINIMIZEBOX,
                               desktop.right / 2 - 160, desktop.bottom / 2 - 120, frame.right - frame.left,
                               frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
}

void StartSound() {
  InitSound();
  LoadSoundEffect("res/gon1.wav", 0);
  LoadSoundEffect("res/gon2.wav", 1);
  LoadSoundEffect("res/gon3.wav", 2);
  LoadSoundEffect("res/gon4.wav", 3);
  InitMusic();
}

// One message per pass; a frame when none is waiting and the application
// is active. Returns the quit message's code.
int RunMessageLoop() {
  MSG msg{};
  for (;;) {
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return static_cast<int>(msg.wParam);
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
      continue;
    }
    if (!appActive) continue;
    RunFrame();
  }
}

}  // namespace

void RunFrame() {
  RECT client{0, 0, 0, 0};
  GetClientRect(mainWindow, &client);
  POINT origin{client.left, client.top};
  ClientToScreen(mainWindow, &origin);
  UpdateInput(origin.x, origin.y);
  ClearFrame();
  if (BeginFrame()) {
    RunScene();
    DrawCursor();
    EndFrame();
  }
  PresentFrame();
  InputState.pressed.mouseLeft = 0;
  InputState.pressed.mouseRight = 0;
}

// The entry point's signature is the system's, its command line not const.
// NOLINTNEXTLINE(readability-non-const-parameter)
int WinMain(HINSTANCE instance, HINSTANCE previousInstance, char* commandLine, int showCommand) {
  (void)previousInstance;
  (void)commandLine;
  (void)showCommand;
  if (DialogBoxParamA(instance, MAKEINTRESOURCEA(kScreenModeDialogId), nullptr, ScreenModeDialogProc, 0) ==
      kExitButtonId) {
    return 0;
  }
  RegisterMainWindowClass(instance);
  CreateMainWindow(instance);
  ShowWindow(mainWindow, SW_SHOW);
  UpdateWindow(mainWindow);
  ApplyDisplayMode(displayMode);
  if (!CreateGraphics()) return 0;
  LoadAtlas();
  if (!InitInput()) return 0;
  CoInitialize(nullptr);
  StartSound();
  CreateFonts();
  ShowCursor(FALSE);
  int exitCode = RunMessageLoop();
  ShowCursor(TRUE);
  Shutdown();
  return exitCode;
}
