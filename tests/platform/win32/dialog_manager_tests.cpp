// The dialog manager's keyboard and mouse rules on the screen-mode dialog's
// template, fed synthetic input, and the game's dialog procedure on it.
#include <gtest/gtest.h>

#include <vector>

#include "app/app.h"
#include "platform/headless/headless.h"
#include "platform/testing/fault.h"
#include "platform/win32/dialog_manager.h"
#include "platform/win32/dialog_paint.h"
#include "platform/win32/window_manager.h"
#include "tests/game_resources.h"

namespace {

// A dialog procedure is a plain function without state of its own, so what it receives is kept in
// these globals. SetUp empties them before each dialog.
std::vector<UINT> messages;
std::vector<WPARAM> commands;

// Stands in for the game's procedure: it checks the windowed mode's radio button at the start and
// records the rest. The whole wParam is kept, with the control id in the low word and the
// notification code in the high word, so comparing it with a bare id also proves that the code is
// zero.
INT_PTR RecordingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  messages.push_back(message);
  if (message == WM_INITDIALOG) {
    CheckRadioButton(dialog, kRadioWindowId, kRadioFullScreenId, kRadioWindowId);
    return TRUE;
  }
  if (message == WM_COMMAND) {
    commands.push_back(wParam);
    return TRUE;
  }
  return FALSE;
}

class DialogManager : public ::testing::Test {
 protected:
  void SetUp() override {
    // The order matters: creating the dialog already sends WM_INITDIALOG, so clearing the records
    // afterwards would lose it.
    wm::ResetWindowManager();
    messages.clear();
    commands.clear();
    dialog = dialogs::CreateDialogState(*FindDialogResource(kScreenModeDialogId), RecordingProc, 0, {6, 12});
  }
  void TearDown() override { dialogs::DestroyDialogState(dialog); }

  int Index(int id) const { return dialogs::IndexOfId(*dialog, id); }
  // A negative focus means that no control has it, reported here as 0.
  int FocusedId() const { return dialog->focus < 0 ? 0 : dialog->controls[dialog->focus].id; }
  // The id must exist in the template, since the index is used unchecked.
  POINT CentreOf(int id) const {
    const RECT& r = dialog->controls[Index(id)].rect;
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  void ClickAt(POINT p) {
    dialogs::MouseDown(*dialog, p.x, p.y);
    dialogs::MouseUp(*dialog, p.x, p.y);
  }
  // Sends both halves of a keystroke, because some keys act when pressed and Space acts when
  // released.
  void Key(WPARAM key, bool shift = false) {
    dialogs::KeyDown(*dialog, key, shift);
    dialogs::KeyUp(*dialog, key);
  }

  DialogState* dialog = nullptr;
};

TEST_F(DialogManager, InitDialogComesFirstAndStartHasTheFocus) {
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.front(), WM_INITDIALOG);
  EXPECT_EQ(FocusedId(), kStartButtonId);
  EXPECT_EQ(IsDlgButtonChecked(dialog->window, kRadioWindowId), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dialog->window, kRadioFullScreenId), BST_UNCHECKED);
}

TEST_F(DialogManager, LayoutInPixelsFromTheBaseUnits) {
  EXPECT_EQ(dialog->clientWidth, 135);   // 90 units at 6 / 4
  EXPECT_EQ(dialog->clientHeight, 173);  // 115 units at 12 / 8, rounded
  // In dialog units this is 8, 64, 72 and 16: 8 x 6 / 4 = 12, 64 x 12 / 8 = 96, 72 x 6 / 4 = 108
  // and 16 x 12 / 8 = 24.
  const RECT& start = dialog->controls[Index(kStartButtonId)].rect;
  EXPECT_EQ(start.left, 12);
  EXPECT_EQ(start.top, 96);
  EXPECT_EQ(start.right, 12 + 108);
  EXPECT_EQ(start.bottom, 96 + 24);
}

