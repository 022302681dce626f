// Where the drawing threads' bands of rows meet, moved from frame to frame so
// that each band takes about the same time: the picture's rows do not cost
// the same (the text lies near the top, most sprites near the ground), and
// equal bands left one thread drawing half as long again as the other.
// Any split gives the same pixels: each row depends on the draws alone.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace frame_drawing {

// Edges as fractions of a target's height, kSplitWhole the whole: band b of
// a split covers [edges[b], edges[b + 1]), from edges[0] = 0 to the last, kSplitWhole.
constexpr int kSplitWhole = 1 << 16;
// No band is made narrower than this, so that its cost per row stays measured.
constexpr int kNarrowestBand = kSplitWhole / 32;
// Edges that would move less than this stay: a frame with new edges waits
// for every band, so small moves cost more than they gain.
constexpr int kSmallestMove = kSplitWhole / 128;

inline std::vector<int> EvenSplit(int bands) {
  std::vector<int> edges(static_cast<size_t>(bands) + 1);
  for (int band = 0; band <= bands; ++band) {
    edges[static_cast<size_t>(band)] = static_cast<int>(int64_t{kSplitWhole} * band / bands);
  }
  return edges;
}

// The first row of band `band` of `edges` on a target `height` rows high.
inline int BandStart(const std::vector<int>& edges, int height, int band) {
  return static_cast<int>(int64_t{height} * edges[static_cast<size_t>(band)] / kSplitWhole);
}

// The split halfway from `edges` to the one that would give every band the
// same cost, taking each band's cost per row (`costPerWidth[b]`, the time it
// took over its width) as even across its rows. Costs of nothing, and moves
// under kSmallestMove, leave the split as it is.
inline std::vector<int> BalancedSplit(const std::vector<int>& edges, const std::vector<double>& costPerWidth) {
  const size_t bands = edges.size() - 1;
  double total = 0;
  for (size_t band = 0; band < bands; ++band) total += costPerWidth[band] * (edges[band + 1] - edges[band]);
  if (!(total > 0)) return edges;
  std::vector<int> balanced(edges);
  double before = 0;  // the cost of the bands left of `band`
  size_t band = 0;
  for (size_t edge = 1; edge < bands; ++edge) {
    double wanted = total * static_cast<double>(edge) / static_cast<double>(bands);
    double width = edges[band + 1] - edges[band];
    while (band + 1 < bands && before + costPerWidth[band] * width < wanted) {
      before += costPerWidth[band] * width;
      ++band;
      width = edges[band + 1] - edges[band];
    }
    double inside = costPerWidth[band] > 0 ? (wanted - before) / costPerWidth[band] : 0;
    double target = edges[band] + std::min(inside, width);
    balanced[edge] = static_cast<int>((edges[edge] + target) / 2);
  }
  // Every band at least kNarrowestBand wide, the edges in order.
  int moved = 0;
  for (size_t edge = 1; edge < bands; ++edge) {
    int low = balanced[edge - 1] + kNarrowestBand;
    int high = kSplitWhole - kNarrowestBand * static_cast<int>(bands - edge);
    balanced[edge] = std::max(low, std::min(balanced[edge], high));
    moved = std::max(moved, std::abs(balanced[edge] - edges[edge]));
  }
  return moved < kSmallestMove ? edges : balanced;
}

}  // namespace frame_drawing
