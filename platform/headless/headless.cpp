/*
 * Holds the scripted world as plain globals and puts them back to their defaults between runs, so
 * a variable added here needs a line in ResetWorld too, or its value leaks into the next run.
 */
#include "platform/headless/headless.h"

#include <algorithm>
#include <cstring>

#include "platform/headless/picture_hasher.h"
#include "platform/headless/usable_processors.h"

namespace headless {

uint8_t keyboardState[256];
POINT cursorClient;
DeviceLoss deviceLoss = DeviceLoss::None;
uint32_t calendarTime = 1;
std::vector<int> dialogPresses;
std::vector<int> playedSounds;
std::string pngDirectory;
std::string pictureWriteError;
int32_t currentFrame = -1;
bool hashPictures = false;
std::vector<PictureRecord> pictureHashes;

// One processor is left for the game's own thread: 1 processor gives 0, 2 give 1, and 3 or more
// give 2.
int DefaultDrawingThreads() { return std::clamp(UsableProcessors() - 1, 0, 2); }

int drawingThreads = DefaultDrawingThreads();

void ResetWorld() {
  // A frame still being drawn, and a picture still being hashed, report
  // their hashes into this world.
  frame_drawing::WaitForDrawing();
  // Comes after the wait for drawing, since a frame still being drawn can yield another picture to
  // hash; pictureHashes is cleared only once both are done.
  FinishPictureHashes();
  std::memset(keyboardState, 0, sizeof keyboardState);
  cursorClient = POINT{0, 0};
  deviceLoss = DeviceLoss::None;
  calendarTime = 1;
  dialogPresses.clear();
  playedSounds.clear();
  pngDirectory.clear();
  pictureWriteError.clear();
  currentFrame = -1;
  hashPictures = false;
  pictureHashes.clear();
  drawingThreads = DefaultDrawingThreads();
}

}  // namespace headless