TEST_F(DialogManager, ClickingARadioChecksItUnchecksTheGroupAndNotifies) {
  ClickAt(CentreOf(kRadioFullScreenId));
  // Two radio buttons change but a single command arrives: the one that loses its check does not
  // notify.
  EXPECT_EQ(commands, std::vector<WPARAM>{kRadioFullScreenId});
  EXPECT_EQ(IsDlgButtonChecked(dialog->window, kRadioFullScreenId), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dialog->window, kRadioWindowId), BST_UNCHECKED);
  EXPECT_EQ(FocusedId(), kRadioFullScreenId);
}

TEST_F(DialogManager, ReleasingOutsideTheButtonClicksNothing) {
  POINT exit = CentreOf(kExitButtonId);
  dialogs::MouseDown(*dialog, exit.x, exit.y);
  // Leaving the button keeps the press going but marks it as outside, so the release at (2, 2)
  // ends it without a click.
  dialogs::MouseMove(*dialog, 2, 2);
  EXPECT_FALSE(dialog->pressedInside);
  dialogs::MouseUp(*dialog, 2, 2);
  EXPECT_TRUE(commands.empty());
  // A full click afterwards must work normally, which shows that the abandoned press left nothing
  // behind.
  ClickAt(exit);
  EXPECT_EQ(commands, std::vector<WPARAM>{kExitButtonId});
}

TEST_F(DialogManager, ClicksOnTheGroupBoxOrNothingDoNothing) {
  // The group box is reached by its position in the template, so reordering the template's
  // controls breaks this line.
  const RECT& box = dialog->controls[2].rect;
  ClickAt(POINT{box.left + 1, box.top + 8});
  ClickAt(POINT{1, 1});
  EXPECT_TRUE(commands.empty());
  EXPECT_EQ(FocusedId(), kStartButtonId);
}

TEST_F(DialogManager, TabVisitsStartExitAndTheRadioGroupAsOneStop) {
  Key(VK_TAB);
  EXPECT_EQ(FocusedId(), kExitButtonId);
  Key(VK_TAB);
  EXPECT_EQ(FocusedId(), kRadioWindowId);  // the checked radio button
  Key(VK_TAB);
  EXPECT_EQ(FocusedId(), kStartButtonId);
  Key(VK_TAB, true);
  EXPECT_EQ(FocusedId(), kRadioWindowId);
  Key(VK_TAB, true);
  EXPECT_EQ(FocusedId(), kExitButtonId);
  EXPECT_TRUE(commands.empty());
}

TEST_F(DialogManager, TabIntoTheGroupLandsOnTheCheckedRadio) {
  // Moves the check without touching the focus, which is still on START, so Shift+Tab enters the
  // group from outside and must pick the checked button, not the first.
  CheckRadioButton(dialog->window, kRadioWindowId, kRadioFullScreenId, kRadioFullScreenId);
  Key(VK_TAB, true);
  EXPECT_EQ(FocusedId(), kRadioFullScreenId);
}

TEST_F(DialogManager, ArrowsMoveWithinTheRadioGroupAndCheck) {
  Key(VK_TAB, true);  // into the radio group
  Key(VK_DOWN);
  EXPECT_EQ(FocusedId(), kRadioFullScreenId);
  EXPECT_EQ(IsDlgButtonChecked(dialog->window, kRadioFullScreenId), BST_CHECKED);
  Key(VK_DOWN);  // wraps round the group
  EXPECT_EQ(FocusedId(), kRadioWindowId);
  // The group has two buttons, so going back from the first one wraps to the last.
  Key(VK_LEFT);
  EXPECT_EQ(FocusedId(), kRadioFullScreenId);
  // Each arrow press sends one command, while entering the group with Shift+Tab sent none.
  EXPECT_EQ(commands, (std::vector<WPARAM>{kRadioFullScreenId, kRadioWindowId, kRadioFullScreenId}));
}

TEST_F(DialogManager, ArrowsAmongThePushButtonsOnlyMoveTheFocus) {
  Key(VK_DOWN);
  EXPECT_EQ(FocusedId(), kExitButtonId);
  Key(VK_UP);
  EXPECT_EQ(FocusedId(), kStartButtonId);
  EXPECT_TRUE(commands.empty());
}

