// The frame deadlines both presenters keep.
#include "platform/frame_pace.h"

#include <gtest/gtest.h>

namespace {

constexpr int64_t kNanoseconds = 1000000000;
constexpr int64_t kMicroseconds = 1000000;

// Deadlines are absolute: the n-th is start + n / 60 s rounded down, whatever
// the clock's rate, so that rounding never builds up over many frames.
TEST(FramePaceTest, DeadlinesFallOnWholeSixtiethsFromTheStart) {
  struct Case {
    int64_t ticksPerSecond;
    int64_t start;
    int frames;
    int64_t deadline;
  };
  // clang-format off
  const Case cases[] = {
      {kNanoseconds,  0,     1,    16666666},
      {kNanoseconds,  0,     2,    33333333},
      {kNanoseconds,  1000,  3,    50001000},
      {kNanoseconds,  0,     60,   kNanoseconds},
      {kNanoseconds,  0,     3600, 60 * kNanoseconds},
      {kMicroseconds, 5,     1,    16671},
      {kMicroseconds, 0,     59,   983333},
      {kMicroseconds, 0,     60,   kMicroseconds},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ticksPerSecond << " ticks/s, frame " << c.frames);
    FramePace pace;
    RestartPace(&pace, c.start);
    int64_t deadline = 0;
    for (int frame = 0; frame < c.frames; ++frame) deadline = NextDeadline(&pace, c.ticksPerSecond);
    EXPECT_EQ(deadline, c.deadline);
    EXPECT_EQ(pace.frame, c.frames);
  }
}

// A moment up to a whole frame after its deadline is late but kept (the next
// deadlines stay where they were); past that the pace starts again.
TEST(FramePaceTest, OnlyMoreThanAFrameBehindIsFarBehind) {
  struct Case {
    int64_t now;
    bool farBehind;
  };
  const int64_t deadline = 1000000;
  const int64_t frame = kMicroseconds / 60;
  const Case cases[] = {{deadline - 1, false},
                        {deadline, false},
                        {deadline + frame - 1, false},
                        {deadline + frame, false},
                        {deadline + frame + 1, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(FarBehind(c.now, deadline, kMicroseconds), c.farBehind) << c.now - deadline;
  }
}

TEST(FramePaceTest, ARestartCountsFramesFromTheNewStart) {
  FramePace pace;
  RestartPace(&pace, 0);
  NextDeadline(&pace, kMicroseconds);
  NextDeadline(&pace, kMicroseconds);
  RestartPace(&pace, 500000);
  EXPECT_EQ(NextDeadline(&pace, kMicroseconds), 500000 + 16666);
}

}  // namespace
