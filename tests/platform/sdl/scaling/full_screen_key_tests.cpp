/*
 * Checks the decisions behind switching to and from full screen: which game key to press for it,
 * which mode a client size belongs to, and which key combination asks for the switch. The code
 * under test is called with plain values, so no window or SDL start is needed. Each toggle case is
 * checked twice, once for the key and once for the mode that StepOf reaches with it, so the table
 * cannot drift from the game's own order of modes.
 */
#include "platform/sdl/full_screen_key.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct StepCase {
  int mode;
  // The window mode to return to from full screen, or kNoMode when there was none.
  int windowModeBefore;
  WPARAM key;
  int reached;  // the mode the game's step gives
};

void PrintTo(const StepCase& c, std::ostream* out) { *out << "mode " << c.mode << " from " << c.windowModeBefore; }

// The game's own step: F1 forwards through 0, 1, 2, F2 backwards.
int StepOf(int mode, WPARAM key) { return key == VK_F1 ? (mode + 1) % 3 : (mode + 2) % 3; }

// clang-format off
const StepCase kStepCases[] = {
    {kSmallWindowMode, kNoMode,          VK_F2, kFullScreenMode},
    {kLargeWindowMode, kNoMode,          VK_F1, kFullScreenMode},
    {kSmallWindowMode, kLargeWindowMode, VK_F2, kFullScreenMode},
    {kLargeWindowMode, kSmallWindowMode, VK_F1, kFullScreenMode},
    {kFullScreenMode,  kSmallWindowMode, VK_F1, kSmallWindowMode},
    {kFullScreenMode,  kLargeWindowMode, VK_F2, kLargeWindowMode},
    // Full screen chosen in the dialog: to the dialog's default window.
    {kFullScreenMode,  kNoMode,          VK_F2, kLargeWindowMode},
};
// clang-format on

class FullScreenToggleKeyTest : public ::testing::TestWithParam<StepCase> {};

// One key press is enough in each case, because full screen lies one F1 step after the large
// window and one F2 step after the small one.
TEST_P(FullScreenToggleKeyTest, StepsToOrFromFullScreen) {
  const StepCase& c = GetParam();
  const WPARAM key = FullScreenToggleKey(c.mode, c.windowModeBefore);
  EXPECT_EQ(key, c.key);
  EXPECT_EQ(StepOf(c.mode, key), c.reached);
}

INSTANTIATE_TEST_SUITE_P(Modes, FullScreenToggleKeyTest, ::testing::ValuesIn(kStepCases));

// 0 means that no key is to be pressed. Mode 3 is the first value past the cycle.
TEST(FullScreenToggleKeyTest, NoKeyOutsideTheThreeModes) {
  EXPECT_EQ(FullScreenToggleKey(kNoMode, kLargeWindowMode), 0u);
  EXPECT_EQ(FullScreenToggleKey(3, kNoMode), 0u);
}

TEST(WindowModeOfClientTest, KnowsTheTwoWindowSizes) {
  EXPECT_EQ(WindowModeOfClient(320, 240), kSmallWindowMode);
  EXPECT_EQ(WindowModeOfClient(640, 480), kLargeWindowMode);
  // The full-screen placement's client area (a 320 x 240 outer frame).
  EXPECT_EQ(WindowModeOfClient(314, 215), kNoMode);
  // Width and height each fit one of the modes, but not the same one, so both have to match
  // together.
  EXPECT_EQ(WindowModeOfClient(640, 240), kNoMode);
}

struct ShortcutCase {
  SDL_Keycode key;
  Uint16 modifiers;
  bool shortcut;
};

void PrintTo(const ShortcutCase& c, std::ostream* out) { *out << "key " << c.key << " with " << c.modifiers; }

// clang-format off
const ShortcutCase kShortcutCases[] = {
    {SDLK_RETURN,   KMOD_LALT,              true},
    {SDLK_RETURN,   KMOD_RALT,              true},
    {SDLK_KP_ENTER, KMOD_LALT,              true},
    {SDLK_RETURN,   KMOD_LALT | KMOD_NUM,   true},
    {SDLK_RETURN,   KMOD_LALT | KMOD_LSHIFT, true},
    {SDLK_RETURN,   KMOD_NONE,              false},
    {SDLK_RETURN,   KMOD_LCTRL | KMOD_LALT, false},
    {SDLK_RETURN,   KMOD_LGUI | KMOD_LALT,  false},
    {SDLK_F1,       KMOD_LALT,              false},
    {SDLK_SPACE,    KMOD_LALT,              false},
};
// clang-format on

class FullScreenShortcutTest : public ::testing::TestWithParam<ShortcutCase> {};

// Num Lock and Shift may be down as well, while Ctrl or the GUI key beside Alt rules the shortcut
// out.
TEST_P(FullScreenShortcutTest, IsAltWithEnter) {
  const ShortcutCase& c = GetParam();
  EXPECT_EQ(IsFullScreenShortcut(c.key, c.modifiers), c.shortcut);
}

INSTANTIATE_TEST_SUITE_P(Keys, FullScreenShortcutTest, ::testing::ValuesIn(kShortcutCases));

}  // namespace
