// The dialog manager's inner interface: a modal dialog built from a
// resource template, its controls laid out in pixels, and the keyboard and
// mouse rules of a native dialog. The backends feed it input and draw it
// through platform/backend_core.h.
#pragma once

#include "platform/backend_core.h"
#include "platform/resources.h"
#include "platform/win32.h"

namespace dialogs {

int DialogUnitsToPixelsX(int units, DialogBaseUnits base);
int DialogUnitsToPixelsY(int units, DialogBaseUnits base);

// Builds the dialog and its window, sends WM_INITDIALOG and gives the
// focus to the first tab stop (unless the procedure returned FALSE).
DialogState* CreateDialogState(const DialogTemplate& source, DLGPROC proc, LPARAM initParam, DialogBaseUnits units);
void DestroyDialogState(DialogState* dialog);
DialogState* DialogOf(HWND window);

// The push button that Return presses: the focused push button, else the
// template's default push button; -1 when there is none.
int DefaultButton(const DialogState& dialog);
// The control under a point, -1 for none (group boxes never count).
int ControlAt(const DialogState& dialog, int x, int y);

}  // namespace dialogs
