// The scene switch and the title screen.
#pragma once

#include <cstdint>

enum TitlePhaseValue : int32_t { FadeFromBlack = 0, WaitForClick = 1, FadeAway = 2 };

extern int32_t SceneId;     // 0 title, 1 game round
extern int32_t TitlePhase;  // a TitlePhaseValue
extern int32_t titleTimer;

void RunScene();
bool RunTitle();
