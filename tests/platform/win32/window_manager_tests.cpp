// The window manager on the headless backend: frame metrics, creation
// messages, the queue's order and its quit message, the default procedure,
// the cursor, message boxes.
#include <gtest/gtest.h>

#include <vector>

#include "platform/headless/headless.h"
#include "platform/recorder.h"
#include "platform/shift_jis.h"
#include "platform/shift_jis_literal.h"
#include "platform/win32/window_manager.h"

namespace {

struct Seen {
  UINT message;
  WPARAM wParam;
};
// The window procedure has no access to the fixture, so the messages go into this global. Tests
// clear it after Create when the creation messages are not their subject.
std::vector<Seen> seen;

LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The message is noted before it is passed on. The default procedure may send further messages
  // from inside its call, and noting first keeps a cause ahead of its effect, as with WM_CLOSE
  // before WM_DESTROY.
  seen.push_back(Seen{message, wParam});
  return DefWindowProcA(window, message, wParam, lParam);
}

class WindowManager : public ::testing::Test {
 protected:
  void SetUp() override {
    wm::ResetWindowManager();
    headless::ResetWorld();
    seen.clear();
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = RecordingProc;
    windowClass.lpszClassName = "test";
    ASSERT_NE(RegisterClassExA(&windowClass), 0);
  }
  void TearDown() override { wm::ResetWindowManager(); }

  // The outer size is chosen for a 320 by 240 client area: 326 less 3 on each side, and 265 less
  // 22 above and 3 below.
  HWND Create(int x = 100, int y = 50) {
    return CreateWindowExA(0, "test", "t", WS_OVERLAPPED | WS_VISIBLE | WS_SYSMENU, x, y, 326, 265, nullptr, nullptr,
                           nullptr, nullptr);
  }
};

TEST_F(WindowManager, AdjustWindowRectAddsTheFrame) {
  struct Case {
    DWORD style;
    RECT expected;
  };
  // The rectangle grows outwards from the client area. A border adds 3 on each side, a caption
  // makes the top 22 instead of 3, and a bare popup adds nothing.
  const Case cases[] = {
      {WS_POPUP | WS_CAPTION | WS_SYSMENU, RECT{-3, -22, 323, 243}},
      {WS_POPUP | WS_BORDER, RECT{-3, -3, 323, 243}},
      {WS_POPUP, RECT{0, 0, 320, 240}},
  };
  for (const Case& c : cases) {
    RECT r{0, 0, 320, 240};
    ASSERT_TRUE(AdjustWindowRect(&r, c.style, FALSE));
    EXPECT_EQ(r.left, c.expected.left);
    EXPECT_EQ(r.top, c.expected.top);
    EXPECT_EQ(r.right, c.expected.right);
    EXPECT_EQ(r.bottom, c.expected.bottom);
  }
}

TEST_F(WindowManager, CreationSendsCreateThenActivationOnce) {
  HWND first = Create();
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].message, WM_CREATE);
  EXPECT_EQ(seen[1].message, WM_ACTIVATEAPP);
  EXPECT_EQ(seen[1].wParam, static_cast<WPARAM>(TRUE));
  seen.clear();
  ASSERT_NE(Create(), nullptr);
  // The application is already active: the second window hears only WM_CREATE.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].message, WM_CREATE);
  // A class name that was never registered gives no window.
  EXPECT_EQ(CreateWindowExA(0, "nothing", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(WindowManager, ClientAreaAndItsOrigin) {
  HWND window = Create(100, 50);
  RECT client{};
  ASSERT_TRUE(GetClientRect(window, &client));
  EXPECT_EQ(client.right, 320);
  EXPECT_EQ(client.bottom, 240);
  POINT origin{0, 0};
  ASSERT_TRUE(ClientToScreen(window, &origin));
  // The window's corner at 100, 50 plus the frame's 3 on the left and 22 on top gives 103, 72.
  EXPECT_EQ(origin.x, 103);
  EXPECT_EQ(origin.y, 72);
  // The headless cursor is set in client coordinates and may lie outside the window. Here the
  // screen position is 103 - 5 = 98 and 72 + 400 = 472, with no clamping to the client area.
  headless::cursorClient = POINT{-5, 400};
  POINT cursor{};
  ASSERT_TRUE(GetCursorPos(&cursor));
  EXPECT_EQ(cursor.x - origin.x, -5);
  EXPECT_EQ(cursor.y - origin.y, 400);
  RECT desktop{};
  ASSERT_TRUE(GetWindowRect(GetDesktopWindow(), &desktop));
  EXPECT_EQ(desktop.right, headless::kDesktopWidth);
  EXPECT_EQ(desktop.bottom, headless::kDesktopHeight);
}

TEST_F(WindowManager, QuitComesOnlyAfterEveryPostedMessage) {
  HWND window = Create();
  wm::Post(window, WM_KEYDOWN, VK_F1, 0);
  // The quit is asked for before the click is posted, yet the click must come out first: the quit
  // waits until no posted message is left.
  PostQuitMessage(7);
  wm::Post(window, WM_LBUTTONDOWN, 0, 0);
  MSG msg{};
  // Looking with PM_NOREMOVE leaves the message in place, so the next call returns the same key
  // again.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, WM_KEYDOWN);
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_KEYDOWN);
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_LBUTTONDOWN);
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 7u);
  // The quit message is handed out once; after that the queue is empty.
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

