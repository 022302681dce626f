// The screen-mode dialog's procedure. The command is matched on the whole
// wParam, so only button clicks (notification 0) count.
#include "app/app.h"

INT_PTR ScreenModeDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  (void)lParam;
  switch (message) {
    case WM_INITDIALOG:
      // The radio button shows "ウィンドウ", but displayMode keeps its 2.
      CheckRadioButton(dialog, kRadioWindowId, kRadioFullScreenId, kRadioWindowId);
      return TRUE;
    case WM_COMMAND:
      switch (wParam) {
        case kRadioWindowId:
          displayMode = Window320x240;
          break;
        case kRadioFullScreenId:
          displayMode = FullScreen320x240;
          break;
        case kExitButtonId:
        case IDCANCEL:
          EndDialog(dialog, kExitButtonId);
          break;
        case kStartButtonId:
          EndDialog(dialog, kStartButtonId);
          break;
        default:
          break;
      }
      return TRUE;
    default:
      return FALSE;
  }
}
