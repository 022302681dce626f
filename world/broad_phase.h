// The collision scan's broad phase: while UpdateObjects runs, an index of
// the x extent of every brick and fragment, so that a collision test looks
// only at partners whose extent can meet its own, in slot order, instead of
// at the whole table. It is conservative (it may offer a slot that does not
// overlap, never leave out one that does), so the exact test on what it
// offers finds the same, lowest-slot partner as the scan of every slot.
#pragma once

#include <cstdint>

#include "world/objects.h"

namespace broadphase {

// Brings the index up to date with the whole table, whose slots in use are
// `active` (ActiveSlots()), and answers from it until Stop. Between the two,
// every change to a slot's box (position, sprite size, scale, kind, being
// spawned or freed) is reported with Update: UpdateObjects reports each slot
// after its step.
void Start(const SlotSet& active);
void Update(int32_t slot);
void Stop();

// The slots whose x extent can meet [left, right] (either order); false
// while no index is kept, or for an extent that is not finite: then every
// slot is a candidate.
bool Find(float left, float right, SlotSet* candidates);

// Off, no index is kept and every test scans the whole table (tests and
// benchmarks compare the two); on by default.
void SetEnabled(bool on);

}  // namespace broadphase
