#include "platform/d3d/frame_drawing.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/raster/surface_blend.h"

namespace frame_drawing {
namespace {

enum class Kind { Fill, Quad, Mask };

// One recorded draw: `colour` is the fill's value, the quad's tint or the
// mask's colour; a mask lies at (x, y), `width` x `height` of the frame's
// mask bytes from `maskAt`, its rows `width` apart; the fields a kind does
// not use are zero.
struct Draw {
  Kind kind;
  Surface target;
  uint32_t colour;
  raster::Texture texture;
  raster::Quad quad;
  int x, y, width, height;
  size_t maskAt;
};

// A frame's draws and the work after them. Kept from frame to frame, so
// that once the first frames have run recording allocates nothing.
struct Frame {
  std::vector<Draw> draws;
  std::vector<uint8_t> masks;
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

bool SameTarget(const Surface& a, const Surface& b) {
  return a.pixels == b.pixels && a.width == b.width && a.height == b.height && a.pitch == b.pitch &&
         a.rgb565 == b.rgb565;
}

// Whether the frame's pixels depend on its draws alone: its first draw sets
// every pixel of the one target all its draws are on.
bool StartsAfresh(const Frame& frame) {
  if (frame.draws.empty()) return false;
  const Draw& first = frame.draws.front();
  const Surface& target = first.target;
  bool replaces = first.kind == Kind::Fill ||
                  (first.kind == Kind::Quad && target.width == target.pitch &&
                   raster::ReplacesEveryPixel(target.width, target.height, first.texture, first.quad, first.colour));
  if (!replaces) return false;
  return std::all_of(frame.draws.begin(), frame.draws.end(),
                     [&target](const Draw& draw) { return SameTarget(draw.target, target); });
}

// A float counts as the same only when it is the same bits: 0 and -0 may
// round differently on the way to a pixel.
bool SameBits(float a, float b) {
  uint32_t aBits = 0, bBits = 0;
  std::memcpy(&aBits, &a, sizeof a);
  std::memcpy(&bBits, &b, sizeof b);
  return aBits == bBits;
}

bool SameQuad(const raster::Quad& a, const raster::Quad& b) {
  return a.srcLeft == b.srcLeft && a.srcTop == b.srcTop && a.srcWidth == b.srcWidth && a.srcHeight == b.srcHeight &&
         SameBits(a.scaleX, b.scaleX) && SameBits(a.scaleY, b.scaleY) && SameBits(a.centreX, b.centreX) &&
         SameBits(a.centreY, b.centreY) && SameBits(a.angle, b.angle) && SameBits(a.translateX, b.translateX) &&
         SameBits(a.translateY, b.translateY);
}

bool SameDraw(const Draw& a, const Draw& b) {
  return a.kind == b.kind && SameTarget(a.target, b.target) && a.colour == b.colour &&
         a.texture.texels == b.texture.texels && a.texture.width == b.texture.width &&
         a.texture.height == b.texture.height && SameQuad(a.quad, b.quad) && a.x == b.x && a.y == b.y &&
         a.width == b.width && a.height == b.height && a.maskAt == b.maskAt;
}

// Whether two frames record the same draws of the same masks (the draws
// first: a moved sprite tells them apart sooner than the masks' bytes).
bool SameDraws(const Frame& a, const Frame& b) {
  return std::equal(a.draws.begin(), a.draws.end(), b.draws.begin(), b.draws.end(), SameDraw) && a.masks == b.masks;
}

// The rows of band `band` of `bands` on a target `height` rows high.
int BandStart(int height, int band, int bands) { return static_cast<int>(static_cast<int64_t>(height) * band / bands); }

// Frames handed over and not yet drawn, at most; the game waits for half of
// them to be drawn when that many are, and a thread waiting for frames is
// woken when a few have come, so that the threads sleep and wake once every
// few frames rather than at every frame.
constexpr uint64_t kFramesAhead = 16;
constexpr uint64_t kWakeAfter = 8;

// Without drawing threads a frame's draws are drawn on the game's thread
// when its pixels are wanted (WaitForDrawing, the frame's end), except that
// a frame repeating the draws the target's pixels came from (the last
// frame's, when they start afresh) leaves those pixels as they are: drawing
// them again would give the same. A title or an aim at rest is such a frame.
//
// The drawing threads and the frames they draw. Each thread draws its band
// of every frame in order at its own pace: a band's rows depend on the draws
// alone, so the bands need not wait for one another, except that a frame
// with work after it is drawn by every band, and its work run, before any
// band draws the next. `recording` is the game's thread's, frame n of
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
    if (threadCount_ == 0) {
      EndFrameAtOnce();
    } else {
      Wait();
    }
    Stop();
    Forget();
    threadCount_ = threads;
    drawnBy_.assign(static_cast<size_t>(threads), handedOver_);
    try {
      for (int band = 0; band < threads; ++band) threads_.emplace_back([this, band, threads] { Work(band, threads); });
    } catch (const std::system_error&) {
      // Without the threads (the system has none to give) frames are drawn at once.
      Stop();
    }
  }

  Frame& recording() { return recording_; }

