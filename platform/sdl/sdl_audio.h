// The SDL backend's sound output, as far as it is set up before SDL starts.
#pragma once

// Sets the sound server's buffer for the game's stream where the user has
// not: libpulse takes it from the environment when a stream connects, and
// the environment is only changed while no other thread runs. Keeps ALSA's
// library from writing its own lines on standard error.
void PrepareSdlSound();
