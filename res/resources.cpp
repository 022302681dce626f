// The program's resources: the screen-mode dialog (101) and the window icon
// (102, a 32 x 32 and a 16 x 16 picture).
#include "res/resources.h"

#include "platform/shift_jis_literal.h"
#include "res/resource_ids.h"

#include "res/icon_pixels.inc"

namespace {

// In Win32 dialogs a group runs from a control with WS_GROUP to the next such control, and
// automatic radio buttons clear each other within it. The two radio buttons must therefore stay
// behind the group box.
const DialogControlTemplate kScreenModeControls[] = {
    {kStartButtonId, BS_DEFPUSHBUTTON, WS_TABSTOP, "START", 8, 64, 72, 16},
    {kExitButtonId, BS_PUSHBUTTON, WS_TABSTOP, "EXIT", 8, 88, 72, 16},
    {-1, BS_GROUPBOX, WS_GROUP, "画面モード"_sjis, 8, 8, 72, 48},
    {kRadioWindowId, BS_AUTORADIOBUTTON, 0, "ウィンドウ"_sjis, 16, 24, 43, 10},
    {kRadioFullScreenId, BS_AUTORADIOBUTTON, 0, "フルスクリーン"_sjis, 16, 40, 58, 10},
};

const DialogTemplate kScreenModeDialog = {
    kScreenModeDialogId,
    1041,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER,
    "画面モードを選んで下さい"_sjis,
    9,
    "ＭＳ Ｐゴシック"_sjis,
    0,
    0,
    90,
    115,
    kScreenModeControls,
    static_cast<int>(sizeof kScreenModeControls / sizeof kScreenModeControls[0]),
};

const IconImage kIconImages[] = {
    {32, 32, kIcon32Pixels},
    {16, 16, kIcon16Pixels},
};

// The 2 is the length of kIconImages, written by hand: another picture needs it raised, whereas
// the dialog's control count follows its array.
const IconGroup kIcon = {kIconId, kIconImages, 2};

const DialogTemplate* const kDialogs[] = {&kScreenModeDialog};
const IconGroup* const kIcons[] = {&kIcon};
const ModuleResources kResources = {kDialogs, 1, kIcons, 1};

}  // namespace

// The reference is to constant static data, so it stays valid for the whole run.
const ModuleResources& GameResources() { return kResources; }
