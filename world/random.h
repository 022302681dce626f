// The program-wide pseudo-random generator: a linear congruential state of
// 32 bits, 1 at program start, giving draws from 0 to 32767.
#pragma once

#include <cstdint>

extern uint32_t randomState;

void SeedRandom(uint32_t seed);
int32_t NextRandom();
