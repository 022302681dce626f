// The --pictures hashes worked out on threads of their own: a picture's hash
// (FNV-1a, byte after byte) takes longer than drawing the frame, and cannot
// be split, but the hashes of different frames can be worked out at once.
// Each picture is copied as it is taken; the hashes are kept in
// headless::pictureHashes in the order the pictures came.
#pragma once

#include <cstdint>

#include "platform/backend.h"

namespace headless {

// Starts hashing a copy of `picture`, presented at `frame`; waits while many
// pictures are waiting already.
void HashPicture(int32_t frame, const Surface& picture);

// Waits for every picture started and appends their hashes to
// headless::pictureHashes, in order.
void FinishPictureHashes();

}  // namespace headless
