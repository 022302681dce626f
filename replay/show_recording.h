// A recording shown on a real display (zorbena --play, a recording opened in
// the page): the game runs with the script standing in for the player, its
// events fed into the queue and its world (cursor, keyboard, clock, the
// dialog's answer, the device's loss) taken by the core.
#pragma once

#include <functional>

#include "replay/script.h"

namespace replay {

// Runs the game over `script` and returns its exit code. A script that
// cannot go on is told to `refused`, and the game then ends with code 2.
int ShowRecording(const Script& script, const std::function<void(const ScriptError&)>& refused);

}  // namespace replay
