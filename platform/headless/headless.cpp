#include "platform/headless/headless.h"

#include <cstring>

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

void ResetWorld() {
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
}

}  // namespace headless
