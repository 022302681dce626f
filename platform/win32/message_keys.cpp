// Scan codes and the lParam of key messages.
#include "platform/win32/window_manager.h"

namespace {

// One row of the table that KeyScanCode searches. Letters and digits use their ASCII capitals as
// virtual keys.
struct KeyCode {
  WPARAM virtualKey;
  int scanCode;  // 0x80 marks an extended key
};

constexpr KeyCode kKeyCodes[] = {
    {VK_ESCAPE, 0x01}, {VK_TAB, 0x0F},  {VK_RETURN, 0x1C}, {VK_SPACE, 0x39}, {VK_F1, 0x3B}, {VK_F2, 0x3C},
    {VK_UP, 0xC8},     {VK_LEFT, 0xCB}, {VK_RIGHT, 0xCD},  {VK_DOWN, 0xD0},  {'1', 0x02},   {'2', 0x03},
    {'3', 0x04},       {'4', 0x05},     {'5', 0x06},       {'6', 0x07},      {'7', 0x08},   {'8', 0x09},
    {'9', 0x0A},       {'0', 0x0B},     {'Q', 0x10},       {'W', 0x11},      {'E', 0x12},   {'R', 0x13},
    {'T', 0x14},       {'Y', 0x15},     {'U', 0x16},       {'I', 0x17},      {'O', 0x18},   {'P', 0x19},
    {'A', 0x1E},       {'S', 0x1F},     {'D', 0x20},       {'F', 0x21},      {'G', 0x22},   {'H', 0x23},
    {'J', 0x24},       {'K', 0x25},     {'L', 0x26},       {'Z', 0x2C},      {'X', 0x2D},   {'C', 0x2E},
    {'V', 0x2F},       {'B', 0x30},     {'N', 0x31},       {'M', 0x32},
};

}  // namespace

namespace wm {

int KeyScanCode(WPARAM virtualKey) {
  for (const KeyCode& key : kKeyCodes) {
    if (key.virtualKey == virtualKey) return key.scanCode;
  }
  // A key outside the table gets 0, so its message carries no scan code.
  return 0;
}

LPARAM KeyMessageParam(WPARAM virtualKey, bool wasDown, bool release) {
  int code = KeyScanCode(virtualKey);
  // Repeat count 1 in the low word, scan code from bit 16, extended flag in bit 24. A fresh VK_UP
  // (0xC8) gives 0x48 << 16, the flag and 1: 0x01480001.
  uint32_t param = 1u | static_cast<uint32_t>(code & 0x7F) << 16;
  if (code & 0x80) param |= 1u << 24;
  // Bit 30 says that the key was down before, which a release implies; bit 31 marks the release,
  // so letting VK_UP go gives 0xC1480001.
  if (wasDown || release) param |= 1u << 30;
  if (release) param |= 1u << 31;
  return static_cast<LPARAM>(param);
}

}  // namespace wm
