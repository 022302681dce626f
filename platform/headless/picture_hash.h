// A fingerprint of a presented picture's colours, so that a replay can be
// checked pixel for pixel against the pictures it gave before without
// keeping them: a changed hash is a changed picture.
#pragma once

#include <cstdint>

#include "platform/backend.h"

namespace headless {

// 64-bit FNV-1a over each pixel's red, green and blue (the alpha byte, which
// no picture shows, is left out), row by row.
uint64_t PictureHash(const Surface& picture);

}  // namespace headless
