// The player's input as the backends hand it to the core: each call becomes
// the main window's message and, while recording, the script's event at the
// same frame; while a recording plays, only Esc and the close get through.
#include <gtest/gtest.h>
#include <unistd.h>
#include <algorithm>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/testing/playback.h"
#include "platform/testing/script_recorder.h"
#include "platform/win32/window_manager.h"

namespace {

// Only the message number and its wParam are kept. The lParam, which holds a click's position or a
// key's repeat bits, is dropped, so the comparisons below do not cover it.
struct Seen {
  UINT message;
  WPARAM wParam;
};
// A window procedure is a plain function with no test object to write to, so what it sees goes
// into this global. SetUp and CreateMain empty it.
std::vector<Seen> seen;

LRESULT SeeingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Activation messages are left out of the list, which is why the "activation" case expects no
  // message although its event is recorded.
  if (message != WM_ACTIVATEAPP) seen.push_back(Seen{message, wParam});
  // The default procedure must get every message: it answers WM_CLOSE by destroying the window,
  // and that produces the WM_DESTROY the close case expects.
  return DefWindowProcA(window, message, wParam, lParam);
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

class PlayerInput : public ::testing::Test {
 protected:
  // The table test calls this again for each of its cases, so it must also work on a used state.
  // The reset has to forget the class "test", as registering a name that is already taken returns
  // 0 and would fail the assertion.
  void SetUp() override {
    wm::ResetWindowManager();
    headless::ResetWorld();
    seen.clear();
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = SeeingProc;
    windowClass.lpszClassName = "test";
    ASSERT_NE(RegisterClassExA(&windowClass), 0);
  }
  void TearDown() override {
    // A playback left running would swallow the next test's mouse and key input.
    playback::Stop();
    wm::ResetWindowManager();
  }

  static void CreateMain() {
    CreateWindowExA(0, "test", "t", WS_OVERLAPPED | WS_VISIBLE | WS_SYSMENU, 100, 50, 326, 265, nullptr, nullptr,
                    nullptr, nullptr);
    // The messages of the creation itself are thrown away, so a test finds only what its own input
    // caused.
    seen.clear();
  }

  // Every message waiting, handed to the window procedure.
  static void HandleQueue() {
    // The queue is asked again after each dispatch, so a message posted while another is being
    // handled is still taken in the same call.
    MSG msg;
    while (wm::MessageWaiting() && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
};

struct InputCase {
  const char* name;
  std::function<void()> input;
  std::vector<UINT> messages;
  const char* events;  // the recording's events after its comment line
};

TEST_F(PlayerInput, EachCallIsTheMessageTheGameSeesAndTheRecordedEvent) {
  const InputCase cases[] = {
      {"left button",
       [] {
         core::MouseButtonChanged(true, true, POINT{5, 6});
         core::MouseButtonChanged(true, false, POINT{5, 6});
       },
       {WM_LBUTTONDOWN, WM_LBUTTONUP},
       "0 ldown\n0 lup\n"},
      {"right button",
       [] {
         core::MouseButtonChanged(false, true, POINT{0, 0});
       },
       {WM_RBUTTONDOWN},
       "0 rdown\n"},
      {"a key held, repeated and let go",
       [] {
         core::KeyChanged('X', true, false);
         core::KeyChanged('X', true, true);
         core::KeyChanged('X', false, false);
       },
       {WM_KEYDOWN, WM_KEYDOWN, WM_KEYUP},
       "0 keydown X\n0 keyrepeat X\n0 keyup X\n"},
      {"a key scripts do not name reaches the game only", [] { core::KeyChanged('Q', true, false); }, {WM_KEYDOWN}, ""},
      {"activation", [] { core::ActivationChanged(false); }, {}, "0 deactivate\n"},
      {"the close request", [] { core::CloseRequested(); }, {WM_CLOSE, WM_DESTROY}, "0 close\n"},
  };
  for (const InputCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new window and an empty queue. The close case destroys its window, and a
    // case after it would otherwise have none.
    SetUp();
    CreateMain();
    // The process number in the name keeps test processes running at the same time from writing to
    // one file.
    std::string path = ::testing::TempDir() + "zorbena-input-" + std::to_string(getpid()) + ".replay", problem, note;
    ASSERT_TRUE(script_recorder::Start(path, {"test", size_t{1} << 20}, &problem)) << problem;
    // The game has started: a recording is kept from the dialog's choice on.
    script_recorder::DisplayModePlaced(2);
    c.input();
    // Clicks and keys only wait in the queue until they are dispatched here; without this call
    // their messages would be missing from `seen`.
    HandleQueue();
    ASSERT_TRUE(script_recorder::Finish(&problem, &note)) << problem;
    std::string recorded = ReadFile(path);
    unlink(path.c_str());
    std::vector<UINT> messages(seen.size());
    std::transform(seen.begin(), seen.end(), messages.begin(), [](const Seen& s) { return s.message; });
    EXPECT_EQ(messages, c.messages);
    // "# test\n" is 7 characters long, so the text compared starts right behind the comment line
    // and leaves out whatever the recorder writes before it.
    EXPECT_EQ(recorded.substr(recorded.find("# test\n") + 7), c.events);
  }
}

// The class is registered but no window is created. Esc and the close are tried too, because they
// are the inputs that get through even during a playback.
TEST_F(PlayerInput, NothingReachesTheGameWithoutAMainWindow) {
  core::MouseButtonChanged(true, true, POINT{0, 0});
  core::KeyChanged(VK_ESCAPE, true, false);
  core::CloseRequested();
  EXPECT_FALSE(wm::MessageWaiting());
}

TEST_F(PlayerInput, APlayedRecordingTakesOnlyEscAndTheClose) {
  CreateMain();
  playback::Start(playback::Setup{});
  core::MouseButtonChanged(true, true, POINT{0, 0});
  core::KeyChanged('X', true, false);
  core::ActivationChanged(false);
  // Creating the window made the application active, and the deactivation just above must not have
  // changed that.
  EXPECT_TRUE(wm::ApplicationActive());
  core::KeyChanged(VK_ESCAPE, true, false);
  core::CloseRequested();
  HandleQueue();
  // Three messages come from two inputs: Esc, the close, and the WM_DESTROY with which the default
  // procedure answers the close.
  ASSERT_EQ(seen.size(), 3U);
  EXPECT_EQ(seen[0].message, WM_KEYDOWN);
  EXPECT_EQ(seen[0].wParam, VK_ESCAPE);
  EXPECT_EQ(seen[1].message, WM_CLOSE);
}

// The screen position is the client position plus the window's client origin, and here the two
// axes behave differently. INT32_MAX plus a positive origin does not fit in 32 bits, so x stays at
// INT32_MAX. INT32_MIN plus the origin does fit, so y is the exact sum.
TEST_F(PlayerInput, APlayedCursorFarOutsideStopsAtTheCoordinateRange) {
  CreateMain();
  playback::Start(playback::Setup{});
  playback::cursorClient = POINT{INT32_MAX, INT32_MIN};
  POINT cursor, origin = wm::ClientOrigin(wm::MainWindow());
  // With an origin of 0 or less the x sum would not pass the range, and the test would prove
  // nothing.
  ASSERT_GT(origin.x, 0);
  ASSERT_GT(origin.y, 0);
  ASSERT_TRUE(GetCursorPos(&cursor));
  EXPECT_EQ(cursor.x, INT32_MAX);
  EXPECT_EQ(cursor.y, INT32_MIN + origin.y);
}

}  // namespace
