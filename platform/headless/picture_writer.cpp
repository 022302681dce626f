#include "platform/headless/picture_writer.h"

#include <libdeflate.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/headless/ordered_workers.h"
#include "platform/headless/picture_hasher.h"

namespace headless {
namespace {

// One frame's picture on its way to its file.
struct Picture {
  std::string path;
  std::FILE* file = nullptr;
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // the back buffer's rows, 0xAARRGGBB
  std::vector<uint8_t> png;      // the encoded file
  std::string failure;           // why it could not be encoded
};

// Appends `value` as the four big-endian bytes PNG writes its numbers in.
void PutNumber(std::vector<uint8_t>& bytes, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(value >> shift));
}

// Appends a chunk: its length, its type, `data`, and the CRC of type and data.
void PutChunk(std::vector<uint8_t>& bytes, const char (&type)[5], const uint8_t* data, size_t size) {
  PutNumber(bytes, static_cast<uint32_t>(size));
  size_t typeAt = bytes.size();
  bytes.insert(bytes.end(), type, type + 4);
  bytes.insert(bytes.end(), data, data + size);
  PutNumber(bytes, libdeflate_crc32(0, bytes.data() + typeAt, size + 4));
}

struct CompressorDeleter {
  void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};

// A worker's compressor and buffers, kept from picture to picture: buffers of
// a picture's size allocated anew are fresh pages the kernel must fault in.
struct Encoder {
  std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor{libdeflate_alloc_compressor(1)};
  std::vector<uint8_t> rows;      // the rows as PNG filters them, each after its filter byte
  std::vector<uint8_t> deflated;  // the rows' zlib stream
};

// The picture's colours as a PNG file: 8-bit RGB, the sRGB chunk (as libpng's
// simplified writer marks them), rows without filters, deflated by
// libdeflate at its fastest level, which is quicker than zlib's fastest and
// smaller for these flat pictures. libpng can only deflate through zlib, so
// the few chunks are written here.
void Encode(Picture& picture, Encoder& encoder) {
  auto width = static_cast<size_t>(picture.width);
  auto height = static_cast<size_t>(picture.height);
  std::vector<uint8_t>& rows = encoder.rows;
  rows.resize((width * 3 + 1) * height);
  uint8_t* out = rows.data();
  const uint32_t* pixel = picture.pixels.data();
  for (size_t y = 0; y < height; ++y) {
    *out++ = 0;  // the row's filter: none
    for (size_t x = 0; x < width; ++x, ++pixel) {
      *out++ = static_cast<uint8_t>(*pixel >> 16);
      *out++ = static_cast<uint8_t>(*pixel >> 8);
      *out++ = static_cast<uint8_t>(*pixel);
    }
  }
  std::vector<uint8_t>& deflated = encoder.deflated;
  deflated.resize(libdeflate_zlib_compress_bound(encoder.compressor.get(), rows.size()));
  size_t deflatedSize =
      libdeflate_zlib_compress(encoder.compressor.get(), rows.data(), rows.size(), deflated.data(), deflated.size());
  if (deflatedSize == 0) {
    picture.failure = "cannot deflate the picture";
    return;
  }
  static constexpr uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<uint8_t>& png = picture.png;
  png.assign(std::begin(kSignature), std::end(kSignature));
  png.reserve(deflatedSize + 64);
  std::vector<uint8_t> header;
  PutNumber(header, static_cast<uint32_t>(width));
  PutNumber(header, static_cast<uint32_t>(height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, filters by row, not interlaced
  PutChunk(png, "IHDR", header.data(), header.size());
  const uint8_t perceptual = 0;
  PutChunk(png, "sRGB", &perceptual, 1);
  PutChunk(png, "IDAT", deflated.data(), deflatedSize);
  PutChunk(png, "IEND", nullptr, 0);
}

// Writes a picture's bytes and closes its file; the reason when it fails
// (the file is then removed), empty when it is written.
std::string WriteFile(Picture& picture) {
  std::string failure = picture.failure;
  if (failure.empty()) {
    size_t written = std::fwrite(picture.png.data(), 1, picture.png.size(), picture.file);
    if (written != picture.png.size() || std::fflush(picture.file) != 0 || std::ferror(picture.file)) {
      failure = std::strerror(errno);
    }
  }
  if (std::fclose(picture.file) != 0 && failure.empty()) failure = std::strerror(errno);
  picture.file = nullptr;
  if (!failure.empty()) std::remove(picture.path.c_str());
  return failure;
}

// The worker's encoding of one picture, with the worker's own encoder.
void EncodeOnWorker(Picture& picture) {
  thread_local Encoder encoder;
  if (encoder.compressor) {
    Encode(picture, encoder);
  } else {
    picture.failure = "out of memory";
  }
}

class PictureWriter {
 public:
  ~PictureWriter() { Finish(); }

  void Write(const std::string& path, const Surface& backBuffer) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
      int error = errno;
      // The pictures before it are written first, as they came first.
      Finish();
      Fail(path, std::strerror(error));
      return;
    }
    auto picture = std::make_unique<Picture>();
    picture->path = path;
    picture->file = file;
    picture->width = backBuffer.width;
    picture->height = backBuffer.height;
    if (!sparePixels_.empty()) {
      picture->pixels = std::move(sparePixels_.back());
      sparePixels_.pop_back();
    }
    picture->pixels.resize(static_cast<size_t>(backBuffer.width) * backBuffer.height);
    for (int y = 0; y < backBuffer.height; ++y) {
      const uint32_t* row = backBuffer.pixels + static_cast<ptrdiff_t>(y) * backBuffer.pitch;
      std::copy(row, row + backBuffer.width, picture->pixels.begin() + static_cast<ptrdiff_t>(y) * backBuffer.width);
    }
    workers_.Start(std::move(picture));
    // Pictures in flight are bounded: past the bound, wait for the oldest.
    WriteReady(workers_.Crowded());
  }

  void Finish() {
    while (!workers_.Empty()) WriteReady(true);
  }

 private:
  // Writes the oldest pictures that are encoded, in order; with `waitForFirst`
  // the oldest one at least, waiting for it.
  void WriteReady(bool waitForFirst) {
    while (workers_.DoneOldest(waitForFirst)) {
      waitForFirst = false;
      std::unique_ptr<Picture> oldest = workers_.TakeOldest();
      std::string failure = WriteFile(*oldest);
      sparePixels_.push_back(std::move(oldest->pixels));
      if (!failure.empty()) Fail(oldest->path, failure);
    }
  }

  // Reports the first picture that cannot be written; the pictures after it
  // are dropped, their files removed.
  void Fail(const std::string& path, const std::string& reason) {
    if (pictureWriteError.empty()) pictureWriteError = "cannot write " + path + ": " + reason;
    while (workers_.DoneOldest(true)) {
      std::unique_ptr<Picture> dropped = workers_.TakeOldest();
      std::fclose(dropped->file);
      std::remove(dropped->path.c_str());
    }
  }

  OrderedWorkers<Picture> workers_{EncodeOnWorker};
  // Written pictures' pixel buffers, for the next pictures (fresh ones are
  // pages the kernel must fault in).
  std::vector<std::vector<uint32_t>> sparePixels_;
};

// Made on first use, so that it goes before the headless record it reports to.
PictureWriter& Writer() {
  static PictureWriter writer;
  return writer;
}

}  // namespace

void WritePicture(const std::string& path, const Surface& backBuffer) { Writer().Write(path, backBuffer); }

void FinishPictures() {
  frame_drawing::WaitForDrawing();
  FinishPictureHashes();
  Writer().Finish();
}

}  // namespace headless
