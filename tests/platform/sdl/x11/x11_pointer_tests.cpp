// The pointer's place in an SDL window on a real X server (an Xvfb of the
// test's own), moved by another client: what X11PointerInClient gives must
// be what the server answers at that moment, whether the place comes from
// the events or from asking.

// gtest first: Xlib's None is a macro that gtest's own None would meet.
#include <gtest/gtest.h>
// clang-format off
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
// clang-format on
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/sdl/x11_window.h"

namespace {

pid_t server = 0;
bool serverRuns = false;
Display* other = nullptr;  // the other client, which moves things
SDL_Window* window = nullptr;
Window xWindow = 0;
Display* sdlDisplay = nullptr;

// Starts Xvfb on a display it picks; false where it cannot run.
bool StartServer() {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return false;
  server = fork();
  if (server == 0) {
    // The server goes with the test, however the test ends.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    close(pipeEnds[0]);
    std::string fd = std::to_string(pipeEnds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp", nullptr);
    _exit(127);
  }
  close(pipeEnds[1]);
  // The display's number, written once the server takes clients.
  std::string number;
  char c = 0;
  while (read(pipeEnds[0], &c, 1) == 1 && c != '\n') number += c;
  close(pipeEnds[0]);
  if (number.empty()) return false;
  setenv("DISPLAY", (":" + number).c_str(), 1);
  return true;
}

// Everything the server has done so far is in SDL's hands.
void Settle() {
  XSync(other, False);
  XSync(sdlDisplay, False);
  SDL_PumpEvents();
}

void Warp(int rootX, int rootY) {
  XWarpPointer(other, None, DefaultRootWindow(other), 0, 0, 0, 0, rootX, rootY);
  Settle();
}

enum class Source { Events, Server };

// The place is the server's, taken from the events (no request sent) or
// asked of the server, as SOURCE says.
void ExpectServersPlace(const char* step, Source source) {
  Window root = 0, child = 0;
  int rootX = 0, rootY = 0, x = 0, y = 0;
  unsigned int buttons = 0;
  ASSERT_TRUE(XQueryPointer(other, xWindow, &root, &child, &rootX, &rootY, &x, &y, &buttons)) << step;
  int gotX = -12345, gotY = -12345;
  const unsigned long requestBefore = NextRequest(sdlDisplay);
  ASSERT_TRUE(X11PointerInClient(window, &gotX, &gotY)) << step;
  EXPECT_EQ(gotX, x) << step;
  EXPECT_EQ(gotY, y) << step;
  EXPECT_EQ(NextRequest(sdlDisplay) != requestBefore, source == Source::Server) << step;
}

class X11Pointer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!StartServer()) return;
    serverRuns = true;
    other = XOpenDisplay(nullptr);
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    if (!other || SDL_Init(SDL_INIT_VIDEO) != 0) return;
    X11TakeEvents();
    window = SDL_CreateWindow("pointer", 100, 100, 200, 150, SDL_WINDOW_SHOWN);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    xWindow = info.info.x11.window;
    sdlDisplay = info.info.x11.display;
    Settle();
  }
  static void TearDownTestSuite() {
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
    if (other) XCloseDisplay(other);
    if (server > 0) {
      kill(server, SIGTERM);
      waitpid(server, nullptr, 0);
    }
  }
  void SetUp() override {
    if (!serverRuns) GTEST_SKIP() << "no Xvfb to run on";
    ASSERT_TRUE(xWindow) << "no SDL window on the Xvfb: " << SDL_GetError();
  }
};

TEST_F(X11Pointer, ThePlaceIsTheServersAfterEveryKindOfChange) {
  Warp(150, 150);
  ExpectServersPlace("warped inside", Source::Events);
  Warp(160, 170);
  ExpectServersPlace("moved inside", Source::Events);
  Warp(160, 170);
  ExpectServersPlace("warped to the same place", Source::Events);
  Warp(20, 30);
  ExpectServersPlace("outside, left of the window", Source::Server);
  Warp(700, 500);
  ExpectServersPlace("outside, far", Source::Server);
  Warp(120, 110);
  ExpectServersPlace("back inside", Source::Events);

  XMoveWindow(other, xWindow, 60, 80);
  Settle();
  ExpectServersPlace("the window moved under the resting pointer", Source::Server);
  Warp(130, 120);
  ExpectServersPlace("moved after the window moved", Source::Events);
  XMoveWindow(other, xWindow, 300, 300);
  Settle();
  ExpectServersPlace("the window moved away from the resting pointer", Source::Server);
  Warp(310, 320);
  ExpectServersPlace("inside the moved window", Source::Events);
  XResizeWindow(other, xWindow, 100, 80);
  Settle();
  ExpectServersPlace("the window made smaller", Source::Server);
  Warp(350, 330);
  ExpectServersPlace("inside the smaller window", Source::Events);

  // Another client's grab: the window hears of no moves until it ends.
  Window grabber = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 10, 10, 0, 0, 0);
  XMapWindow(other, grabber);
  ASSERT_EQ(
      XGrabPointer(other, grabber, False, PointerMotionMask, GrabModeAsync, GrabModeAsync, None, None, CurrentTime),
      GrabSuccess);
  Settle();
  ExpectServersPlace("another client grabbed the pointer", Source::Server);
  Warp(360, 340);
  ExpectServersPlace("moved inside during the grab", Source::Server);
  XUngrabPointer(other, CurrentTime);
  Settle();
  ExpectServersPlace("the grab ended", Source::Events);
  Warp(365, 345);
  ExpectServersPlace("moved after the grab", Source::Events);

  // A window of another client over the game's, under the pointer.
  XMoveResizeWindow(other, grabber, 340, 320, 50, 50);
  XRaiseWindow(other, grabber);
  Settle();
  ExpectServersPlace("covered by another window", Source::Server);
  Warp(370, 350);
  ExpectServersPlace("moved over the other window", Source::Server);
  XUnmapWindow(other, grabber);
  Settle();
  ExpectServersPlace("the other window gone", Source::Events);
  Warp(372, 352);
  ExpectServersPlace("moved once more", Source::Events);

  SDL_HideWindow(window);
  Settle();
  SDL_ShowWindow(window);
  Settle();
  ExpectServersPlace("hidden and shown again", Source::Server);
  XDestroyWindow(other, grabber);
}

}  // namespace
