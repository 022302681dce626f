// A pad plugged into the real SDL backend (SDL's virtual joystick) drives
// the game's main window through the core: the messages it posts, the
// cursor it reads, the keyboard state; pulled and plugged again mid-game;
// the hold-free mode; and the screen-mode dialog.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/backend.h"
#include "platform/resources.h"
#include "platform/sdl/sdl_gamepad.h"
#include "platform/sdl/sdl_start.h"
#include "platform/sdl/sdl_window.h"
#include "platform/win32/dialog_manager.h"
#include "platform/win32/window_manager.h"
#include "res/resource_ids.h"
#include "res/resources.h"
#include "tests/platform/sdl/virtual_pad.h"

namespace {

using Message = std::pair<UINT, WPARAM>;

// Leaves every message to the default handling. The tests compare messages as Messages() takes
// them off the queue, and it dispatches none, so nothing needs to be recorded here.
LRESULT PlainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

// A virtual pad, pulled out at the end of its test.
struct VirtualPad {
  // Null once the pad has been pulled, or when plugging it in failed.
  SDL_Joystick* joystick = nullptr;

  VirtualPad() : joystick(PlugVirtualPad("virtual pad")) {}
  ~VirtualPad() { Pull(); }
  // Clearing the pointer makes a second call do nothing, so a test can pull the pad half way
  // through and still leave the destructor to run.
  void Pull() {
    if (!joystick) return;
    PullVirtualPad(joystick);
    joystick = nullptr;
  }
  // This only sets the virtual pad's state. SDL turns it into events when it next updates its
  // joysticks, so a test has to call Messages() before it can see any effect. The controller's
  // button number is passed as the joystick's button index, so the two numberings have to agree.
  void Button(SDL_GameControllerButton button, bool down) {
    SDL_JoystickSetVirtualButton(joystick, button, down ? 1 : 0);
  }
  void Axis(SDL_GameControllerAxis axis, Sint16 value) { SDL_JoystickSetVirtualAxis(joystick, axis, value); }
};

class SdlPads : public ::testing::Test {
 protected:
  // Runs once, before the suite's first test. The environment has to be set before the backend
  // starts, because SDL picks its video driver while initializing.
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    // The dummy windows never have the keyboard focus, without which
    // SDL keeps a pad's input from the program.
    setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
    SetModuleResources(&GameResources());
    started = StartSdlBackend(1);
    // Without a backend no window is made. The flag stays false, and SetUp then fails each test
    // with SDL's error.
    if (!started) return;
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = PlainWindowProc;
    windowClass.lpszClassName = "pad test";
    RegisterClassExA(&windowClass);
    // This one window serves the whole suite, and SetUp insists that a main window exists.
    CreateWindowExA(0, "pad test", "pad test", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240, nullptr, nullptr, nullptr,
                    nullptr);
    // With no keyboard focus to be had from the dummy driver, the core is told by hand that the
    // program is active.
    core::ActivationChanged(true);
  }
  static void TearDownTestSuite() {
    if (started) StopSdlBackend();
  }
  // Backend, window and hold-free setting outlive a single test, so the setting is put back and
  // leftover messages are thrown away. Otherwise the exact message lists compared below would
  // depend on which test ran before.
  void SetUp() override {
    ASSERT_TRUE(started) << SDL_GetError();
    ASSERT_TRUE(wm::MainWindow());
    SdlSetHoldFree(false);
    Messages();
  }

  // Everything the backend posts once SDL has had its events.
  static std::vector<Message> Messages() {
    std::vector<Message> taken;
    MSG msg{};
    // SDL's events have to become window messages before the queue is read. The loop then keeps
    // only message and wParam, so the positions in lParam are not compared.
    backend::PumpEvents();
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) taken.emplace_back(msg.message, msg.wParam);
    return taken;
  }

  static POINT Cursor() {
    POINT point{0, 0};
    GetCursorPos(&point);
    return point;
  }

  // Static because SetUpTestSuite runs before any fixture object exists.
  static inline bool started = false;
};

TEST_F(SdlPads, APadPluggedInHoldsTheLeftButtonAndPulledOutLetsItGo) {
  VirtualPad pad;
  ASSERT_NE(pad.joystick, nullptr) << SDL_GetError();
  Messages();  // the pad is taken
  pad.Button(SDL_CONTROLLER_BUTTON_A, true);
  EXPECT_EQ(Messages(), (std::vector<Message>{{WM_LBUTTONDOWN, MK_LBUTTON}}));
  EXPECT_TRUE(Messages().empty()) << "a held button is told once";
  // A is still down when the pad goes, so the button-up expected next comes from the removal and
  // not from a Button call.
  pad.Pull();
  EXPECT_EQ(Messages(), (std::vector<Message>{{WM_LBUTTONUP, 0}}));

  // A second pad, plugged in after the first is gone, must be taken up in the same run. Its right
  // trigger acts as the left mouse button too.
  VirtualPad again;
  Messages();
  again.Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 30000);
  EXPECT_EQ(Messages(), (std::vector<Message>{{WM_LBUTTONDOWN, MK_LBUTTON}}));
  again.Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
  EXPECT_EQ(Messages(), (std::vector<Message>{{WM_LBUTTONUP, 0}}));
}

