/*
 * Serves the scripted keyboard's state, each byte reduced to 0x80 or 0.
 */
#include "platform/backend.h"
#include "platform/headless/headless.h"

void ReadKeyboardState(uint8_t keys[256]) {
  for (int code = 0; code < 256; ++code) keys[code] = (headless::keyboardState[code] & 0x80) ? 0x80 : 0;
}
