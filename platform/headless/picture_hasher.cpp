#include "platform/headless/picture_hasher.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/headless/picture_hash.h"

namespace headless {
namespace {

// One picture on its way to its hash.
struct Job {
  int32_t frame = 0;
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // the picture's rows, one after another
  uint64_t hash = 0;
  bool hashed = false;
};

// Pictures come from whichever thread runs the frame's work, in frame order,
// one at a time; what they share is under one mutex.
class PictureHasher {
 public:
  ~PictureHasher() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    toHash_.notify_all();
    for (std::thread& worker : workers_) worker.join();
  }

  void Hash(int32_t frame, const Surface& picture) {
    std::unique_ptr<Job> job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      StartWorkers();
      // Pictures in flight are bounded: past the bound, wait for the oldest.
      hashed_.wait(lock, [this] { return inOrder_.size() <= 2 * workers_.size() || inOrder_.front()->hashed; });
      CollectHashed();
      if (!spare_.empty()) {
        job = std::move(spare_.back());
        spare_.pop_back();
      }
    }
    if (!job) job = std::make_unique<Job>();
    job->frame = frame;
    job->width = picture.width;
    job->height = picture.height;
    job->hashed = false;
    job->pixels.resize(static_cast<size_t>(picture.width) * picture.height);
    for (int y = 0; y < picture.height; ++y) {
      const uint32_t* row = picture.pixels + static_cast<ptrdiff_t>(y) * picture.pitch;
      std::copy(row, row + picture.width, job->pixels.begin() + static_cast<ptrdiff_t>(y) * picture.width);
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      waiting_.push_back(job.get());
      inOrder_.push_back(std::move(job));
    }
    toHash_.notify_one();
  }

  void Finish() {
    std::unique_lock<std::mutex> lock(mutex_);
    hashed_.wait(lock, [this] {
      return std::all_of(inOrder_.begin(), inOrder_.end(), [](const std::unique_ptr<Job>& job) { return job->hashed; });
    });
    CollectHashed();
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
      toHash_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
      if (waiting_.empty()) return;
      Job* job = waiting_.front();
      waiting_.pop_front();
      lock.unlock();
      uint64_t hash = PictureHash(Surface{job->pixels.data(), job->width, job->height, job->width, false});
      lock.lock();
      job->hash = hash;
      job->hashed = true;
      hashed_.notify_all();
    }
  }

  // Moves the hashes of the oldest pictures that are hashed into the record.
  void CollectHashed() {
    while (!inOrder_.empty() && inOrder_.front()->hashed) {
      pictureHashes.push_back(PictureRecord{inOrder_.front()->frame, inOrder_.front()->hash});
      spare_.push_back(std::move(inOrder_.front()));
      inOrder_.pop_front();
    }
  }

  std::mutex mutex_;
  std::condition_variable toHash_;
  std::condition_variable hashed_;
  std::deque<std::unique_ptr<Job>> inOrder_;  // started, their hashes not yet in the record
  std::deque<Job*> waiting_;                  // not yet taken by a worker
  std::vector<std::unique_ptr<Job>> spare_;   // done, their buffers kept for the next pictures
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

// Made on first use, after the record it reports to, so that it goes first.
PictureHasher& Hasher() {
  static PictureHasher hasher;
  return hasher;
}

}  // namespace

void HashPicture(int32_t frame, const Surface& picture) { Hasher().Hash(frame, picture); }

void FinishPictureHashes() { Hasher().Finish(); }

}  // namespace headless
