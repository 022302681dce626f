// The dialog manager: modal dialogs from resource templates, and the
// keyboard and mouse rules of a native dialog (tab stops, radio groups,
// default button, Space, Return, Esc, the close box).
#include "platform/win32/dialog_manager.h"
#include "platform/backend.h"

#include "platform/testing/fault.h"
#include "platform/testing/playback.h"
#include "platform/win32/window_manager.h"

namespace {

constexpr WORD BN_CLICKED = 0;

bool IsPushButton(const DialogControl& control) {
  return control.kind == BS_PUSHBUTTON || control.kind == BS_DEFPUSHBUTTON;
}

bool IsRadio(const DialogControl& control) { return control.kind == BS_AUTORADIOBUTTON; }

// Controls of other kinds are passed over by Tab, the arrows and the mouse, yet they stay in the
// list, and a WS_GROUP on one still starts a group.
bool CanFocus(const DialogControl& control) { return IsPushButton(control) || IsRadio(control); }

// Rounded a * b / c, as the system's MulDiv.
int MulDiv(int a, int b, int c) {
  // Widened first, so that the product of two ints cannot overflow. Halves round away from zero: 7
  // * 6 / 4 is (42 + 2) / 4 = 11, and -7 gives -11.
  long long product = static_cast<long long>(a) * b;
  long long half = c / 2;
  return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}

// Runs the dialog procedure before it returns, so dialog.ended and the check marks may have
// changed afterwards.
INT_PTR SendToDialog(DialogState& dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return dialog.proc(dialog.window, message, wParam, lParam);
}

// The first control of the group that control `index` belongs to: groups
// start at a WS_GROUP control (and at the first control).
int GroupStart(const DialogState& dialog, int index) {
  while (index > 0 && !(dialog.controls[index].style & WS_GROUP)) --index;
  return index;
}

// One past the group's last control. The search starts after `index`, because a WS_GROUP on the
// control itself opens its group and does not end it.
int GroupEnd(const DialogState& dialog, int index) {
  int end = index + 1;
  while (end < static_cast<int>(dialog.controls.size()) && !(dialog.controls[end].style & WS_GROUP)) ++end;
  return end;
}

// Where the focus lands when a tab step reaches control `index`: a radio
// button stands for its whole group, whose checked button takes the focus.
int TabTarget(const DialogState& dialog, int index) {
  if (!IsRadio(dialog.controls[index])) return index;
  int start = GroupStart(dialog, index), end = GroupEnd(dialog, index);
  for (int i = start; i < end; ++i) {
    if (IsRadio(dialog.controls[i]) && dialog.controls[i].checked) return i;
  }
  // With nothing checked yet, the group's first radio button takes the focus, unchecked.
  for (int i = start; i < end; ++i) {
    if (IsRadio(dialog.controls[i])) return i;
  }
  return index;
}

// The tab stops in order: every WS_TABSTOP control, and each radio group
// once (at its first radio button).
std::vector<int> TabStops(const DialogState& dialog) {
  std::vector<int> stops;
  for (int i = 0; i < static_cast<int>(dialog.controls.size()); ++i) {
    const DialogControl& control = dialog.controls[i];
    if (!CanFocus(control)) continue;
    // Radio buttons count whether or not they have WS_TABSTOP. With radios 0 to 2 in one group and
    // a tab stop button 3 in the next, the stops are 0 and 3.
    if (IsRadio(control)) {
      bool firstRadioOfGroup = true;
      for (int j = GroupStart(dialog, i); j < i; ++j) {
        if (IsRadio(dialog.controls[j])) firstRadioOfGroup = false;
      }
      if (firstRadioOfGroup) stops.push_back(i);
    } else if (control.style & WS_TABSTOP) {
      stops.push_back(i);
    }
  }
  return stops;
}

void StepTab(DialogState& dialog, bool backwards) {
  std::vector<int> stops = TabStops(dialog);
  if (stops.empty()) return;
  // Stays -1 when the focus is nowhere or on a button without WS_TABSTOP, which a mouse press can
  // focus; the step then goes to the first stop, or backwards to the last.
  int current = -1;
  for (int k = 0; k < static_cast<int>(stops.size()); ++k) {
    int stop = stops[k];
    bool same = stop == dialog.focus ||
                (dialog.focus >= 0 && IsRadio(dialog.controls[stop]) && IsRadio(dialog.controls[dialog.focus]) &&
                 GroupStart(dialog, stop) == GroupStart(dialog, dialog.focus));
    if (same) current = k;
  }
  int count = static_cast<int>(stops.size());
  // Going back adds count - 1 rather than subtracting 1, which keeps the remainder from turning
  // negative: of 3 stops, 0 leads back to (0 + 2) % 3 = 2.
  int next = current < 0 ? (backwards ? count - 1 : 0) : (current + (backwards ? count - 1 : 1)) % count;
  dialog.focus = TabTarget(dialog, stops[next]);
}

// Arrow keys move within the focused control's group; reaching an
// automatic radio button clicks it, as the system's radio buttons do.
void StepArrow(DialogState& dialog, bool backwards) {
  if (dialog.focus < 0) return;
  int start = GroupStart(dialog, dialog.focus), end = GroupEnd(dialog, dialog.focus);
  int span = end - start;
  int index = dialog.focus;
  // Wraps within the group: in controls 4 to 6, a step forward from 6 gives 4 + (2 + 1) % 3 = 4.
  // After span steps the index is back at the focus, so the loop ends even when nothing else can
  // take it.
  for (int step = 0; step < span; ++step) {
    index = start + ((index - start) + (backwards ? span - 1 : 1)) % span;
    if (CanFocus(dialog.controls[index])) break;
  }
  // Alone in its group: no click, so the procedure gets no WM_COMMAND for an arrow that moved
  // nothing.
  if (index == dialog.focus) return;
  dialog.focus = index;
  if (IsRadio(dialog.controls[index])) dialogs::Click(dialog, index);
}

}  // namespace

