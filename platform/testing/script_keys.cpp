/*
 * Holds the fixed table of keys and searches it from the front, by name or by virtual-key code;
 * the pointers it returns point into that table and stay valid for the whole run.
 */
#include "platform/testing/script_keys.h"

namespace script_keys {
namespace {

// clang-format off
constexpr Key kKeys[] = {
    {"Escape", VK_ESCAPE, 0x01}, {"F1", VK_F1, 0x3B},     {"F2", VK_F2, 0x3C},         {"Up", VK_UP, 0xC8},
    {"Down", VK_DOWN, 0xD0},     {"Left", VK_LEFT, 0xCB}, {"Right", VK_RIGHT, 0xCD},   {"Return", VK_RETURN, 0x1C},
    {"Z", 'Z', 0x2C},            {"Space", VK_SPACE, 0x39}, {"X", 'X', 0x2D},          {"C", 'C', 0x2E},
    {"V", 'V', 0x2F},
};
// clang-format on

}  // namespace

std::span<const Key> All() { return kKeys; }

const Key* Named(std::string_view name) {
  // Names must match exactly, case included: "Up" is found, "up" gives null.
  for (const Key& key : kKeys) {
    if (name == key.name) return &key;
  }
  return nullptr;
}

const Key* OfVirtualKey(WPARAM virtualKey) {
  for (const Key& key : kKeys) {
    if (virtualKey == key.virtualKey) return &key;
  }
  return nullptr;
}

}  // namespace script_keys