TEST_F(SdlPads, ButtonsPressTheGamesKeysAndNoneQuits) {
  VirtualPad pad;
  Messages();
  pad.Button(SDL_CONTROLLER_BUTTON_X, true);
  EXPECT_EQ(Messages(), (std::vector<Message>{{WM_KEYDOWN, 'X'}}));
  uint8_t keys[256];
  ReadKeyboardState(keys);
  // The entry reads 0x80 while X is held and 0 after its release; both are checked, since the
  // posted messages alone would not show a stale state.
  EXPECT_EQ(keys[0x2D], 0x80) << "the game reads X from the keyboard's state";
  pad.Button(SDL_CONTROLLER_BUTTON_X, false);
  pad.Button(SDL_CONTROLLER_BUTTON_Y, true);
  // Both changes are made before a single pump, so one list holds them: the old key goes up before
  // the new one goes down.
  EXPECT_EQ(Messages(), (std::vector<Message>{{WM_KEYUP, 'X'}, {WM_KEYDOWN, VK_F1}}));
  ReadKeyboardState(keys);
  EXPECT_EQ(keys[0x2D], 0);
  pad.Button(SDL_CONTROLLER_BUTTON_Y, false);
  pad.Button(SDL_CONTROLLER_BUTTON_BACK, true);
  EXPECT_EQ(Messages(), (std::vector<Message>{{WM_KEYUP, VK_F1}, {WM_KEYDOWN, VK_F2}}));
  pad.Button(SDL_CONTROLLER_BUTTON_BACK, false);
  // Takes F2's release off the queue, so that the loop below sees only what its own buttons cause.
  Messages();
  for (auto button : {SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_START, SDL_CONTROLLER_BUTTON_GUIDE}) {
    pad.Button(button, true);
    EXPECT_TRUE(Messages().empty()) << "button " << button;
    pad.Button(button, false);
    EXPECT_TRUE(Messages().empty()) << "button " << button;
  }
}

TEST_F(SdlPads, TheStickMovesTheCursorUntilTheMouseMoves) {
  VirtualPad pad;
  Messages();
  POINT before = Cursor();
  pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
  Messages();
  // The cursor travels with time while the stick is held over, so a pause is left between two
  // pumps.
  SDL_Delay(50);
  Messages();
  pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
  pad.Axis(SDL_CONTROLLER_AXIS_LEFTY, 32767);
  SDL_Delay(50);
  Messages();
  POINT moved = Cursor();
  EXPECT_GT(moved.x, before.x) << "right";
  EXPECT_GT(moved.y, before.y) << "then down";
  // A stick at rest in its dead zone leaves the cursor where it is.
  pad.Axis(SDL_CONTROLLER_AXIS_LEFTY, 3000);
  // The cursor was read into `moved` before this pump, so neither this one nor the one after the
  // pause may shift it.
  Messages();
  SDL_Delay(50);
  Messages();
  EXPECT_EQ(Cursor().x, moved.x);
  EXPECT_EQ(Cursor().y, moved.y);
  // Pushed far left for long, it stops at the picture's edge.
  pad.Axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
  pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, -32767);
  // Fifteen pumps 100 ms apart give the cursor 1.5 seconds to cross a picture 320 wide.
  for (int reading = 0; reading < 15; ++reading) {
    SDL_Delay(100);
    Messages();
  }
  // The cursor is in screen coordinates, so the left edge is the client area's origin and not
  // simply 0.
  EXPECT_EQ(Cursor().x, wm::ClientOrigin(wm::MainWindow()).x);
  pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
  Messages();

  // Apart from its type and window the event is all zeros; that the mouse moved at all is enough
  // to end the pad's hold on the cursor.
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.windowID = SDL_GetWindowID(SdlWindowOf(wm::MainWindow()));
  SDL_PushEvent(&motion);
  Messages();
  int x = 0, y = 0;
  EXPECT_FALSE(SdlPadCursor(SdlWindowOf(wm::MainWindow()), &x, &y)) << "the mouse has the cursor back";
}

