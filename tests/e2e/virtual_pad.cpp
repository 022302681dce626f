// A gamepad for the real game, loaded into it with LD_PRELOAD: once the game
// opens SDL's game controllers, a thread reads commands from the file named
// by $ZORBENA_E2E_PAD (a FIFO the test writes into), one a line, and plays
// them on one of SDL's virtual joysticks, laid out as a standard pad:
//   plug              the pad is plugged in
//   pull              and pulled out
//   button N 0|1      SDL_GameControllerButton N goes up or down
//   axis N VALUE      SDL_GameControllerAxis N goes to VALUE (-32768 to 32767)
#include <SDL.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "tests/platform/sdl/virtual_pad.h"

namespace {

SDL_Joystick* joystick = nullptr;

void Plug() {
  if (joystick) return;
  joystick = PlugVirtualPad("e2e pad");
  if (!joystick) std::fprintf(stderr, "virtual pad: %s\n", SDL_GetError());
}

void Pull() {
  if (!joystick) return;
  PullVirtualPad(joystick);
  joystick = nullptr;
}

// The FIFO is opened for reading and writing: it then never reads as ended
// between two of the test's writers, which would throw away a command a
// writer put in just before the reader closed it.
void Play(const char* path) {
  FILE* commands = std::fopen(path, "r+");
  if (!commands) return;
  char line[128];
  while (std::fgets(line, sizeof line, commands)) {
    int number = 0, value = 0;
    if (std::strncmp(line, "plug", 4) == 0) {
      Plug();
    } else if (std::strncmp(line, "pull", 4) == 0) {
      Pull();
    } else if (std::sscanf(line, "button %d %d", &number, &value) == 2 && joystick) {
      SDL_JoystickSetVirtualButton(joystick, number, static_cast<Uint8>(value));
    } else if (std::sscanf(line, "axis %d %d", &number, &value) == 2 && joystick) {
      SDL_JoystickSetVirtualAxis(joystick, number, static_cast<Sint16>(value));
    }
  }
  std::fclose(commands);
}

}  // namespace

extern "C" int SDL_InitSubSystem(Uint32 flags) {
  using Init = int (*)(Uint32);
  static auto real = reinterpret_cast<Init>(dlsym(RTLD_NEXT, "SDL_InitSubSystem"));
  int result = real(flags);
  const char* path = std::getenv("ZORBENA_E2E_PAD");
  if (result == 0 && (flags & SDL_INIT_GAMECONTROLLER) && path) std::thread(Play, path).detach();
  return result;
}
