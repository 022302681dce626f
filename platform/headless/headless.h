// The headless backend's scripted world: what the replay script (or a test)
// sets and the platform calls read instead of a real display, keyboard,
// clock and sound device.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/backend_core.h"
#include "platform/win32.h"

namespace headless {

// Keyboard state polled by the keyboard device, by DirectInput key code;
// 0x80 marks a held key.
extern uint8_t keyboardState[256];

// Cursor position in pixels of the main window's client area. It stays at the
// same client pixel when the window moves or changes size.
extern POINT cursorClient;

// The desktop the windows are placed on.
constexpr int kDesktopWidth = 1920;
constexpr int kDesktopHeight = 1080;

// Device loss as the script drives it: Lost until the next activation, then
// NotReset until a device reset; a reset while still Lost leaves it Lost.
extern DeviceLoss deviceLoss;

// The calendar time the program reads (the script's seed).
extern uint32_t calendarTime;

// The controls a modal dialog's user clicks, by id, in order; a dialog that
// they do not end was never answered.
extern std::vector<int> dialogPresses;

// Sounds started through the sound buffers, in order (not the trace: what
// reached the "speaker"), each by its buffer's mixer channel. Buffers take
// the lowest free channel, so with the game's slots loaded in order the
// channel is the slot; an empty lower slot shifts the numbers above it.
extern std::vector<int> playedSounds;

// Each presented picture's frame and hash (PictureHash), in order, while
// `hashPictures` is set; also while the device is lost, as the pictures.
struct PictureRecord {
  int32_t frame;
  uint64_t hash;
};
extern bool hashPictures;
extern std::vector<PictureRecord> pictureHashes;

// Number of the frame that is running (counting from 0), -1 before the first.
extern int32_t currentFrame;

// Threads that draw each frame while the game makes the next
// (presenter::DrawingThreads), taken when a device is made; 0 draws at once.
extern int drawingThreads;
// The default: two, or one less than the processors there are.
int DefaultDrawingThreads();

// Directory for one PNG per presented frame (empty: none).
extern std::string pngDirectory;
// The first picture that could not be written, as "cannot write PATH:
// REASON" (empty: none); no picture is written after it.
extern std::string pictureWriteError;

// The replay driver's hooks into the message loop (empty: none):
// `beforePeek` runs at the start of every PeekMessageA, `queueEmpty` when
// PeekMessageA finds no posted message (it may post or send some).
extern std::function<void()> beforePeek;
extern std::function<void()> queueEmpty;

// Restores every value above except the two hooks to its start-of-program
// default; the hooks belong to whoever set them (the replay driver sets them
// for a run and clears them after it).
void ResetWorld();

}  // namespace headless
