// The program's resources: the screen-mode dialog (101) and the window icon
// (102, a 32 x 32 and a 16 x 16 picture).
#include "platform/resources.h"

#include "res/icon_pixels.inc"

namespace {

const DialogControlTemplate kScreenModeControls[] = {
    {1006, BS_DEFPUSHBUTTON, WS_TABSTOP, "START", 8, 64, 72, 16},
    {1005, BS_PUSHBUTTON, WS_TABSTOP, "EXIT", 8, 88, 72, 16},
    {-1, BS_GROUPBOX, WS_GROUP, "画面モード", 8, 8, 72, 48},
    {1002, BS_AUTORADIOBUTTON, 0, "ウィンドウ", 16, 24, 43, 10},
    {1003, BS_AUTORADIOBUTTON, 0, "フルスクリーン", 16, 40, 58, 10},
};

const DialogTemplate kScreenModeDialog = {
    101,
    1041,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER,
    "画面モードを選んで下さい",
    9,
    "ＭＳ Ｐゴシック",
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

const IconGroup kIcon = {102, kIconImages, 2};

}  // namespace

const DialogTemplate* FindDialogResource(int id) { return id == kScreenModeDialog.id ? &kScreenModeDialog : nullptr; }

const IconGroup* FindIconResource(int id) { return id == kIcon.id ? &kIcon : nullptr; }

const IconGroup* ProgramIconResource() { return &kIcon; }
