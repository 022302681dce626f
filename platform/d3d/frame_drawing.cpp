#include "platform/d3d/frame_drawing.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/d3d/band_split.h"
#include "platform/raster/surface_blend.h"

namespace frame_drawing {
namespace {

enum class Kind { Fill, Quad, Mask };

// One recorded draw: `colour` is the fill's value, the quad's tint or the
// mask's colour; a mask lies at (x, y), `width` x `height` of the frame's
// mask bytes from `maskAt`, its rows `width` apart.
struct Draw {
  Kind kind;
  Surface target;
  uint32_t colour;
  raster::Texture texture;
  raster::Quad quad;
  int x, y, width, height;
  size_t maskAt;
};

// A frame's draws, the split of its rows into bands and the work after
// them. Kept from frame to frame, so that once the first frames have run
// recording allocates nothing.
struct Frame {
  std::vector<Draw> draws;
  std::vector<uint8_t> masks;
  std::vector<int> edges;
  // The edges differ from the frame before's: no band may draw the frame
  // before every band has drawn the frames before it, or two bands would
  // draw the same rows at once.
  bool resplit = false;
  Surface workTarget{};
  std::function<void(const Surface&)> work;

  bool Empty() const { return draws.empty() && !work; }
  void Clear() {
    draws.clear();
    masks.clear();
    work = nullptr;
  }
};

// The draw clipped to the rows [first, end) of its target.
void DrawRows(const Frame& frame, const Draw& draw, int first, int end) {
  const Surface& target = draw.target;
  switch (draw.kind) {
    case Kind::Fill:
      // The back buffer's rows follow one another: the band is one run.
      if (first < end) {
        raster::FillPixels(target.pixels + static_cast<ptrdiff_t>(first) * target.pitch,
                           static_cast<size_t>(end - first) * static_cast<size_t>(target.pitch), draw.colour);
      }
      return;
    case Kind::Quad:
      raster::DrawQuadRows(target, first, end, draw.texture, draw.quad, draw.colour);
      return;
    case Kind::Mask: {
      int top = std::max(draw.y, first), bottom = std::min(draw.y + draw.height, end);
      if (top >= bottom) return;
      const uint8_t* mask = frame.masks.data() + draw.maskAt + static_cast<size_t>(top - draw.y) * draw.width;
      BlendCoverageMask(target, draw.x, top, mask, draw.width, draw.width, bottom - top, draw.colour);
      return;
    }
  }
}

// Frames handed over and not yet drawn, at most; the game waits for half of
// them to be drawn when that many are, and a thread waiting for frames is
// woken when a few have come, so that the threads sleep and wake once every
// few frames rather than at every frame.
constexpr uint64_t kFramesAhead = 16;
constexpr uint64_t kWakeAfter = 8;
// The bands are balanced again after this many frames, by the time each
// took for its rows.
constexpr uint64_t kBalanceEvery = 32;

// The drawing threads and the frames they draw. Each thread draws its band
// of every frame in order at its own pace: a band's rows depend on the draws
// alone, so the bands need not wait for one another, except that a frame
// with work after it is drawn by every band, and its work run, before any
// band draws the next, and that a frame with new edges waits for every band
// to have drawn the frames before it. `recording` is the game's thread's, frame n of
// `ahead` the drawing threads' from its hand-over until it is complete.
class Drawing {
 public:
  ~Drawing() {
    // At the program's exit the frames handed over are finished; draws not
    // yet handed over are not drawn: nothing shows them any more.
    Stop();
  }

  int threadCount() const { return threadCount_; }

  void UseThreads(int threads) {
    threads = std::max(threads, 0);
    if (threads == threadCount_) return;
    Wait();
    Stop();
    threadCount_ = threads;
    drawnBy_.assign(static_cast<size_t>(threads), handedOver_);
    split_ = EvenSplit(std::max(threads, 1));
    spentNanoseconds_.assign(static_cast<size_t>(threads), 0);
    spentWidth_.assign(static_cast<size_t>(threads), 0);
    try {
      for (int band = 0; band < threads; ++band) threads_.emplace_back([this, band] { Work(band); });
    } catch (const std::system_error&) {
      // Without the threads (the system has none to give) frames are drawn at once.
      Stop();
    }
  }