// A pad's direction walks every control: the push buttons, then each radio
// button of the group (checking it), then round to START; backwards from
// START it enters the group at its checked button, as Shift+Tab does.
TEST_F(DialogManager, PadStepsReachEveryControlInTurn) {
  // What must hold after a step: the control with the focus and the radio button that is checked.
  // The steps build on each other, so their order counts.
  struct Step {
    bool backwards;
    int focused;
    int checked;
  };
  // clang-format off
  const Step steps[] = {
      {false, kExitButtonId,      kRadioWindowId},
      {false, kRadioWindowId,     kRadioWindowId},
      {false, kRadioFullScreenId, kRadioFullScreenId},
      {false, kStartButtonId,     kRadioFullScreenId},
      {true,  kRadioFullScreenId, kRadioFullScreenId},
      {true,  kRadioWindowId,     kRadioWindowId},
      {true,  kExitButtonId,      kRadioWindowId},
  };
  // clang-format on
  for (const Step& step : steps) {
    dialogs::PadStep(*dialog, step.backwards);
    EXPECT_EQ(FocusedId(), step.focused);
    EXPECT_EQ(IsDlgButtonChecked(dialog->window, step.checked), BST_CHECKED);
  }
  // Seven steps give two commands, since only the third and the sixth change the checked button.
  // Entering the group at a button already checked notifies nobody.
  EXPECT_EQ(commands, (std::vector<WPARAM>{kRadioFullScreenId, kRadioWindowId}));
}

TEST_F(DialogManager, SpacePressesOnReleaseOfTheKey) {
  Key(VK_TAB);  // EXIT
  dialogs::KeyDown(*dialog, VK_SPACE, false);
  EXPECT_TRUE(commands.empty());
  // While the key is down the button is only held, as under a mouse press; the command waits for
  // the release.
  EXPECT_EQ(dialog->pressed, Index(kExitButtonId));
  dialogs::KeyUp(*dialog, VK_SPACE);
  EXPECT_EQ(commands, std::vector<WPARAM>{kExitButtonId});
}

TEST_F(DialogManager, ReturnPressesTheDefaultOrTheFocusedPushButton) {
  struct Case {
    int tabs;
    WPARAM expected;
  };
  // Two tabs end on a radio button, which Return does not press, so the default button START
  // answers instead.
  const Case cases[] = {{0, kStartButtonId}, {1, kExitButtonId}, {2, kStartButtonId}};
  for (const Case& c : cases) {
    // All cases share one dialog, so the focus is put back by hand before the tabs are counted.
    dialog->focus = Index(kStartButtonId);
    commands.clear();
    for (int i = 0; i < c.tabs; ++i) Key(VK_TAB);
    Key(VK_RETURN);
    EXPECT_EQ(commands, std::vector<WPARAM>{c.expected}) << c.tabs << " tabs";
  }
}

TEST_F(DialogManager, EscAndTheCloseBoxSendCancel) {
  Key(VK_ESCAPE);
  dialogs::Close(*dialog);
  // The Escape key and the close box must look the same to the procedure, so it handles cancelling
  // in one place.
  EXPECT_EQ(commands, (std::vector<WPARAM>{IDCANCEL, IDCANCEL}));
}

TEST_F(DialogManager, PaintsTheDefaultButtonsDarkFrame) {
  std::vector<uint32_t> pixels(dialog->clientWidth * dialog->clientHeight);
  // The pitch equals the width, so a pixel is found at y x pitch + x below.
  Surface target{pixels.data(), dialog->clientWidth, dialog->clientHeight, dialog->clientWidth, false};
  dialogs::PaintDialog(*dialog, target, nullptr);
  const RECT& start = dialog->controls[Index(kStartButtonId)].rect;
  const RECT& exit = dialog->controls[Index(kExitButtonId)].rect;
  // The same corner is read on both buttons: black on START, where the default button's frame
  // runs, and white on EXIT, which has none. The pixel at (1, 1) shows the dialog's plain
  // background.
  EXPECT_EQ(pixels[start.top * target.pitch + start.left], 0xFF000000u);
  EXPECT_EQ(pixels[exit.top * target.pitch + exit.left], 0xFFFFFFFFu);
  EXPECT_EQ(pixels[1 * target.pitch + 1], 0xFFD4D0C8u);
}

