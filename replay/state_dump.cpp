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

// Writes one stats line, one round line and then one line for each active object, in rising slot
// order. It only reads the game's globals. The fields carry no names, so a reader knows them by
// their place and a new or moved field changes the format.
void DumpState() {
  using std::to_string;
  recorder::Line("stats " + to_string(RoundStats.furthestX) + " " + to_string(RoundStats.flightFrontX) + " " +
                 to_string(RoundStats.anyMoving ? 1 : 0));
  // The phases are written as numbers: "round 1 2 105 9 1" is a round in Playing and Flight,
  // thrown with power 105, nine bricks left, in scene 1.
  recorder::Line("round " + to_string(RoundControl.phase) + " " + to_string(RoundControl.throwPhase) + " " +
                 to_string(RoundControl.throwPower) + " " + to_string(RoundControl.bricksLeft) + " " +
                 to_string(SceneId));
  using recorder::FloatNumber;
  using recorder::IntNumber;
  for (int32_t slot = 0; slot < kObjectSlotCount; ++slot) {
    const ObjectRecord& object = ObjectTable[slot];
    // Free slots give no line; the slot number that opens each object line keeps the gaps visible.
    if (!object.active) continue;
    const recorder::TraceNumber numbers[] = {IntNumber(slot),
                                             IntNumber(object.kind),
                                             FloatNumber(object.x),
                                             FloatNumber(object.height),
                                             FloatNumber(object.depth),
                                             FloatNumber(object.velX),
                                             FloatNumber(object.velHeight),
                                             FloatNumber(object.rotation),
                                             FloatNumber(object.scaleX),
                                             FloatNumber(object.scaleY),
                                             IntNumber(object.hits),
                                             IntNumber(object.timer),
                                             IntNumber(object.state),
                                             IntNumber(object.launched ? 1 : 0)};
    recorder::NumbersLine("object", numbers);
  }
}

}  // namespace replay
