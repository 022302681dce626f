// Jobs worked on by a few threads at once and taken back in the order they
// came in: the pictures' encoding and hashing, which take longer than a
// frame each but not when several frames' are worked on together. One
// thread at a time starts and takes back jobs (whichever runs the frame's
// presenting work); the workers run `work` on each job, outside the lock.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/headless/usable_processors.h"

namespace headless {

template <class Job>
class OrderedWorkers {
 public:
  explicit OrderedWorkers(std::function<void(Job&)> work) : work_(std::move(work)) {}

  // The workers finish the jobs that are waiting, then end.
  ~OrderedWorkers() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    toWork_.notify_all();
    for (std::thread& worker : workers_) worker.join();
  }

  OrderedWorkers(const OrderedWorkers&) = delete;
  OrderedWorkers& operator=(const OrderedWorkers&) = delete;

  void Start(std::unique_ptr<Job> job) {
    StartWorkers();
    auto entry = std::make_unique<Entry>();
    entry->job = std::move(job);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      waiting_.push_back(entry.get());
      inOrder_.push_back(std::move(entry));
    }
    toWork_.notify_one();
  }

  // Whether more jobs are started and not taken back than the workers keep
  // busy: the caller then waits for the oldest, so that they stay bounded.
  bool Crowded() const { return inOrder_.size() > 2 * workers_.size(); }

  bool Empty() const { return inOrder_.empty(); }

  // The oldest job once it is worked on (waiting for that when `wait`), or
  // null: none is started, or the oldest is not done and `wait` is false.
  Job* DoneOldest(bool wait) {
    if (inOrder_.empty()) return nullptr;
    Entry& oldest = *inOrder_.front();
    std::unique_lock<std::mutex> lock(mutex_);
    if (wait) done_.wait(lock, [&oldest] { return oldest.done; });
    return oldest.done ? oldest.job.get() : nullptr;
  }

  // Takes back the oldest job, which DoneOldest has given.
  std::unique_ptr<Job> TakeOldest() {
    std::unique_ptr<Job> job = std::move(inOrder_.front()->job);
    inOrder_.pop_front();
    return job;
  }

 private:
  struct Entry {
    std::unique_ptr<Job> job;
    bool done = false;  // under the mutex
  };

  void StartWorkers() {
    if (!workers_.empty()) return;
    int count = std::clamp(UsableProcessors(), 1, 8);
    for (int k = 0; k < count; ++k) workers_.emplace_back([this] { Work(); });
  }

  void Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      toWork_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
      if (waiting_.empty()) return;
      Entry* entry = waiting_.front();
      waiting_.pop_front();
      lock.unlock();
      work_(*entry->job);
      lock.lock();
      entry->done = true;
      done_.notify_all();
    }
  }

  std::function<void(Job&)> work_;
  std::deque<std::unique_ptr<Entry>> inOrder_;  // started, not taken back; the starting thread's
  std::mutex mutex_;
  std::condition_variable toWork_;
  std::condition_variable done_;
  std::deque<Entry*> waiting_;  // not yet taken by a worker
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace headless
