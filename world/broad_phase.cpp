#include "world/broad_phase.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <iterator>

#include "world/collision.h"

namespace broadphase {
namespace {

// The world's x axis in bins of 16 pixels (a brick's box is 14 wide), folded
// onto kBinCount bins: x and x + 32 * kBinCount share a bin, which only
// offers a few more candidates. Each bin holds the slots whose extent
// touches it; an extent over all of them is kept apart, as everywhere.
constexpr double kBinWidth = 16.0;
constexpr int64_t kBinCount = 1024;
constexpr int kWords = kObjectSlotCount / 64;
// Positions beyond this are taken as this: the bin of a point then still
// rises with the point, which is all the index relies on.
constexpr double kFarthest = 1e15;

using Bin = SlotSet;

// Where a slot is indexed: bins first to last (folded), or everywhere.
struct Entry {
  bool indexed;
  bool everywhere;
  int64_t first;
  int64_t last;
};

bool enabled = true;
bool kept = false;
Bin bins[kBinCount];
Bin everywhere;
Entry entries[kObjectSlotCount];
Bin indexed;  // the slots with an entry

// The whole number of bin widths at or below x (rounded down).
int64_t BinOf(double x) {
  double bins = std::clamp(x, -kFarthest, kFarthest) / kBinWidth;
  auto whole = static_cast<int64_t>(bins);
  return static_cast<double>(whole) > bins ? whole - 1 : whole;
}

static_assert((kBinCount & (kBinCount - 1)) == 0, "bins fold by a mask");
int64_t Folded(int64_t bin) { return bin & (kBinCount - 1); }

// The bins of [low, high]; false when the extent is not finite or spans them all.
bool BinRange(float left, float right, int64_t* first, int64_t* last) {
  if (!std::isfinite(left) || !std::isfinite(right)) return false;
  *first = BinOf(std::min(left, right));
  *last = BinOf(std::max(left, right));
  return *last - *first < kBinCount;
}

void Mark(Bin& bin, int32_t slot, bool set) {
  uint64_t bit = uint64_t{1} << (slot % 64);
  if (set) {
    bin.words[slot / 64] |= bit;
  } else {
    bin.words[slot / 64] &= ~bit;
  }
}

void MarkEntry(int32_t slot, bool set) {
  const Entry& entry = entries[slot];
  if (entry.everywhere) {
    Mark(everywhere, slot, set);
    return;
  }
  for (int64_t bin = entry.first; bin <= entry.last; ++bin) Mark(bins[Folded(bin)], slot, set);
}

void Remove(int32_t slot) {
  if (!entries[slot].indexed) return;
  MarkEntry(slot, false);
  Mark(indexed, slot, false);
  entries[slot].indexed = false;
}

// Where the slot belongs; not indexed unless it is a brick or a fragment,
// the only partners there are.
Entry EntryFor(int32_t slot) {
  const ObjectRecord& object = ObjectTable[slot];
  Entry entry{false, false, 0, 0};
  if (!object.active || (object.kind != Brick && object.kind != Fragment)) return entry;
  // The extent exactly as the collision test works it out.
  float halfWidth = CollisionHalfWidth(object);
  entry.indexed = true;
  entry.everywhere = !BinRange(object.x - halfWidth, object.x + halfWidth, &entry.first, &entry.last);
  return entry;
}

bool SamePlace(const Entry& a, const Entry& b) {
  return a.indexed == b.indexed && a.everywhere == b.everywhere && a.first == b.first && a.last == b.last;
}

void Add(int32_t slot, const Entry& entry) {
  if (!entry.indexed) return;
  entries[slot] = entry;
  MarkEntry(slot, true);
  Mark(indexed, slot, true);
}

}  // namespace

// The index lasts from pass to pass; each Start brings every slot's entry up
// to date with the table, whatever changed it in between.
void Start(const SlotSet& active) {
  kept = false;
  if (!enabled) return;
  kept = true;
  // Slots neither in use nor indexed have nothing to bring up to date.
  for (int word = 0; word < kWords; ++word) {
    for (uint64_t bits = active.words[word] | indexed.words[word]; bits != 0; bits &= bits - 1) {
      Update(word * 64 + std::countr_zero(bits));
    }
  }
}

void Update(int32_t slot) {
  if (!kept || slot < 0 || slot >= kObjectSlotCount) return;
  Entry entry = EntryFor(slot);
  if (SamePlace(entry, entries[slot])) return;
  Remove(slot);
  Add(slot, entry);
}

void Stop() { kept = false; }

bool Find(float left, float right, SlotSet* candidates) {
  int64_t first, last;
  if (!kept || !BinRange(left, right, &first, &last)) return false;
  std::copy(std::begin(everywhere.words), std::end(everywhere.words), candidates->words);
  for (int64_t bin = first; bin <= last; ++bin) {
    const Bin& held = bins[Folded(bin)];
    for (int word = 0; word < kWords; ++word) candidates->words[word] |= held.words[word];
  }
  return true;
}

void SetEnabled(bool on) {
  enabled = on;
  if (on) return;
  kept = false;
  for (int word = 0; word < kWords; ++word) {
    while (indexed.words[word] != 0) Remove(word * 64 + std::countr_zero(indexed.words[word]));
  }
}

}  // namespace broadphase
