/*
 * Turns the bytes of a BMP file into opaque top-to-bottom pixels. ReadBmpFile loads a size-limited
 * data file and hands it to DecodeBmp, where ReadLayout first checks the headers and fills a
 * Layout with size, masks and palette. Uncompressed pixels then go through DecodeRows, while
 * run-length images are first expanded to palette indices by DecodeRle and coloured afterwards.
 * Offsets and counts come from the file, so each block is bounds-checked through Bytes::Has before
 * it is read.
 */
#include "platform/d3d/bmp_reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/data_folder.h"

namespace {

constexpr uint32_t kRgb = 0;
constexpr uint32_t kRle8 = 1;
constexpr uint32_t kRle4 = 2;
constexpr uint32_t kBitFields = 3;
constexpr uint32_t kAlphaBitFields = 6;

// A view of the file that owns nothing, so the data must outlive it. The readers do no checking of
// their own: call Has for the range first. Multi-byte values are little-endian.
class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  // Written as a subtraction so that a huge offset plus count cannot wrap round and pass.
  bool Has(size_t at, size_t count) const { return at <= size_ && count <= size_ - at; }
  uint8_t U8(size_t at) const { return data_[at]; }
  uint32_t U16(size_t at) const { return static_cast<uint32_t>(data_[at] | data_[at + 1] << 8); }
  uint32_t U32(size_t at) const { return U16(at) | U16(at + 2) << 16; }
  const uint8_t* At(size_t at) const { return data_ + at; }
  size_t Size() const { return size_; }

 private:
  const uint8_t* data_;
  size_t size_;
};

// One colour channel of a bit-field pixel, scaled to 8 bits: value * 255 /
// its largest value, rounded down (5-bit 31 is 255, 4 is 32).
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  int bits = 0;

  // Finds the lowest set bit and the length of the run of ones from there. Mask 0x7E0 gives shift
  // 5 and 6 bits; an empty mask keeps 0 bits, and its channel reads as 0.
  explicit Channel(uint32_t fieldMask) : mask(fieldMask) {
    if (!mask) return;
    while (!(mask >> shift & 1)) ++shift;
    while (shift + bits < 32 && (mask >> (shift + bits) & 1)) ++bits;
  }

  uint32_t Of(uint32_t pixel) const {
    if (!bits) return 0;
    // A 32-bit-wide mask is handled apart because shifting by 32 is undefined; 0u - 1 then gives
    // all ones.
    uint32_t value = (pixel & mask) >> shift & ((bits < 32 ? 1u << bits : 0u) - 1);
    // Wide channels keep their top 8 bits: a 10-bit 1023 becomes 255. This also keeps the
    // multiplication below to values under 8 bits, so it cannot overflow.
    if (bits >= 8) return value >> (bits - 8);
    return value * 255 / ((1u << bits) - 1);
  }
};

struct Layout {
  int64_t width = 0;
  int64_t height = 0;  // rows; `topDown` says which way they run
  bool topDown = false;
  uint32_t bitsPerPixel = 0;
  uint32_t compression = kRgb;
  uint32_t masks[3] = {0, 0, 0};
  std::vector<uint32_t> palette;
  size_t pixelOffset = 0;
};

// Entries are stored blue, green, red; a fourth byte, when entrySize is 4, is skipped and alpha is
// forced to opaque.
bool ReadPalette(const Bytes& bytes, size_t at, uint32_t count, size_t entrySize, Layout* layout) {
  if (!bytes.Has(at, static_cast<size_t>(count) * entrySize)) return false;
  layout->palette.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    size_t entry = at + i * entrySize;
    layout->palette[i] = 0xFF000000u | static_cast<uint32_t>(bytes.U8(entry + 2)) << 16 |
                         static_cast<uint32_t>(bytes.U8(entry + 1)) << 8 | bytes.U8(entry);
  }
  return true;
}

