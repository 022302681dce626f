/*
 * Advances the shared state modulo 2^32 and returns its bits 16 to 30.
 */
#include "world/random.h"

uint32_t randomState = 1;

void SeedRandom(uint32_t seed) { randomState = seed; }

int32_t NextRandom() {
  randomState = randomState * 214013u + 2531011u;
  return static_cast<int32_t>((randomState >> 16) & 0x7FFFu);
}
