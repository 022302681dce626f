#include "platform/headless/picture_writer.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/headless/headless.h"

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
  bool encoded = false;          // under the writer's mutex
};

// Where libpng's writer puts the file's bytes, and what it says on failure.
// Plain data and malloc'ed memory only: libpng leaves through longjmp, past
// any destructor.
struct PngOutput {
  uint8_t* bytes = nullptr;
  size_t capacity = 0;
  size_t size = 0;
  char message[128] = {};
};

void WriteBytes(png_structp png, png_bytep data, size_t length) {
  auto* output = static_cast<PngOutput*>(png_get_io_ptr(png));
  if (length > output->capacity - output->size) {
    size_t capacity = std::max(output->capacity * 2, output->size + length);
    auto* bytes = static_cast<uint8_t*>(std::realloc(output->bytes, capacity));
    if (!bytes) png_error(png, "out of memory");
    output->bytes = bytes;
    output->capacity = capacity;
  }
  std::memcpy(output->bytes + output->size, data, length);
  output->size += length;
}

void FlushBytes(png_structp) {}

[[noreturn]] void Fail(png_structp png, png_const_charp message) {
  auto* output = static_cast<PngOutput*>(png_get_error_ptr(png));
  std::snprintf(output->message, sizeof output->message, "%s", message);
  png_longjmp(png, 1);
}

void Warn(png_structp, png_const_charp) {}

// The picture's colours as a PNG file (8-bit RGB, the sRGB chunk, as libpng's
// simplified writer marks them), deflated at zlib's fastest level without row
// filters: several times quicker than the default level with adaptive
// filters, and smaller for these flat pictures. `row` holds one RGB row.
bool EncodePng(const Picture& picture, uint8_t* row, PngOutput* output) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, output, Fail, Warn);
  if (!png) {
    std::snprintf(output->message, sizeof output->message, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  // NOLINTNEXTLINE(cert-err52-cpp): libpng reports its errors through longjmp.
  if (!info || setjmp(png_jmpbuf(png))) {
    if (!info) std::snprintf(output->message, sizeof output->message, "out of memory");
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, output, WriteBytes, FlushBytes);
  png_set_compression_level(png, 1);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
  png_write_info(png, info);
  const uint32_t* pixel = picture.pixels.data();
  for (int y = 0; y < picture.height; ++y) {
    uint8_t* out = row;
    for (int x = 0; x < picture.width; ++x, ++pixel) {
      *out++ = static_cast<uint8_t>(*pixel >> 16);
      *out++ = static_cast<uint8_t>(*pixel >> 8);
      *out++ = static_cast<uint8_t>(*pixel);
    }
    png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

void Encode(Picture& picture) {
  std::vector<uint8_t> row(static_cast<size_t>(picture.width) * 3);
  PngOutput output;
  if (EncodePng(picture, row.data(), &output)) {
    picture.png.assign(output.bytes, output.bytes + output.size);
  } else {
    picture.failure = output.message;
    picture.png.clear();
  }
  std::free(output.bytes);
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

class PictureWriter {
 public:
  ~PictureWriter() {
    Finish();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    toEncode_.notify_all();
    for (std::thread& worker : workers_) worker.join();
  }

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
    picture->pixels.resize(static_cast<size_t>(backBuffer.width) * backBuffer.height);
    for (int y = 0; y < backBuffer.height; ++y) {
      const uint32_t* row = backBuffer.pixels + static_cast<ptrdiff_t>(y) * backBuffer.pitch;
      std::copy(row, row + backBuffer.width, picture->pixels.begin() + static_cast<ptrdiff_t>(y) * backBuffer.width);
    }
    StartWorkers();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      waiting_.push_back(picture.get());
    }
    toEncode_.notify_one();
    inOrder_.push_back(std::move(picture));
    // Pictures in flight are bounded: past the bound, wait for the oldest.
    WriteReady(inOrder_.size() > 2 * workers_.size());
  }

  void Finish() {
    while (!inOrder_.empty()) WriteReady(true);
  }

 private:
  void StartWorkers() {
    if (!workers_.empty()) return;
    unsigned count = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    for (unsigned k = 0; k < count; ++k) workers_.emplace_back([this] { Work(); });
  }

  void Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      toEncode_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
      if (waiting_.empty()) return;
      Picture* picture = waiting_.front();
      waiting_.pop_front();
      lock.unlock();
      Encode(*picture);
      lock.lock();
      picture->encoded = true;
      encoded_.notify_all();
    }
  }

  // Writes the oldest pictures that are encoded, in order; with `waitForFirst`
  // the oldest one at least, waiting for it.
  void WriteReady(bool waitForFirst) {
    while (!inOrder_.empty()) {
      Picture& oldest = *inOrder_.front();
      {
        std::unique_lock<std::mutex> lock(mutex_);
        if (waitForFirst) encoded_.wait(lock, [&oldest] { return oldest.encoded; });
        if (!oldest.encoded) return;
      }
      waitForFirst = false;
      std::string failure = WriteFile(oldest);
      std::string path = oldest.path;
      inOrder_.pop_front();
      if (!failure.empty()) Fail(path, failure);
    }
  }

  // Reports the first picture that cannot be written; the pictures after it
  // are dropped, their files removed.
  void Fail(const std::string& path, const std::string& reason) {
    if (pictureWriteError.empty()) pictureWriteError = "cannot write " + path + ": " + reason;
    for (std::unique_ptr<Picture>& picture : inOrder_) {
      {
        std::unique_lock<std::mutex> lock(mutex_);
        encoded_.wait(lock, [&picture] { return picture->encoded; });
      }
      std::fclose(picture->file);
      std::remove(picture->path.c_str());
    }
    inOrder_.clear();
  }

  std::deque<std::unique_ptr<Picture>> inOrder_;  // started, not yet written; the presenting thread's
  std::mutex mutex_;
  std::condition_variable toEncode_;
  std::condition_variable encoded_;
  std::deque<Picture*> waiting_;  // not yet taken by a worker
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

// Made on first use, so that it goes before the headless record it reports to.
PictureWriter& Writer() {
  static PictureWriter writer;
  return writer;
}

}  // namespace

void WritePicture(const std::string& path, const Surface& backBuffer) { Writer().Write(path, backBuffer); }

void FinishPictures() { Writer().Finish(); }

}  // namespace headless
