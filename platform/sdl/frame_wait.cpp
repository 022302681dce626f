#include "platform/sdl/frame_wait.h"

#include <sys/prctl.h>

#include <cerrno>
#include <ctime>

namespace {

constexpr int64_t kNanosecondsPerSecond = 1000000000;

int64_t Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * kNanosecondsPerSecond + now.tv_nsec;
}

}  // namespace

void StartFramePace(FramePace* pace) {
  // The kernel may otherwise let this thread's sleeps run up to 50 us over
  // to group wake-ups; a frame's deadline wants the wake-up on time.
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  RestartPace(pace, Now());
}

void WaitForNextFrame(FramePace* pace) {
  const int64_t deadline = NextDeadline(pace, kNanosecondsPerSecond);
  const int64_t now = Now();
  if (FarBehind(now, deadline, kNanosecondsPerSecond)) {
    RestartPace(pace, now);
    return;
  }
  const timespec until{static_cast<time_t>(deadline / kNanosecondsPerSecond),
                       static_cast<long>(deadline % kNanosecondsPerSecond)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}
