// Floats as the frame trace prints them: C's "%.9g" of the 32-bit value, the
// text that round-trips it exactly.
#pragma once

namespace recorder {

// Writes "%.9g" of `value` at `out` (at most 16 characters, no terminating
// zero) and returns the end of what it wrote; `end` bounds the space.
char* WriteFloat(char* out, char* end, float value);

}  // namespace recorder
