// The wait for a frame's deadline (platform/frame_pace.h) when nothing
// else paces the frames: an absolute sleep on the monotonic clock, which
// costs no processor time while it waits.
#pragma once

#include "platform/frame_pace.h"

// Starts the pace now.
void StartFramePace(FramePace* pace);

// Sleeps until the next frame's deadline; at once when it has passed, and
// from now on when it is more than a frame behind.
void WaitForNextFrame(FramePace* pace);
