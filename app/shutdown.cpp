// Shutdown: music, sound, input and graphics are released in the reverse
// order of their start (the fonts, made last, go with graphics); COM, which
// started between input and sound, ends last.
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
