// Windows BMP images read into opaque 0xFFRRGGBB pixels, rows top to bottom:
// the core and info headers (v3 to v5, bit-field masks included), 1, 4, 8,
// 16, 24 and 32 bits a pixel, RLE4 and RLE8. The fourth byte of a 32-bit
// pixel and any alpha mask are ignored: the format's plain RGB images leave
// them unused. Anything malformed or truncated is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct BmpImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};

// Decodes a whole file's bytes; false (and `image` unspecified) when they
// are no readable BMP or claim more than `maxSide` pixels on a side.
bool DecodeBmp(const uint8_t* data, size_t size, int maxSide, BmpImage* image);

// Reads and decodes the data file `name` (a relative name is looked up in
// the data folder). A file that is not a regular file (a FIFO, a device, a
// folder) is refused without waiting on it, as a missing one is.
bool ReadBmpFile(const char* name, int maxSide, BmpImage* image);
