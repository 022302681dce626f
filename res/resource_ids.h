// The ids of the program's resources and of the screen-mode dialog's
// controls, shared by the resources themselves, the shell and the replay.
#pragma once

constexpr int kScreenModeDialogId = 101;
constexpr int kIconId = 102;
constexpr int kRadioWindowId = 1002;
constexpr int kRadioFullScreenId = 1003;
constexpr int kExitButtonId = 1005;
constexpr int kStartButtonId = 1006;