namespace dialogs {

// Four horizontal units make one base.x and eight vertical ones one base.y: with a base.x of 6, 50
// units are 75 pixels.
int DialogUnitsToPixelsX(int units, DialogBaseUnits base) { return MulDiv(units, base.x, 4); }
int DialogUnitsToPixelsY(int units, DialogBaseUnits base) { return MulDiv(units, base.y, 8); }

// The caller owns the result and gives it to DestroyDialogState. The state keeps a pointer to
// `source`, which must outlive it. The dialog may already be ended on return, if the procedure
// called EndDialog during WM_INITDIALOG.
DialogState* CreateDialogState(const DialogTemplate& source, DLGPROC proc, LPARAM initParam, DialogBaseUnits units) {
  auto* dialog = new DialogState{};
  dialog->proc = proc;
  dialog->source = &source;
  dialog->units = units;
  dialog->clientWidth = DialogUnitsToPixelsX(source.width, units);
  dialog->clientHeight = DialogUnitsToPixelsY(source.height, units);
  dialog->focus = -1;
  dialog->pressed = -1;
  dialog->hot = -1;
  for (int i = 0; i < source.controlCount; ++i) {
    const DialogControlTemplate& control = source.controls[i];
    // Position and size are rounded separately, then added: with a base.x of 6, x 7 and width 7
    // give 11 + 11 = 22, though 14 units alone would be 21.
    int left = DialogUnitsToPixelsX(control.x, units), top = DialogUnitsToPixelsY(control.y, units);
    RECT rect{left, top, left + DialogUnitsToPixelsX(control.width, units),
              top + DialogUnitsToPixelsY(control.height, units)};
    dialog->controls.push_back(
        DialogControl{control.id, control.buttonStyle, control.style, control.text ? control.text : "", rect, false});
  }
  // Placed on the desktop: centred with DS_CENTER, else at the template's
  // position from the desktop's corner.
  DWORD style = source.style | WS_POPUP | WS_CAPTION;
  RECT frame = wm::FrameAround(RECT{0, 0, dialog->clientWidth, dialog->clientHeight}, style);
  int outerWidth = frame.right - frame.left, outerHeight = frame.bottom - frame.top;
  RECT desktop = backend::DesktopRect();
  int x = DialogUnitsToPixelsX(source.x, units), y = DialogUnitsToPixelsY(source.y, units);
  if (source.style & DS_CENTER) {
    x = desktop.left + (desktop.right - desktop.left - outerWidth) / 2;
    y = desktop.top + (desktop.bottom - desktop.top - outerHeight) / 2;
  }
  // The window must be there before WM_INITDIALOG, because the procedure gets its handle and
  // passes it to CheckRadioButton or EndDialog, which find the state through DialogOf.
  dialog->window =
      wm::CreateDialogWindow(source.caption ? source.caption : "", style, x, y, outerWidth, outerHeight, dialog);
  int firstStop = -1;
  std::vector<int> stops = TabStops(*dialog);
  if (!stops.empty()) firstStop = stops.front();
  // The target is looked up after the message, so that a radio button checked by the procedure
  // gets the focus. On a zero answer the focus stays at -1.
  if (SendToDialog(*dialog, WM_INITDIALOG, 0, initParam) && firstStop >= 0) {
    dialog->focus = TabTarget(*dialog, firstStop);
  }
  return dialog;
}

void DestroyDialogState(DialogState* dialog) {
  if (!dialog) return;
  wm::DestroyDialogWindow(dialog->window);
  delete dialog;
}

DialogState* DialogOf(HWND window) {
  // Checked before the handle is followed, as it may belong to a window already destroyed.
  if (!wm::IsLiveWindow(window)) return nullptr;
  return window->dialog;
}

int IndexOfId(const DialogState& dialog, int id) {
  for (int i = 0; i < static_cast<int>(dialog.controls.size()); ++i) {
    if (dialog.controls[i].id == id) return i;
  }
  return -1;
}

// A focused push button comes before the template's default one, so Return presses the button the
// player is on; from a radio button it presses the default. With neither, -1 makes KeyDown send
// IDOK.
int DefaultButton(const DialogState& dialog) {
  if (dialog.focus >= 0 && IsPushButton(dialog.controls[dialog.focus])) return dialog.focus;
  for (int i = 0; i < static_cast<int>(dialog.controls.size()); ++i) {
    if (dialog.controls[i].kind == BS_DEFPUSHBUTTON) return i;
  }
  return -1;
}

int ControlAt(const DialogState& dialog, int x, int y) {
  for (int i = 0; i < static_cast<int>(dialog.controls.size()); ++i) {
    const DialogControl& control = dialog.controls[i];
    if (!CanFocus(control)) continue;
    const RECT& r = control.rect;
    // The right and bottom edges are outside, so two controls side by side never share a pixel.
    // Where controls overlap, the earlier one in the template wins.
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return i;
  }
  return -1;
}

void Click(DialogState& dialog, int controlIndex) {
  // Lets callers pass on the -1 of IndexOfId: a click on no control does nothing.
  if (controlIndex < 0 || controlIndex >= static_cast<int>(dialog.controls.size())) return;
  DialogControl& control = dialog.controls[controlIndex];
  // The marks change before WM_COMMAND goes out, so a procedure that asks IsDlgButtonChecked there
  // sees the new choice.
  if (IsRadio(control)) {
    int start = GroupStart(dialog, controlIndex), end = GroupEnd(dialog, controlIndex);
    for (int i = start; i < end; ++i) {
      if (IsRadio(dialog.controls[i])) dialog.controls[i].checked = i == controlIndex;
    }
  }
  // The id is cut to 16 bits so that a negative one cannot spill into the notification code: -1
  // becomes 0xFFFF. For id 5 the whole value is 5, as BN_CLICKED is 0.
  WPARAM command = static_cast<WPARAM>(static_cast<WORD>(control.id)) | static_cast<WPARAM>(BN_CLICKED) << 16;
  SendToDialog(dialog, WM_COMMAND, command, 0);
}

void KeyDown(DialogState& dialog, WPARAM virtualKey, bool shift) {
  switch (virtualKey) {
    case VK_TAB:
      StepTab(dialog, shift);
      break;
    case VK_LEFT:
    case VK_UP:
      StepArrow(dialog, true);
      break;
    case VK_RIGHT:
    case VK_DOWN:
      StepArrow(dialog, false);
      break;
    case VK_SPACE:
      // Space just starts a press; the click comes with KeyUp. The test for a press under way
      // ignores key repeats, and Space while the mouse holds a control.
      if (dialog.focus >= 0 && dialog.pressed < 0) {
        dialog.pressed = dialog.focus;
        dialog.pressedByKey = true;
        dialog.pressedInside = true;
      }
      break;
    case VK_RETURN: {
      int button = DefaultButton(dialog);
      if (button >= 0) {
        Click(dialog, button);
      } else {
        SendToDialog(dialog, WM_COMMAND, IDOK, 0);
      }
      break;
    }
    case VK_ESCAPE:
      SendToDialog(dialog, WM_COMMAND, IDCANCEL, 0);
      break;
    default:
      break;
  }
}

// One step of a pad's direction: through a group's radio buttons one by
// one, each reached one checked as the arrows do, and from either end of the
// group on to the neighbouring tab stop, so that every control is reached.
void PadStep(DialogState& dialog, bool backwards) {
  if (dialog.focus >= 0 && IsRadio(dialog.controls[dialog.focus])) {
    int start = GroupStart(dialog, dialog.focus), end = GroupEnd(dialog, dialog.focus);
    int step = backwards ? -1 : 1;
    // Unlike StepArrow this does not wrap: with radios 2 to 4, a step forward from 3 checks 4, and
    // the next one leaves the loop for StepTab.
    for (int index = dialog.focus + step; index >= start && index < end; index += step) {
      if (!CanFocus(dialog.controls[index])) continue;
      dialog.focus = index;
      if (IsRadio(dialog.controls[index])) Click(dialog, index);
      return;
    }
  }
  StepTab(dialog, backwards);
}

// Directions and the default button act when pressed, their release is ignored; Press needs both
// halves, since it stands for Space.
void PadButton(DialogState& dialog, pad::DialogInput input, bool down) {
  switch (input) {
    case pad::DialogInput::Previous:
    case pad::DialogInput::Next:
      if (down) PadStep(dialog, input == pad::DialogInput::Previous);
      break;
    case pad::DialogInput::Press:
      if (down) {
        KeyDown(dialog, VK_SPACE, false);
      } else {
        KeyUp(dialog, VK_SPACE);
      }
      break;
    case pad::DialogInput::DefaultButton:
      if (down) KeyDown(dialog, VK_RETURN, false);
      break;
    case pad::DialogInput::None:
      break;
  }
}

void KeyUp(DialogState& dialog, WPARAM virtualKey) {
  if (virtualKey != VK_SPACE || dialog.pressed < 0 || !dialog.pressedByKey) return;
  int button = dialog.pressed;
  // The press is cleared before the click, so the procedure never runs with it still pending. If
  // the focus moved while Space was held, the press is dropped without a click.
  dialog.pressed = -1;
  dialog.pressedByKey = false;
  if (button == dialog.focus) Click(dialog, button);
}

void MouseMove(DialogState& dialog, int x, int y) {
  dialog.hot = ControlAt(dialog, x, y);
  // Dragging off the pressed control lifts it and coming back presses it again; a press made with
  // Space ignores the mouse.
  if (dialog.pressed >= 0 && !dialog.pressedByKey) dialog.pressedInside = dialog.hot == dialog.pressed;
}

void MouseDown(DialogState& dialog, int x, int y) {
  int control = ControlAt(dialog, x, y);
  dialog.hot = control;
  // A press beside the controls leaves the focus where it was.
  if (control < 0) return;
  dialog.focus = control;
  dialog.pressed = control;
  dialog.pressedByKey = false;
  dialog.pressedInside = true;
}

void MouseUp(DialogState& dialog, int x, int y) {
  // Brings pressedInside up to the point of release, so that letting go outside the control
  // cancels the click.
  MouseMove(dialog, x, y);
  if (dialog.pressed < 0 || dialog.pressedByKey) return;
  int button = dialog.pressed;
  bool inside = dialog.pressedInside;
  dialog.pressed = -1;
  dialog.pressedInside = false;
  if (inside) Click(dialog, button);
}

// Asks the procedure and ends nothing itself: the dialog stays until EndDialog is called.
void Close(DialogState& dialog) { SendToDialog(dialog, WM_COMMAND, IDCANCEL, 0); }

}  // namespace dialogs

