// Message boxes: recorded for the trace, then shown by the backend. Every
// box of the game has only an OK button.
#include "platform/backend.h"
#include "platform/recorder.h"
#include "platform/win32/window_manager.h"

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type) {
  (void)owner;
  (void)type;
  recorder::Message(text ? text : "");
  backend::ShowMessageBox(text ? text : "", caption);
  return IDOK;
}
