// The program's state as a new process has it, for runs of several replays
// in one process (the tests): each starts where zorbena-replay's own process
// would.
#pragma once

namespace replay {

// Releases whatever an earlier run left open, as the end of its process
// would, and gives every subsystem's program-wide state its start-of-program
// value: the shell, graphics, input and the cursor, sound, the world and the
// random generator, the scenes, the window manager and the headless world.
// What the caller sets up for a run stays: the recorder's output, the faults
// asked for and the data folder.
void RestoreProgramStart();

}  // namespace replay