TEST_F(SdlPads, HoldFreeTakesOnePressToHoldAndTheNextToLetGo) {
  SdlSetHoldFree(true);
  VirtualPad pad;
  Messages();
  pad.Button(SDL_CONTROLLER_BUTTON_A, true);
  EXPECT_EQ(Messages(), (std::vector<Message>{{WM_LBUTTONDOWN, MK_LBUTTON}}));
  pad.Button(SDL_CONTROLLER_BUTTON_A, false);
  EXPECT_TRUE(Messages().empty()) << "the game's button stays down";
  pad.Button(SDL_CONTROLLER_BUTTON_A, true);
  EXPECT_EQ(Messages(), (std::vector<Message>{{WM_LBUTTONUP, 0}}));
  pad.Button(SDL_CONTROLLER_BUTTON_A, false);
  EXPECT_TRUE(Messages().empty());

  // The mouse's left button the same way; its right button as ever.
  SDL_Event click{};
  click.button.windowID = SDL_GetWindowID(SdlWindowOf(wm::MainWindow()));
  const std::pair<Uint32, Uint8> clicks[] = {
      {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT},  {SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT},
      {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT}, {SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT},
      {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT},  {SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT}};
  for (const auto& [type, button] : clicks) {
    click.type = type;
    click.button.button = button;
    SDL_PushEvent(&click);
  }
  // Six events leave four messages. The first left press holds and its release is swallowed, the
  // right button passes both ways, the second left press lets go and its release is swallowed as
  // well.
  EXPECT_EQ(Messages(),
            (std::vector<Message>{
                {WM_LBUTTONDOWN, MK_LBUTTON}, {WM_RBUTTONDOWN, MK_RBUTTON}, {WM_RBUTTONUP, 0}, {WM_LBUTTONUP, 0}}));
}

// Global because the dialog procedure is a plain function and cannot capture a test's locals. The
// test clears it before use.
std::vector<WPARAM> dialogCommands;

// TRUE for WM_INITDIALOG leaves the first focus to the dialog manager, which the test relies on
// when it expects the start button to have it.
INT_PTR CommandsProc(HWND, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_COMMAND) dialogCommands.push_back(wParam);
  return message == WM_INITDIALOG ? TRUE : FALSE;
}

// These events go straight to SdlPadInDialog, so the dialog test needs neither a virtual pad nor a
// pump.
SDL_Event PadButton(SDL_GameControllerButton button, bool down) {
  SDL_Event event{};
  event.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
  event.cbutton.button = static_cast<Uint8>(button);
  return event;
}

SDL_Event PadStick(SDL_GameControllerAxis axis, Sint16 value) {
  SDL_Event event{};
  event.type = SDL_CONTROLLERAXISMOTION;
  event.caxis.axis = static_cast<Uint8>(axis);
  event.caxis.value = value;
  return event;
}

TEST_F(SdlPads, TheDialogTakesThePadsStepsAndPresses) {
  dialogCommands.clear();
  DialogState* dialog =
      dialogs::CreateDialogState(*FindDialogResource(kScreenModeDialogId), CommandsProc, 0, DialogBaseUnits{6, 12});
  // The focus is an index into the controls, so it is looked up afresh at each call.
  auto focused = [&] { return dialog->controls[dialog->focus].id; };
  ASSERT_EQ(focused(), kStartButtonId);
  SdlPadInDialog(*dialog, PadButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true));
  SdlPadInDialog(*dialog, PadButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false));
  EXPECT_EQ(focused(), kExitButtonId);
  // The stick steps once per push, however long it is held over.
  SdlPadInDialog(*dialog, PadStick(SDL_CONTROLLER_AXIS_LEFTY, -30000));
  // Still the same push as -30000, so it must not step again; only the return to 0 ends the push.
  SdlPadInDialog(*dialog, PadStick(SDL_CONTROLLER_AXIS_LEFTY, -25000));
  SdlPadInDialog(*dialog, PadStick(SDL_CONTROLLER_AXIS_LEFTY, 0));
  EXPECT_EQ(focused(), kStartButtonId);
  SdlPadInDialog(*dialog, PadButton(SDL_CONTROLLER_BUTTON_A, true));
  EXPECT_TRUE(dialogCommands.empty()) << "pressed on release, as Space";
  SdlPadInDialog(*dialog, PadButton(SDL_CONTROLLER_BUTTON_A, false));
  SdlPadInDialog(*dialog, PadButton(SDL_CONTROLLER_BUTTON_B, true));
  SdlPadInDialog(*dialog, PadButton(SDL_CONTROLLER_BUTTON_START, true));
  // A's release gives the first command, and B and Start together give just one more.
  EXPECT_EQ(dialogCommands, (std::vector<WPARAM>{kStartButtonId, kStartButtonId}));
  dialogs::DestroyDialogState(dialog);
}

}  // namespace
