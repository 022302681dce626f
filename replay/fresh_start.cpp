#include "replay/fresh_start.h"

#include <algorithm>
#include <iterator>

#include "app/app.h"
#include "gfx/graphics.h"
#include "gfx/sprites.h"
#include "input/cursor.h"
#include "input/input.h"
#include "platform/headless/headless.h"
#include "platform/headless/headless_present.h"
#include "platform/win32/window_manager.h"
#include "scenes/round.h"
#include "scenes/scene.h"
#include "world/behaviour.h"
#include "world/draw_order.h"
#include "world/objects.h"
#include "world/random.h"

namespace replay {

void RestoreProgramStart() {
  // A refused run leaves the message loop without the game's shutdown, and a
  // failed start-up returns before it: the objects they made (and COM) go
  // now, as the end of their process would have taken them.
  Shutdown();
  wm::ResetWindowManager();
  headless::ResetWorld();
  headless::presentedFrames = 0;

  // The values the game's definitions start the program with.
  displayMode = Window640x480;
  mainWindow = nullptr;
  appActive = false;
  desktopFormat = D3DFMT_UNKNOWN;
  presentParams = D3DPRESENT_PARAMETERS{};
  fadeLevel = 0;
  InputState = InputStateRecords{};
  cursorPosition = CursorPosition{320.0f, 0.0f};
  std::fill(std::begin(ObjectTable), std::end(ObjectTable), ObjectRecord{});
  RoundStats = RoundStatsRecord{};
  DrawList = DrawListRecord{};
  ScrollOffset = ScrollOffsetRecord{};
  randomState = 1;
  SceneId = 0;
  TitlePhase = FadeFromBlack;
  titleTimer = 0;
  RoundControl = RoundControlRecord{};
}

}  // namespace replay
