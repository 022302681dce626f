// The object world's frame cost: UpdateObjects and DrawObjects drawing into
// the headless software device, for a typical throw and for a full table.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "app/app.h"
#include "bench/bench_window.h"
#include "gfx/graphics.h"
#include "platform/win32.h"
#include "world/behaviour.h"
#include "world/draw_order.h"
#include "world/objects.h"
#include "world/random.h"

namespace {

// The window and the device as start-up makes them, once for all benchmarks.
void SetUpDevice() {
  static bool ready = false;
  if (ready) {
    return;
  }
  CreateBenchMainWindow("world_bench", DefWindowProcA);
  if (!CreateGraphics()) {
    std::abort();
  }
  LoadAtlas();
  ready = true;
}

void DrawWorldFrame() {
  ClearFrame();
  if (BeginFrame()) {
    UpdateObjects();
    DrawObjects();
    EndFrame();
  }
}

// A round's table in the middle of a far throw: the thrower, bricks at rest,
// and one brick in flight throwing off fragments and puffs.
void StartTypicalFlight() {
  SeedRandom(7);
  ResetObjects();
  RoundStats = RoundStatsRecord{};
  SpawnObject(0, 0, 0, Thrower, 0, 0);
  SpawnObject(48, 40, 0, Brick, 12, 315.12106f);
  for (int frame = 0; frame < 400; ++frame) {
    UpdateObjects();
  }
  SpawnObject(48, 40, 0, Brick, 24, 315.12106f);
  for (int frame = 0; frame < 60; ++frame) {
    UpdateObjects();
  }
}

void BM_TypicalFlight(benchmark::State& state) {
  SetUpDevice();
  StartTypicalFlight();
  int frames = 0;
  for (auto _ : state) {
    DrawWorldFrame();
    if (++frames == 200) {
      state.PauseTiming();
      StartTypicalFlight();
      frames = 0;
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TypicalFlight);

// 1024 bricks resting in a row, 15 pixels apart so that none touches: the
// table stays as it is, every brick's step scans the whole table for a
// collision, and every brick goes to the device (most of them off screen).
void BM_FullTableOfBricks(benchmark::State& state) {
  SetUpDevice();
  ResetObjects();
  RoundStats = RoundStatsRecord{};
  ScrollOffset = ScrollOffsetRecord{};
  for (int32_t slot = 0; slot < kObjectSlotCount; ++slot) {
    SpawnObject(static_cast<float>(16 + slot * 15), 0, 0, Brick, 0, 0);
    ObjectTable[slot].launched = true;
  }
  for (auto _ : state) {
    DrawWorldFrame();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FullTableOfBricks);

}  // namespace
