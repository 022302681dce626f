// The --png pictures: each presented frame's picture is encoded on a worker
// thread (libdeflate at its fastest level, no row filters), and written
// to its file by the presenting thread in frame order. A file is opened when
// its frame is presented, so that a folder that cannot take it is known at
// once; the first picture that cannot be written (headless::pictureWriteError)
// ends the writing, and no picture after it is kept.
#pragma once

#include <string>

#include "platform/backend.h"

namespace headless {

// Starts writing the colours of `backBuffer` to `path` as a PNG file; writes
// the pictures before it that are ready.
void WritePicture(const std::string& path, const Surface& backBuffer);

// Waits for every frame to be drawn and every picture started, and writes
// them: their files are complete (or pictureWriteError says which could not
// be written), and every picture's hash kept, when it returns.
void FinishPictures();

}  // namespace headless
