/*
 * Compares NextRandom with fixed draws and with a separate 64-bit version of its formula, both
 * started from the same seed.
 */
#include <gtest/gtest.h>

#include "world/random.h"

namespace {

// The generator's formula written out independently, on 64-bit arithmetic.
int32_t ReferenceDraw(uint64_t& state) {
  state = (state * 214013 + 2531011) % 4294967296ull;
  return static_cast<int32_t>((state / 65536) % 32768);
}

TEST(Random, FirstDrawsFromStateOne) {
  // From state 1 the next state is 214013 + 2531011 = 2745024, and dividing by 65536 gives the
  // first draw, 41.
  SeedRandom(1);
  const int32_t expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
  for (int32_t value : expected) {
    EXPECT_EQ(NextRandom(), value);
  }
}

TEST(Random, MatchesTheFormulaForManySeeds) {
  for (uint32_t seed : {0u, 1u, 7u, 1700000000u, 0xFFFFFFFFu}) {
    SeedRandom(seed);
    uint64_t state = seed;
    for (int draw = 0; draw < 1000; ++draw) {
      ASSERT_EQ(NextRandom(), ReferenceDraw(state)) << "seed " << seed << " draw " << draw;
    }
  }
}

}  // namespace
