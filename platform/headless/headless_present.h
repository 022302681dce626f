// The headless presenter's record: how many frames reached the "screen".
#pragma once

#include <cstdint>

namespace headless {

// Presents that succeeded since the program started (a lost device's
// presents fail and are not counted).
extern int64_t presentedFrames;

}  // namespace headless
