// Frames paced at 60 a second on absolute deadlines: the n-th frame since the
// pace started is due at start + n / 60 s, so that a wait that ends a little
// late makes no frame after it late. More than a frame behind (a stall, a
// dragged window), the pace starts again from then instead of racing to
// catch up. Times are ticks of a clock with `ticksPerSecond` ticks a second.
#pragma once

#include <cstdint>

struct FramePace {
  int64_t start = 0;
  int64_t frame = 0;
};

constexpr int64_t kFramesPerSecond = 60;

inline void RestartPace(FramePace* pace, int64_t now) { *pace = FramePace{now, 0}; }

// The next frame's deadline; the pace counts that frame.
inline int64_t NextDeadline(FramePace* pace, int64_t ticksPerSecond) {
  ++pace->frame;
  return pace->start + pace->frame * ticksPerSecond / kFramesPerSecond;
}

// Whether `now` is more than a frame past `deadline`.
inline bool FarBehind(int64_t now, int64_t deadline, int64_t ticksPerSecond) {
  return now > deadline + ticksPerSecond / kFramesPerSecond;
}
