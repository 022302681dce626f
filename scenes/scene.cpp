/*
 * Runs one frame of the current scene and moves from the title to the round. RunTitle steps
 * through its phases by TitlePhase and returns true once, on the last frame of its fade.
 * titleTimer is shared by the phases: an alpha value while waiting, a frame count while fading
 * away.
 */
#include "scenes/scene.h"

#include "audio/sound.h"
#include "gfx/sprites.h"
#include "gfx/text.h"
#include "input/input.h"
#include "platform/shift_jis_literal.h"
#include "scenes/background.h"
#include "scenes/round.h"
#include "world/draw_order.h"

int32_t SceneId = 0;
int32_t TitlePhase = FadeFromBlack;
int32_t titleTimer = 0;

namespace {

constexpr int32_t kTitleScene = 0;
constexpr int32_t kRoundScene = 1;
constexpr int32_t kVeilAlpha = 100;
constexpr int32_t kImageAlphaStep = 5;
constexpr int32_t kImageFullAlpha = 250;
constexpr int32_t kFadeAwayFrames = 50;

// White at the given alpha, the tint of the veil and the title image.
uint32_t WhiteAt(int32_t alpha) { return (static_cast<uint32_t>(alpha) << 24) + 0xFFFFFF; }

void DrawVeil(uint32_t colour) { DrawSolidRect(0, 0, 320, 240, colour); }

void DrawTitleImage(uint32_t colour) {
  DrawSprite(80.0f, 48.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0, colour, 64, 64, 160, 112);
}

}  // namespace

void RunScene() {
  if (SceneId == kTitleScene) {
    // The round's first frame comes with the next call.
    if (RunTitle()) SceneId = kRoundScene;
  } else if (SceneId == kRoundScene) {
    RunGameRound();
  }
}

bool RunTitle() {
  switch (TitlePhase) {
    case FadeFromBlack:
      ScrollOffset.x = 0;
      DrawBackground();
      DrawVeil(WhiteAt(kVeilAlpha));
      if (FadeStep(0x00000000, 5, true)) {
        TitlePhase = WaitForClick;
        titleTimer = 0;
      }
      return false;
    case WaitForClick:
      DrawBackground();
      DrawVeil(WhiteAt(kVeilAlpha));
      DrawTitleImage(WhiteAt(titleTimer));
      titleTimer += kImageAlphaStep;
      // The image gains 5 of alpha a frame, so the prompt first shows on the 51st frame. Clicks
      // before that are ignored.
      if (titleTimer > kImageFullAlpha) {
        PrintText(64, 160, "    クリックしてね"_sjis, 0xFFFFFFFF, 1);
        titleTimer = kImageFullAlpha;
        if (InputState.pressed.mouseLeft) {
          PlaySoundEffect(0);
          titleTimer = 0;
          TitlePhase = FadeAway;
        }
      }
      return false;
    case FadeAway:
      DrawBackground();
      // Veil and image both reach alpha 0 at count 50: 100 - 2 * 50 and 250 - 5 * 50. A longer
      // fade would make both negative.
      DrawVeil(WhiteAt(kVeilAlpha - 2 * titleTimer));
      DrawTitleImage(WhiteAt(kImageFullAlpha - 5 * titleTimer));
      titleTimer += 1;
      if (titleTimer > kFadeAwayFrames) {
        TitlePhase = FadeFromBlack;
        titleTimer = 0;
        return true;
      }
      return false;
    default:
      return false;
  }
}
