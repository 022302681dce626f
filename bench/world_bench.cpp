// The object world's frame cost: UpdateObjects and DrawObjects drawing into
// the headless software device, for a typical throw and for tables of 10 to
// 1024 resting bricks, with the collision scan's broad phase and without.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "app/app.h"
#include "bench/bench_window.h"
#include "gfx/graphics.h"
#include "platform/win32.h"
#include "world/behaviour.h"
#include "world/broad_phase.h"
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

// N bricks resting in a row, 15 pixels apart so that none touches: the
// table stays as it is, every brick's step tests the table for a collision,
// and every brick goes to the device (most of them off screen). The second
// argument turns the collision scan's broad phase off (0) or on (1).
void BM_FullTableOfBricks(benchmark::State& state) {
  SetUpDevice();
  ResetObjects();
  RoundStats = RoundStatsRecord{};
  ScrollOffset = ScrollOffsetRecord{};
  for (int32_t slot = 0; slot < state.range(0); ++slot) {
    SpawnObject(static_cast<float>(16 + slot * 15), 0, 0, Brick, 0, 0);
    ObjectTable[slot].launched = true;
  }
  broadphase::SetEnabled(state.range(1) != 0);
  for (auto _ : state) {
    DrawWorldFrame();
  }
  broadphase::SetEnabled(true);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FullTableOfBricks)->ArgsProduct({{10, 50, 200, kObjectSlotCount}, {0, 1}});

}  // namespace