bool ReadLayout(const Bytes& bytes, int maxSide, Layout* layout) {
  if (!bytes.Has(0, 18) || bytes.U8(0) != 'B' || bytes.U8(1) != 'M') return false;
  layout->pixelOffset = bytes.U32(10);
  uint32_t headerSize = bytes.U32(14);
  size_t afterHeader = 14 + static_cast<size_t>(headerSize);
  uint32_t colours = 0;
  size_t entrySize = 4;
  // The 12-byte header has 16-bit sizes, no compression field and three-byte palette entries.
  if (headerSize == 12) {
    if (!bytes.Has(14, 12)) return false;
    layout->width = bytes.U16(18);
    layout->height = bytes.U16(20);
    layout->bitsPerPixel = bytes.U16(24);
    entrySize = 3;
  } else if (headerSize >= 40) {
    // Later header versions only add fields this reader does not use.
    if (!bytes.Has(14, 40)) return false;
    layout->width = static_cast<int32_t>(bytes.U32(18));
    // Widened to 64 bits before negating, since the lowest 32-bit value has no positive
    // counterpart. A negative height means the rows run from the top down.
    int64_t height = static_cast<int32_t>(bytes.U32(22));
    layout->topDown = height < 0;
    layout->height = height < 0 ? -height : height;
    layout->bitsPerPixel = bytes.U16(28);
    layout->compression = bytes.U32(30);
    colours = bytes.U32(46);
    if (layout->compression == kBitFields || layout->compression == kAlphaBitFields) {
      // A v3 header is followed by the masks; later headers hold them.
      size_t masksAt = headerSize >= 52 ? 54 : afterHeader;
      if (!bytes.Has(masksAt, 12)) return false;
      for (int i = 0; i < 3; ++i) layout->masks[i] = bytes.U32(masksAt + 4 * i);
      if (headerSize < 52) afterHeader += layout->compression == kAlphaBitFields ? 16 : 12;
    }
  } else {
    return false;
  }
  // Bounding both sides here keeps the later size products and allocations in proportion to
  // maxSide.
  if (layout->width <= 0 || layout->height <= 0 || layout->width > maxSide || layout->height > maxSide) return false;
  switch (layout->bitsPerPixel) {
    case 1:
    case 4:
    case 8: {
      uint32_t most = 1u << layout->bitsPerPixel;
      // Zero stands for a full palette, so an 8-bit image needs 256 entries. A count above what
      // the pixel depth can index is refused.
      if (colours == 0) colours = most;
      if (colours > most || !ReadPalette(bytes, afterHeader, colours, entrySize, layout)) return false;
      bool rleFits = (layout->compression == kRle8 && layout->bitsPerPixel == 8) ||
                     (layout->compression == kRle4 && layout->bitsPerPixel == 4);
      // Top-down run-length images are refused, as DecodeRle starts at the bottom row.
      return layout->compression == kRgb || (rleFits && !layout->topDown);
    }
    case 16:
    case 32:
      // Without masks in the file, 16-bit pixels are read as 5-5-5 and 32-bit ones as 8-8-8,
      // through the same Channel code as bit fields.
      if (layout->compression == kRgb) {
        bool wide = layout->bitsPerPixel == 32;
        layout->masks[0] = wide ? 0xFF0000u : 0x7C00u;
        layout->masks[1] = wide ? 0xFF00u : 0x3E0u;
        layout->masks[2] = wide ? 0xFFu : 0x1Fu;
        return true;
      }
      return (layout->compression == kBitFields || layout->compression == kAlphaBitFields) &&
             (layout->masks[0] | layout->masks[1] | layout->masks[2]) != 0;
    case 24:
      return layout->compression == kRgb;
    default:
      return false;
  }
}

