#include "platform/headless/picture_hasher.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/headless/ordered_workers.h"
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
};

void HashJob(Job& job) { job.hash = PictureHash(Surface{job.pixels.data(), job.width, job.height, job.width, false}); }

class PictureHasher {
 public:
  void Hash(int32_t frame, const Surface& picture) {
    // Pictures in flight are bounded: past the bound, wait for the oldest.
    CollectHashed(workers_.Crowded());
    std::unique_ptr<Job> job;
    if (!spare_.empty()) {
      job = std::move(spare_.back());
      spare_.pop_back();
    } else {
      job = std::make_unique<Job>();
    }
    job->frame = frame;
    job->width = picture.width;
    job->height = picture.height;
    job->pixels.resize(static_cast<size_t>(picture.width) * picture.height);
    for (int y = 0; y < picture.height; ++y) {
      const uint32_t* row = picture.pixels + static_cast<ptrdiff_t>(y) * picture.pitch;
      std::copy(row, row + picture.width, job->pixels.begin() + static_cast<ptrdiff_t>(y) * picture.width);
    }
    workers_.Start(std::move(job));
  }

  void Finish() {
    while (!workers_.Empty()) CollectHashed(true);
  }

 private:
  // Moves the hashes of the oldest pictures that are hashed into the record;
  // with `waitForFirst` the oldest one's at least, waiting for it.
  void CollectHashed(bool waitForFirst) {
    while (const Job* oldest = workers_.DoneOldest(waitForFirst)) {
      waitForFirst = false;
      pictureHashes.push_back(PictureRecord{oldest->frame, oldest->hash});
      spare_.push_back(workers_.TakeOldest());
    }
  }

  OrderedWorkers<Job> workers_{HashJob};
  std::vector<std::unique_ptr<Job>> spare_;  // done, their buffers kept for the next pictures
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