// Bounds of 0 and 0 mean no filter. A quit can be taken while the key still waits, provided the
// range leaves the key out, as in the row from WM_QUIT to WM_QUIT. Where the range holds both, the
// posted key wins.
TEST_F(WindowManager, FilterRangeTakesOnlyTheMessagesInsideItBoundsIncluded) {
  struct Case {
    UINT filterMin;
    UINT filterMax;
    UINT taken;  // 0: nothing is taken
  };
  // A key message (0x0100) waits before the quit message (0x0012).
  const Case cases[] = {
      {0, 0, WM_KEYDOWN},
      {WM_KEYDOWN, WM_KEYDOWN, WM_KEYDOWN},
      {WM_KEYDOWN + 1, WM_KEYDOWN + 10, 0},
      {WM_QUIT, WM_QUIT, WM_QUIT},
      {WM_QUIT - 1, WM_QUIT - 1, 0},
      {WM_QUIT + 1, WM_KEYDOWN - 1, 0},
      {WM_QUIT, WM_KEYDOWN, WM_KEYDOWN},
      {WM_QUIT + 1, WM_KEYDOWN, WM_KEYDOWN},
  };
  for (const Case& c : cases) {
    // The PM_NOREMOVE look below leaves the key and the quit waiting, so they must be cleared
    // before the next case.
    wm::ResetMessageQueue();
    HWND window = Create();
    wm::Post(window, WM_KEYDOWN, VK_F1, 0);
    PostQuitMessage(3);
    MSG msg{};
    UINT taken = PeekMessageA(&msg, nullptr, c.filterMin, c.filterMax, PM_NOREMOVE) ? msg.message : 0;
    EXPECT_EQ(taken, c.taken) << c.filterMin << ".." << c.filterMax;
    DestroyWindow(window);
  }
}

TEST_F(WindowManager, CloseDestroysThroughTheDefaultProcedure) {
  HWND window = Create();
  seen.clear();
  wm::Post(window, WM_CLOSE, 0, 0);
  MSG msg{};
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  DispatchMessageA(&msg);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].message, WM_CLOSE);
  EXPECT_EQ(seen[1].message, WM_DESTROY);
  EXPECT_FALSE(wm::IsLiveWindow(window));
  // Messages for a destroyed window reach nobody.
  seen.clear();
  // This message is built by hand, as if it had been fetched before the window was destroyed and
  // dispatched only afterwards.
  MSG late{window, WM_KEYDOWN, VK_ESCAPE, 0, 0, POINT{0, 0}};
  EXPECT_EQ(DispatchMessageA(&late), 0);
  EXPECT_TRUE(seen.empty());
  EXPECT_FALSE(DestroyWindow(window));
}

// Create has already made the application active, so setting it active again is no change. Of the
// two deactivations only the first is one, hence a single message.
TEST_F(WindowManager, ActivationMessagesOnlyForChanges) {
  Create();
  seen.clear();
  wm::SetApplicationActive(true);
  EXPECT_TRUE(seen.empty());
  wm::SetApplicationActive(false);
  wm::SetApplicationActive(false);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].wParam, static_cast<WPARAM>(FALSE));
}

// The call returns the count after the change, starting from 0. Two hides therefore need two shows
// before the count is back at 0.
TEST_F(WindowManager, ShowCursorCountsAsTheSystemDoes) {
  EXPECT_EQ(ShowCursor(FALSE), -1);
  EXPECT_EQ(ShowCursor(FALSE), -2);
  EXPECT_EQ(ShowCursor(TRUE), -1);
  EXPECT_EQ(ShowCursor(TRUE), 0);
}

TEST_F(WindowManager, MessageBoxesAreRecordedDecoded) {
  std::string trace;
  recorder::SetCapture(&trace);
  EXPECT_EQ(MessageBoxA(nullptr, "一行目\n二行目"_sjis, nullptr, MB_OK), IDOK);
  // The capture points at the local `trace`, so it is switched off before that string goes away.
  recorder::SetCapture(nullptr);
  // The line break inside the text is written as a backslash and an n, which keeps one message box
  // on one line of the trace.
  EXPECT_EQ(trace, ShiftJisToUtf8("message \"一行目\\n二行目\"\n"_sjis));
}

TEST_F(WindowManager, KeyMessageParameters) {
  // The low word is a repeat count of 1 and the next byte the scan code, 0x01 for Esc. Bit 30 says
  // the key was already down, and a release sets bits 30 and 31. Up is an extended key, which adds
  // bit 24, so its release is 0xC0000000 + 0x01000000 + 0x00480000 + 1 = 0xC1480001.
  EXPECT_EQ(wm::KeyMessageParam(VK_ESCAPE, false, false), 0x00010001);
  EXPECT_EQ(wm::KeyMessageParam(VK_ESCAPE, true, false), 0x40010001);
  EXPECT_EQ(static_cast<uint32_t>(wm::KeyMessageParam(VK_UP, false, true)), 0xC1480001u);
  EXPECT_EQ(wm::KeyScanCode('Z'), 0x2C);
  // An extended key has 0x80 set in its code: Down is 0x50 + 0x80 = 0xD0.
  EXPECT_EQ(wm::KeyScanCode(VK_DOWN), 0xD0);
}

TEST_F(WindowManager, ClassesAndIcons) {
  WNDCLASSEXA again{};
  again.cbSize = sizeof again;
  again.lpfnWndProc = RecordingProc;
  again.lpszClassName = "TEST";
  EXPECT_EQ(RegisterClassExA(&again), 0);  // names ignore case
  EXPECT_NE(LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(102)), nullptr);
  // A number without an icon gives null, not some default icon.
  EXPECT_EQ(LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(5)), nullptr);
  EXPECT_NE(LoadCursorA(nullptr, IDC_ARROW), nullptr);
}

}  // namespace