// Palette indices of an RLE image, as rows of `pitch` bytes, top row first
// (pitch: the width rounded up to 4). The codes run from the bottom row up;
// a run past a row's end goes on into the padding and the row above, and
// anything outside the image is dropped. Pixels the codes skip keep index 0.
bool DecodeRle(const Bytes& bytes, const Layout& layout, size_t pitch, std::vector<uint8_t>* indices) {
  const int64_t total = static_cast<int64_t>(pitch) * layout.height;
  indices->assign(static_cast<size_t>(total), 0);
  const bool four = layout.compression == kRle4;
  // row is the byte index where the current row starts. With pitch 8 and 3 rows the total is 24,
  // and row goes 16, 8, 0, then negative above the top, where put drops the pixels.
  int64_t row = total - static_cast<int64_t>(pitch), offset = 0;
  size_t at = layout.pixelOffset;
  auto put = [&](uint8_t index) {
    // offset advances even for a dropped pixel, so later codes keep their place.
    int64_t spot = row + offset++;
    if (spot >= 0 && spot < total) (*indices)[static_cast<size_t>(spot)] = index;
  };
  for (;;) {
    // Data that ends before the end code fails the decode. Each pass consumes at least two bytes,
    // so the loop also ends on malformed input.
    if (!bytes.Has(at, 2)) return false;
    uint8_t count = bytes.U8(at), value = bytes.U8(at + 1);
    at += 2;
    if (count > 0) {
      // RLE4 alternates the two halves of the value, high first: count 3 with 0x12 puts 1, 2, 1.
      for (int i = 0; i < count; ++i) put(four ? static_cast<uint8_t>(i % 2 == 0 ? value >> 4 : value & 0xF) : value);
    } else if (value == 0) {
      offset = 0;
      row -= static_cast<int64_t>(pitch);
    } else if (value == 1) {
      return true;
    } else if (value == 2) {
      if (!bytes.Has(at, 2)) return false;
      // A delta moves right and up from the current spot; unlike an end of line, it does not
      // return to column 0.
      offset += bytes.U8(at);
      row -= static_cast<int64_t>(bytes.U8(at + 1)) * static_cast<int64_t>(pitch);
      at += 2;
    } else {
      // Absolute data, padded to a whole number of 16-bit words.
      size_t dataBytes = four ? (value + 1u) / 2 : value;
      if (!bytes.Has(at, dataBytes)) return false;
      for (int i = 0; i < value; ++i) {
        uint8_t packed = bytes.U8(at + static_cast<size_t>(four ? i / 2 : i));
        put(four ? static_cast<uint8_t>(i % 2 == 0 ? packed >> 4 : packed & 0xF) : packed);
      }
      // Five 4-bit pixels take 3 bytes, and at moves on by 4. The padding byte is not checked
      // here; if it lies past the end, the next Has fails.
      at += (dataBytes + 1) & ~size_t{1};
    }
  }
}

// An index beyond the palette clears `fits` and yields 0. The callers finish their loops and then
// return false, so one bad index refuses the image.
uint32_t PaletteColour(const Layout& layout, uint32_t index, bool* fits) {
  if (index >= layout.palette.size()) {
    *fits = false;
    return 0;
  }
  return layout.palette[index];
}