  void HandOver() {
    if (threadCount_ == 0) {
      EndFrameAtOnce();
      return;
    }
    if (recording_.Empty()) return;
    ++pictureVersion_;
    bool wake;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (handedOver_ - complete_ >= kFramesAhead) WaitUntilComplete(lock, handedOver_ - kFramesAhead / 2);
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
    if (threadCount_ == 0) {
      DrawAtOnce();
      return;
    }
    HandOver();
    std::unique_lock<std::mutex> lock(mutex_);
    if (complete_ == handedOver_) return;
    handed_.notify_all();
    WaitUntilComplete(lock, handedOver_);
  }

  void Forget() {
    shownValid_ = false;
    ++pictureVersion_;
  }

  uint64_t pictureVersion() const { return pictureVersion_; }

 private:
  // Without threads: the draws recorded since the frame began that are not
  // drawn yet, drawn now.
  void DrawAtOnce() {
    size_t count = recording_.draws.size();
    if (drawnAtOnce_ == count) return;
    if (drawnAtOnce_ == 0 && shownValid_ && SameDraws(recording_, shown_)) {
      drawnAtOnce_ = count;
      return;
    }
    for (size_t at = drawnAtOnce_; at < count; ++at) {
      const Draw& draw = recording_.draws[at];
      DrawRows(recording_, draw, 0, draw.target.height);
    }
    drawnAtOnce_ = count;
    shownValid_ = false;
    ++pictureVersion_;
  }

  // Without threads, at a frame's end: its draws drawn, and kept as the ones
  // the pixels came from if they start afresh. A frame without draws left
  // the pixels as they were.
  void EndFrameAtOnce() {
    DrawAtOnce();
    if (!recording_.draws.empty() && !shownValid_) {
      std::swap(recording_, shown_);
      shownValid_ = StartsAfresh(shown_);
    }
    recording_.Clear();
    drawnAtOnce_ = 0;
  }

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

  // Whether band's next frame may be drawn: it has been handed over, and
  // the frame before it is complete if it has work after it.
  bool NextReady(int band) const {
    uint64_t next = drawnBy_[static_cast<size_t>(band)];
    if (next >= handedOver_) return false;
    return next == 0 || complete_ >= next || !ahead_[(next - 1) % kFramesAhead].work;
  }

  // Thread `band` of `bands`.
  void Work(int band, int bands) {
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
      for (const Draw& draw : frame.draws) {
        int height = draw.target.height;
        DrawRows(frame, draw, BandStart(height, band, bands), BandStart(height, band + 1, bands));
      }
      lock.lock();
      drawnBy_[static_cast<size_t>(band)] = number + 1;
      if (--bandsLeft_[slot] > 0) continue;
      bool hadWork = static_cast<bool>(frame.work);
      if (hadWork) {
        lock.unlock();
        frame.work(frame.workTarget);
        lock.lock();
      }
      complete_ = number + 1;
      if (wanted_ != 0 && complete_ >= wanted_) drawn_.notify_one();
      // The bands waiting for the work to be done may go on.
      if (hadWork && idle_ > 0) handed_.notify_all();
    }
  }

  int threadCount_ = 0;  // the game's thread's
  Frame recording_;
  // Without threads: the draws of recording_ drawn so far, and the draws the
  // target's pixels came from (when shownValid_).
  size_t drawnAtOnce_ = 0;
  Frame shown_;
  bool shownValid_ = false;
  uint64_t pictureVersion_ = 1;            // the game's thread's
  std::array<Frame, kFramesAhead> ahead_;  // frame n in ahead_[n % kFramesAhead]
  std::array<int, kFramesAhead> bandsLeft_{};
  std::mutex mutex_;
  std::condition_variable handed_;  // frames handed over, a frame's work done, or the threads stopping
  std::condition_variable drawn_;   // complete_ reached wanted_
  uint64_t handedOver_ = 0;         // frames handed over so far
  uint64_t complete_ = 0;           // frames drawn by every band, their work run
  uint64_t wanted_ = 0;             // what the game's thread waits for complete_ to reach (0: nothing)
  std::vector<uint64_t> drawnBy_;   // frames each band has drawn
  int idle_ = 0;                    // threads waiting for a frame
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

void Fill(const Surface& target, uint32_t value) { Record(Kind::Fill, target, value); }

void DrawQuad(const Surface& target, const raster::Texture& texture, const raster::Quad& quad, uint32_t tint) {
  Draw& draw = Record(Kind::Quad, target, tint);
  draw.texture = texture;
  draw.quad = quad;
}

void BlendMask(const Surface& target, int x, int y, const uint8_t* mask, int pitch, int width, int height,
               uint32_t colour) {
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
    WaitForDrawing();
    work(target);
    HandOver();
    return;
  }
  Frame& frame = TheDrawing().recording();
  frame.workTarget = target;
  frame.work = std::move(work);
  HandOver();
}

void HandOver() { TheDrawing().HandOver(); }

void WaitForDrawing() { TheDrawing().Wait(); }

uint64_t PictureVersion() { return TheDrawing().pictureVersion(); }

void ForgetDrawn() { TheDrawing().Forget(); }

}  // namespace frame_drawing
