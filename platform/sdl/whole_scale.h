// The picture copied at a whole-number scale by repeating pixels: the nearest
// sampling of any scaler at that scale, for the window surface's own format.
#pragma once

#include <cstdint>

// Writes `width` x `height` pixels of `source` (rows of `width` pixels) as
// blocks of `scale` x `scale` into `destination`, whose rows are
// `destinationPitch` bytes apart. Given `changedRows` (one flag a source
// row), only the blocks of changed rows are written.
void ScaleWhole(const uint32_t* source, int width, int height, int scale, void* destination, int destinationPitch,
                const uint8_t* changedRows = nullptr);
