// The cost of whole frames of the game on the headless device, made as the
// frame loop makes them (input, clear, scene, cursor, present): the title
// with its prompt, the round while aiming, a busy flight of several bricks
// with their fragments and puffs, and tables of 10 to 1024 objects.
//
// Run from the project folder: the atlas, sounds and fonts load as at start-up.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "app/app.h"
#include "audio/sound.h"
#include "bench/bench_window.h"
#include "gfx/graphics.h"
#include "gfx/sprites.h"
#include "gfx/text.h"
#include "input/cursor.h"
#include "input/input.h"
#include "platform/headless/headless.h"
#include "platform/win32.h"
#include "scenes/round.h"
#include "scenes/scene.h"
#include "world/behaviour.h"
#include "world/draw_order.h"
#include "world/objects.h"
#include "world/random.h"

// Every allocation of the process is counted, so that a benchmark can tell
// how many a frame makes.
namespace {
int64_t allocations = 0;
}  // namespace

// All three kept out of line: inlined, the compiler takes free() after new
// for a mismatch.
[[gnu::noinline]] void* operator new(std::size_t size) {
  ++allocations;
  if (void* block = std::malloc(size ? size : 1)) return block;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* block) noexcept { std::free(block); }
[[gnu::noinline]] void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace {

// The start-up of the game from the main window to the fonts, once.
bool StartGame() {
  static bool started = false;
  static bool ready = false;
  if (started) return ready;
  started = true;
  CreateBenchMainWindow("frame_bench", MainWindowProc);
  ApplyDisplayMode(displayMode);
  if (!CreateGraphics()) return false;
  LoadAtlas();
  if (!InitInput()) return false;
  InitSound();
  LoadSoundEffect("res/gon1.wav", 0);
  LoadSoundEffect("res/gon2.wav", 1);
  LoadSoundEffect("res/gon3.wav", 2);
  LoadSoundEffect("res/gon4.wav", 3);
  CreateFonts();
  ready = textureSlots[0] && fonts[0] && fonts[1];
  return ready;
}

// One pass of the frame loop with no message waiting.
void RunBenchFrame() {
  RunFrame();
  // The headless sound record would grow for the whole run.
  headless::playedSounds.clear();
}

int32_t ActiveObjects() {
  return static_cast<int32_t>(std::count_if(std::begin(ObjectTable), std::end(ObjectTable),
                                            [](const ObjectRecord& object) { return object.active; }));
}

// Everything a frame of the round reads and writes, to start a run again.
struct GameState {
  ObjectRecord objects[kObjectSlotCount];
  DrawListRecord drawList;
  RoundStatsRecord stats;
  RoundControlRecord control;
  ScrollOffsetRecord scroll;
  InputStateRecords input;
  CursorPosition cursor;
  uint32_t random;
  int32_t scene, titlePhase, timer, fade;

  void Save() {
    std::memcpy(objects, ObjectTable, sizeof objects);
    drawList = DrawList;
    stats = RoundStats;
    control = RoundControl;
    scroll = ScrollOffset;
    input = InputState;
    cursor = cursorPosition;
    random = randomState;
    scene = SceneId;
    titlePhase = TitlePhase;
    timer = titleTimer;
    fade = fadeLevel;
  }

  void Restore() const {
    std::memcpy(ObjectTable, objects, sizeof objects);
    DrawList = drawList;
    RoundStats = stats;
    RoundControl = control;
    ScrollOffset = scroll;
    InputState = input;
    cursorPosition = cursor;
    randomState = random;
    SceneId = scene;
    TitlePhase = titlePhase;
    titleTimer = timer;
    fadeLevel = fade;
  }
};

GameState saved;

void PointAt(int x, int y) { headless::cursorClient = POINT{x, y}; }

void Click(UINT message) { MainWindowProc(mainWindow, message, 0, 0); }

// Runs frames that repeat from the saved state: every `period` frames the
// state goes back to it, outside the timing. Counts the objects drawn and the
// allocations per frame.
void RunFromSaved(benchmark::State& state, int period) {
  saved.Restore();
  int frames = 0;
  int64_t objects = 0;
  int64_t allocationsBefore = allocations;
  for (auto _ : state) {
    RunBenchFrame();
    objects += DrawList.count;
    if (++frames == period) {
      state.PauseTiming();
      saved.Restore();
      frames = 0;
      state.ResumeTiming();
    }
  }
  double iterations = static_cast<double>(state.iterations());
  state.counters["objects"] = static_cast<double>(objects) / iterations;
  state.counters["allocs"] = static_cast<double>(allocations - allocationsBefore) / iterations;
}

// The title waiting for its click: background, veil, the title picture at
// alpha 250, the prompt, the cursor. Every frame is the same.
void BM_TitlePrompt(benchmark::State& state) {
  if (!StartGame()) return state.SkipWithError("start-up failed (run from the project folder)");
  SceneId = 0;
  TitlePhase = WaitForClick;
  titleTimer = 250;
  PointAt(400, 200);
  RunBenchFrame();
  saved.Save();
  RunFromSaved(state, 1000);
}
BENCHMARK(BM_TitlePrompt);

// The round while aiming: background, thrower, the brick in hand, heads-up
// and help lines, cursor.
void BM_Aiming(benchmark::State& state) {
  if (!StartGame()) return state.SkipWithError("start-up failed (run from the project folder)");
  SceneId = 1;
  RoundControl = RoundControlRecord{SetUp, Aim, 0, 10};
  PointAt(500, 100);
  RunBenchFrame();
  saved.Save();
  RunFromSaved(state, 1000);
}
BENCHMARK(BM_Aiming);

// Throws brick after brick through the window procedure as a player would,
// each when the round is back in its aiming phase; bricks and fragments that
// came to rest stay on the field. Stops in the flight of the last throw,
// `framesIntoLast` frames after its release.
void PlayThrows(int framesIntoLast) {
  SceneId = 1;
  RoundControl = RoundControlRecord{SetUp, Aim, 0, 10};
  ScrollOffset = ScrollOffsetRecord{};
  SeedRandom(7);
  RunBenchFrame();
  // Window position and frames held, as in bench/long_flight.replay.
  const int throws[][3] = {{500, 100, 48}, {500, 100, 48}, {520, 200, 30}, {460, 60, 49},
                           {600, 300, 20}, {500, 100, 48}, {430, 120, 40}, {500, 100, 48}};
  for (const auto& aim : throws) {
    for (int frame = 0; frame < 5000 && RoundControl.throwPhase != Aim; ++frame) RunBenchFrame();
    PointAt(aim[0], aim[1]);
    Click(WM_LBUTTONDOWN);
    for (int frame = 0; frame < aim[2]; ++frame) RunBenchFrame();
    Click(WM_LBUTTONUP);
    RunBenchFrame();
  }
  for (int frame = 0; frame < framesIntoLast; ++frame) RunBenchFrame();
}

// A busy flight: the eighth brick of a round in the air among the bricks and
// fragments of the seven before, knocking them, with puffs.
void BM_BusyFlight(benchmark::State& state) {
  if (!StartGame()) return state.SkipWithError("start-up failed (run from the project folder)");
  PlayThrows(static_cast<int>(state.range(0)));
  saved.Save();
  RunFromSaved(state, 64);
}
BENCHMARK(BM_BusyFlight)->Arg(60)->Arg(200);

// The round aiming over a table of N objects: the thrower and N - 1 bricks
// resting 15 pixels apart, so that none touches; every brick tests the table
// for a collision, and every object goes to the device, most of them off
// screen. N = 1024 is the full table; over N the cost shows how it grows.
void BM_FullTable(benchmark::State& state) {
  if (!StartGame()) return state.SkipWithError("start-up failed (run from the project folder)");
  const int32_t objects = static_cast<int32_t>(state.range(0));
  SceneId = 1;
  RoundControl = RoundControlRecord{SetUp, Aim, 0, 10};
  ScrollOffset = ScrollOffsetRecord{};
  PointAt(500, 100);
  RunBenchFrame();
  for (int32_t slot = 1; slot < objects; ++slot) {
    SpawnObject(static_cast<float>(16 + slot * 15), 0, 0, Brick, 0, 0);
    ObjectTable[slot].launched = true;
  }
  RunBenchFrame();
  if (ActiveObjects() != objects) return state.SkipWithError("the table did not fill");
  saved.Save();
  RunFromSaved(state, 1000);
}
BENCHMARK(BM_FullTable)->Arg(10)->Arg(50)->Arg(200)->Arg(kObjectSlotCount);

}  // namespace
