// Shutdown: the subsystems released in the reverse order of their start.
#include "app/app.h"
#include "audio/sound.h"
#include "gfx/graphics.h"
#include "input/input.h"

void Shutdown() {
  ReleaseMusic();
  ReleaseSound();
  ReleaseInput();
  ReleaseGraphics();
  CoUninitialize();
}