// The clicks are control ids pressed in order, except IDCANCEL, which stands for the close box.
// The mode is what displayMode must hold afterwards.
struct ProcCase {
  std::vector<int> clicks;
  INT_PTR result;
  DisplayMode mode;
};

// The first case shows that the radio button checked at the start is only a display: START alone
// leaves Window640x480, and only a click on a radio button chooses a 320x240 mode. The last click
// on a radio button wins.
TEST(ScreenModeDialogProcedure, ButtonsAndTheCloseBox) {
  const ProcCase cases[] = {
      {{kStartButtonId}, kStartButtonId, Window640x480},
      {{kRadioWindowId, kStartButtonId}, kStartButtonId, Window320x240},
      {{kRadioFullScreenId, kStartButtonId}, kStartButtonId, FullScreen320x240},
      {{kRadioFullScreenId, kRadioWindowId, kStartButtonId}, kStartButtonId, Window320x240},
      {{kExitButtonId}, kExitButtonId, Window640x480},
      {{IDCANCEL}, kExitButtonId, Window640x480},
  };
  for (const ProcCase& c : cases) {
    wm::ResetWindowManager();
    // The procedure writes this global, so each case starts from the same value, different from
    // both modes the radio buttons choose.
    displayMode = Window640x480;
    DialogState* dialog =
        dialogs::CreateDialogState(*FindDialogResource(kScreenModeDialogId), ScreenModeDialogProc, 0, {6, 12});
    EXPECT_EQ(IsDlgButtonChecked(dialog->window, kRadioWindowId), BST_CHECKED);
    EXPECT_EQ(displayMode, Window640x480);
    for (int id : c.clicks) {
      if (id == IDCANCEL) {
        dialogs::Close(*dialog);
      } else {
        dialogs::Click(*dialog, dialogs::IndexOfId(*dialog, id));
      }
    }
    EXPECT_TRUE(dialog->ended);
    // The close box must give the same result as EXIT, so the caller has one value to test for
    // leaving.
    EXPECT_EQ(dialog->result, c.result);
    EXPECT_EQ(displayMode, c.mode);
    dialogs::DestroyDialogState(dialog);
  }
  // Put back for the tests that run later in the same process.
  displayMode = Window640x480;
}

TEST(ScreenModeDialogProcedure, OnlyButtonClicksCount) {
  wm::ResetWindowManager();
  displayMode = Window640x480;
  DialogState* dialog =
      dialogs::CreateDialogState(*FindDialogResource(kScreenModeDialogId), ScreenModeDialogProc, 0, {6, 12});
  // Another notification code in the high word is not a click.
  EXPECT_EQ(ScreenModeDialogProc(dialog->window, WM_COMMAND, kStartButtonId | (1u << 16), 0), TRUE);
  // The message counts as handled, hence TRUE above, but the dialog stays open.
  EXPECT_FALSE(dialog->ended);
  EXPECT_EQ(ScreenModeDialogProc(dialog->window, WM_MOUSEMOVE, 0, 0), FALSE);
  dialogs::DestroyDialogState(dialog);
}

TEST(DialogBoxParam, FailuresReturnMinusOne) {
  wm::ResetWindowManager();
  // Covers one call only, so the -1 of the next line comes from the unknown resource 999 and not
  // from this fault.
  fault::Fail("DialogBoxParamA", 1);
  EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(kScreenModeDialogId), nullptr, ScreenModeDialogProc, 0), -1);
  EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(999), nullptr, ScreenModeDialogProc, 0), -1);
  // The presses are queued beforehand because DialogBoxParamA is modal and returns only once the
  // dialog has ended.
  headless::dialogPresses = {kRadioWindowId, kStartButtonId};
  EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(kScreenModeDialogId), nullptr, ScreenModeDialogProc, 0),
            kStartButtonId);
  // The returned id proves only the START press; the mode shows that the radio button was pressed
  // before it.
  EXPECT_EQ(displayMode, Window320x240);
  headless::ResetWorld();
  displayMode = Window640x480;
}

}  // namespace