bool DecodeRows(const Bytes& bytes, const Layout& layout, BmpImage* image) {
  const size_t width = static_cast<size_t>(layout.width), height = static_cast<size_t>(layout.height);
  // Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 * 4 =
  // 16 bytes.
  const size_t stride = (width * layout.bitsPerPixel + 31) / 32 * 4;
  // This one check covers the rows read below, whose loops index the source without further tests.
  if (!bytes.Has(layout.pixelOffset, stride * height)) return false;
  const Channel red(layout.masks[0]), green(layout.masks[1]), blue(layout.masks[2]);
  bool fits = true;
  for (size_t row = 0; row < height; ++row) {
    const uint8_t* source = bytes.At(layout.pixelOffset + row * stride);
    // Bottom-up files are flipped while copying: in a picture of 3 rows, file row 0 lands in row
    // 2.
    uint32_t* target = image->pixels.data() + (layout.topDown ? row : height - 1 - row) * width;
    for (size_t x = 0; x < width; ++x) {
      switch (layout.bitsPerPixel) {
        case 1:
          // The leftmost pixel is the highest bit of its byte.
          target[x] = PaletteColour(layout, source[x / 8] >> (7 - x % 8) & 1, &fits);
          break;
        case 4:
          target[x] = PaletteColour(layout, x % 2 == 0 ? source[x / 2] >> 4 : source[x / 2] & 0xF, &fits);
          break;
        case 8:
          target[x] = PaletteColour(layout, source[x], &fits);
          break;
        case 24:
          target[x] = 0xFF000000u | static_cast<uint32_t>(source[3 * x + 2]) << 16 |
                      static_cast<uint32_t>(source[3 * x + 1]) << 8 | source[3 * x];
          break;
        // Only 16 and 32 bits arrive here, as ReadLayout refuses other depths.
        default: {
          uint32_t pixel =
              layout.bitsPerPixel == 16
                  ? static_cast<uint32_t>(source[2 * x] | source[2 * x + 1] << 8)
                  : static_cast<uint32_t>(source[4 * x] | source[4 * x + 1] << 8 | source[4 * x + 2] << 16) |
                        static_cast<uint32_t>(source[4 * x + 3]) << 24;
          target[x] = 0xFF000000u | red.Of(pixel) << 16 | green.Of(pixel) << 8 | blue.Of(pixel);
          break;
        }
      }
    }
  }
  return fits;
}

}  // namespace

bool DecodeBmp(const uint8_t* data, size_t size, int maxSide, BmpImage* image) {
  Bytes bytes(data, size);
  Layout layout;
  if (!ReadLayout(bytes, maxSide, &layout) || layout.pixelOffset >= size) return false;
  image->width = static_cast<int>(layout.width);
  image->height = static_cast<int>(layout.height);
  // The image is sized before its pixels are decoded, so a later failure leaves it partly filled.
  image->pixels.assign(static_cast<size_t>(layout.width) * static_cast<size_t>(layout.height), 0);
  if (layout.compression != kRle8 && layout.compression != kRle4) return DecodeRows(bytes, layout, image);
  const size_t width = static_cast<size_t>(layout.width), height = static_cast<size_t>(layout.height);
  // Must be the same pitch DecodeRle lays its rows out with: width 5 gives 8. The loop below skips
  // the padding columns.
  const size_t pitch = (width + 3) & ~size_t{3};
  std::vector<uint8_t> indices;
  if (!DecodeRle(bytes, layout, pitch, &indices)) return false;
  bool fits = true;
  for (size_t row = 0; row < height; ++row) {
    for (size_t x = 0; x < width; ++x) {
      // No flip is needed, since DecodeRle already stores the top row first.
      image->pixels[row * width + x] = PaletteColour(layout, indices[row * pitch + x], &fits);
    }
  }
  return fits;
}

bool ReadBmpFile(const char* name, int maxSide, BmpImage* image) {
  int descriptor = datafolder::OpenDataFile(name);
  if (descriptor < 0) return false;
  struct stat status;
  // The largest file of maxSide x maxSide 32-bit pixels with its headers.
  const off_t largest = static_cast<off_t>(maxSide) * maxSide * 4 + 4096;
  std::vector<uint8_t> bytes;
  // The size is checked before allocating, so an oversized file costs no memory; bytes stays empty
  // and the result is false.
  if (fstat(descriptor, &status) == 0 && status.st_size > 0 && status.st_size <= largest) {
    bytes.resize(static_cast<size_t>(status.st_size));
    size_t got = 0;
    // read may return less than asked for, so it is repeated until the buffer is full, the file
    // ends or an error occurs.
    while (got < bytes.size()) {
      ssize_t read_now = read(descriptor, bytes.data() + got, bytes.size() - got);
      if (read_now <= 0) break;
      got += static_cast<size_t>(read_now);
    }
    // Cut to what was read, so that the decoder never takes unfilled bytes for file data.
    bytes.resize(got);
  }
  close(descriptor);
  return !bytes.empty() && DecodeBmp(bytes.data(), bytes.size(), maxSide, image);
}
