#include "platform/headless/picture_writer.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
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

// The colours of `picture` encoded as png_image_write_to_file would write them.
void Encode(Picture& picture) {
  std::vector<uint8_t> rgb(picture.pixels.size() * 3);
  uint8_t* out = rgb.data();
  for (uint32_t pixel : picture.pixels) {
    *out++ = static_cast<uint8_t>(pixel >> 16);
    *out++ = static_cast<uint8_t>(pixel >> 8);
    *out++ = static_cast<uint8_t>(pixel);
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
  picture.png.resize(size);
  if (png_image_write_to_memory(&image, picture.png.data(), &size, 0, rgb.data(), 0, nullptr)) {
    picture.png.resize(size);
  } else {
    picture.failure = image.message;
    picture.png.clear();
  }
  png_image_free(&image);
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