namespace {

// Clicks the recorded ids in order and stops once the dialog has ended. An id the dialog lacks is
// skipped; if the presses run out first, the false result makes DialogBoxParamA return -1.
bool AnswerAsRecorded(DialogState& dialog) {
  for (int id : playback::Current().dialogPresses) {
    if (dialog.ended) break;
    dialogs::Click(dialog, dialogs::IndexOfId(dialog, id));
  }
  return dialog.ended;
}

}  // namespace

// Fault name: "DialogBoxParamA" (the dialog cannot be shown: -1).
INT_PTR DialogBoxParamA(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC dialogProc,
                        LPARAM initParam) {
  (void)instance;
  (void)owner;
  if (fault::ShouldFail("DialogBoxParamA") || !dialogProc || !IS_INTRESOURCE(templateName)) return -1;
  const DialogTemplate* source = FindDialogResource(static_cast<int>(reinterpret_cast<uintptr_t>(templateName)));
  if (!source) return -1;
  DialogState* dialog = dialogs::CreateDialogState(*source, dialogProc, initParam, backend::DialogUnitsFor(*source));
  // A dialog ended during WM_INITDIALOG is never shown; a recording being
  // played answers it as it was answered.
  bool ran = dialog->ended || (playback::Playing() ? AnswerAsRecorded(*dialog) : backend::RunModalDialog(*dialog));
  // The result is read before the state is deleted, and counts only if EndDialog was called.
  INT_PTR result = ran && dialog->ended ? dialog->result : -1;
  dialogs::DestroyDialogState(dialog);
  return result;
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
  DialogState* state = dialogs::DialogOf(dialog);
  if (!state) return FALSE;
  state->ended = true;
  state->result = result;
  return TRUE;
}

// Goes by id, both ends included, and sends no WM_COMMAND: for 101 to 103 with checkId 102, the
// other two are cleared. A checkId outside the range clears them all.
BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
  DialogState* state = dialogs::DialogOf(dialog);
  if (!state) return FALSE;
  for (DialogControl& control : state->controls) {
    if (control.id >= firstId && control.id <= lastId) control.checked = control.id == checkId;
  }
  return TRUE;
}

// An unknown id or a window without a live dialog reads as unchecked.
UINT IsDlgButtonChecked(HWND dialog, int buttonId) {
  DialogState* state = dialogs::DialogOf(dialog);
  if (!state) return BST_UNCHECKED;
  int index = dialogs::IndexOfId(*state, buttonId);
  return index >= 0 && state->controls[index].checked ? BST_CHECKED : BST_UNCHECKED;
}