  Frame& recording() { return recording_; }

  void HandOver() {
    if (recording_.Empty()) return;
    bool wake;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (handedOver_ - complete_ >= kFramesAhead) WaitUntilComplete(lock, handedOver_ - kFramesAhead / 2);
      recording_.resplit = handedOver_ % kBalanceEvery == 0 && Balance();
      recording_.edges = split_;
      uint64_t slot = handedOver_ % kFramesAhead;
      std::swap(recording_, ahead_[slot]);
      bandsLeft_[slot] = threadCount_;
      ++handedOver_;
      wake = idle_ > 0 && handedOver_ - complete_ >= kWakeAfter;
    }
    if (wake) handed_.notify_all();
    recording_.Clear();
  }

  void Wait() {
    HandOver();
    std::unique_lock<std::mutex> lock(mutex_);
    if (complete_ == handedOver_) return;
    handed_.notify_all();
    WaitUntilComplete(lock, handedOver_);
  }

 private:
  void WaitUntilComplete(std::unique_lock<std::mutex>& lock, uint64_t frames) {
    wanted_ = frames;
    drawn_.wait(lock, [this, frames] { return complete_ >= frames; });
    wanted_ = 0;
  }

  void Stop() {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (complete_ < handedOver_) {
        handed_.notify_all();
        WaitUntilComplete(lock, handedOver_);
      }
      stopping_ = true;
    }
    handed_.notify_all();
    for (std::thread& thread : threads_) thread.join();
    threads_.clear();
    stopping_ = false;
    threadCount_ = 0;
  }

  // The split from the time each band took for its width since the last
  // balance; left as it is until every band has drawn something. True when
  // the edges moved.
  bool Balance() {
    if (spentWidth_.empty()) return false;
    std::vector<double> costPerWidth(spentWidth_.size());
    for (size_t band = 0; band < spentWidth_.size(); ++band) {
      if (spentWidth_[band] == 0) return false;
      costPerWidth[band] = static_cast<double>(spentNanoseconds_[band]) / static_cast<double>(spentWidth_[band]);
    }
    std::vector<int> balanced = BalancedSplit(split_, costPerWidth);
    std::fill(spentNanoseconds_.begin(), spentNanoseconds_.end(), 0);
    std::fill(spentWidth_.begin(), spentWidth_.end(), 0);
    if (balanced == split_) return false;
    split_ = std::move(balanced);
    return true;
  }

  // Whether frame `number` waits for every frame before it to be complete.
  bool WaitsForThoseBefore(uint64_t number) const {
    return ahead_[number % kFramesAhead].resplit || ahead_[(number - 1) % kFramesAhead].work;
  }

  // Whether band's next frame may be drawn: it has been handed over, and
  // the frames before it are complete if it must wait for them.
  bool NextReady(int band) const {
    uint64_t next = drawnBy_[static_cast<size_t>(band)];
    if (next >= handedOver_) return false;
    return next == 0 || complete_ >= next || !WaitsForThoseBefore(next);
  }

