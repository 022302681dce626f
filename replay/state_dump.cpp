// The --state lines: the round-wide statistics, the round's control record
// with the scene, and every active object.
#include <string>

#include "platform/recorder.h"
#include "replay/driver.h"
#include "scenes/round.h"
#include "scenes/scene.h"
#include "world/behaviour.h"
#include "world/objects.h"

namespace replay {

void DumpState() {
  using recorder::FormatFloat;
  using std::to_string;
  recorder::Line("stats " + to_string(RoundStats.furthestX) + " " + to_string(RoundStats.flightFrontX) + " " +
                 to_string(RoundStats.anyMoving ? 1 : 0));
  recorder::Line("round " + to_string(RoundControl.phase) + " " + to_string(RoundControl.throwPhase) + " " +
                 to_string(RoundControl.throwPower) + " " + to_string(RoundControl.bricksLeft) + " " +
                 to_string(SceneId));
  for (int32_t slot = 0; slot < kObjectSlotCount; ++slot) {
    const ObjectRecord& object = ObjectTable[slot];
    if (!object.active) continue;
    recorder::Line("object " + to_string(slot) + " " + to_string(object.kind) + " " + FormatFloat(object.x) + " " +
                   FormatFloat(object.height) + " " + FormatFloat(object.depth) + " " + FormatFloat(object.velX) + " " +
                   FormatFloat(object.velHeight) + " " + FormatFloat(object.rotation) + " " +
                   FormatFloat(object.scaleX) + " " + FormatFloat(object.scaleY) + " " + to_string(object.hits) + " " +
                   to_string(object.timer) + " " + to_string(object.state) + " " + to_string(object.launched ? 1 : 0));
  }
}

}  // namespace replay