  // The thread of band `band`.
  void Work(int band) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      if (!NextReady(band)) {
        ++idle_;
        handed_.wait(lock, [this, band] { return stopping_ || NextReady(band); });
        --idle_;
        if (stopping_) return;
      }
      uint64_t number = drawnBy_[static_cast<size_t>(band)];
      uint64_t slot = number % kFramesAhead;
      const Frame& frame = ahead_[slot];
      lock.unlock();
      auto start = std::chrono::steady_clock::now();
      for (const Draw& draw : frame.draws) {
        int height = draw.target.height;
        DrawRows(frame, draw, BandStart(frame.edges, height, band), BandStart(frame.edges, height, band + 1));
      }
      auto spent = std::chrono::steady_clock::now() - start;
      lock.lock();
      spentNanoseconds_[static_cast<size_t>(band)] +=
          std::chrono::duration_cast<std::chrono::nanoseconds>(spent).count();
      spentWidth_[static_cast<size_t>(band)] +=
          frame.edges[static_cast<size_t>(band) + 1] - frame.edges[static_cast<size_t>(band)];
      drawnBy_[static_cast<size_t>(band)] = number + 1;
      if (--bandsLeft_[slot] > 0) continue;
      if (frame.work) {
        lock.unlock();
        frame.work(frame.workTarget);
        lock.lock();
      }
      complete_ = number + 1;
      if (wanted_ != 0 && complete_ >= wanted_) drawn_.notify_one();
      // The bands waiting for this frame to be complete may go on.
      if (idle_ > 0 && complete_ < handedOver_ && WaitsForThoseBefore(complete_)) handed_.notify_all();
    }
  }

  int threadCount_ = 0;  // the game's thread's
  Frame recording_;
  std::array<Frame, kFramesAhead> ahead_;  // frame n in ahead_[n % kFramesAhead]
  std::array<int, kFramesAhead> bandsLeft_{};
  std::mutex mutex_;
  std::condition_variable handed_;  // frames handed over, a frame's work done, or the threads stopping
  std::condition_variable drawn_;   // complete_ reached wanted_
  uint64_t handedOver_ = 0;         // frames handed over so far
  uint64_t complete_ = 0;           // frames drawn by every band, their work run
  uint64_t wanted_ = 0;             // what the game's thread waits for complete_ to reach (0: nothing)
  std::vector<uint64_t> drawnBy_;   // frames each band has drawn
  std::vector<int> split_;          // the bands of the frames handed over next
  std::vector<int64_t> spentNanoseconds_, spentWidth_;  // each band's since the last balance
  int idle_ = 0;                                        // threads waiting for a frame
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

// Made on first use, after the records a frame's work reports to, so that
// it goes first at the program's exit.
Drawing& TheDrawing() {
  static Drawing drawing;
  return drawing;
}

Draw& Record(Kind kind, const Surface& target, uint32_t colour) {
  Draw& draw = TheDrawing().recording().draws.emplace_back();
  draw.kind = kind;
  draw.target = target;
  draw.colour = colour;
  return draw;
}

}  // namespace

void UseThreads(int threads) { TheDrawing().UseThreads(threads); }

int Threads() { return TheDrawing().threadCount(); }

void Fill(const Surface& target, uint32_t value) {
  if (Threads() == 0) {
    raster::FillPixels(target.pixels, static_cast<size_t>(target.height) * static_cast<size_t>(target.pitch), value);
    return;
  }
  Record(Kind::Fill, target, value);
}

void DrawQuad(const Surface& target, const raster::Texture& texture, const raster::Quad& quad, uint32_t tint) {
  if (Threads() == 0) {
    raster::DrawQuad(target, texture, quad, tint);
    return;
  }
  Draw& draw = Record(Kind::Quad, target, tint);
  draw.texture = texture;
  draw.quad = quad;
}

void BlendMask(const Surface& target, int x, int y, const uint8_t* mask, int pitch, int width, int height,
               uint32_t colour) {
  if (Threads() == 0) {
    BlendCoverageMask(target, x, y, mask, pitch, width, height, colour);
    return;
  }
  if (width <= 0 || height <= 0) return;
  Frame& frame = TheDrawing().recording();
  size_t maskAt = frame.masks.size();
  for (int row = 0; row < height; ++row) {
    const uint8_t* from = mask + static_cast<ptrdiff_t>(row) * pitch;
    frame.masks.insert(frame.masks.end(), from, from + width);
  }
  Draw& draw = Record(Kind::Mask, target, colour);
  draw.x = x;
  draw.y = y;
  draw.width = width;
  draw.height = height;
  draw.maskAt = maskAt;
}

void WhenDrawn(const Surface& target, std::function<void(const Surface&)> work) {
  if (Threads() == 0) {
    work(target);
    return;
  }
  Frame& frame = TheDrawing().recording();
  frame.workTarget = target;
  frame.work = std::move(work);
  HandOver();
}

void HandOver() { TheDrawing().HandOver(); }

void WaitForDrawing() { TheDrawing().Wait(); }

}  // namespace frame_drawing
