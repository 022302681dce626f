// The trace's float text ("%.9g" of each float) made by our own exact
// formatter and by {fmt}, on the floats of the sprite lines of the first
// 3,000 frames of bench/long_flight.replay (run once, captured). Both must
// give the same text for every one of them, or the benchmark stops.
//
// Run from the project folder: the replay loads the game's resources.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/recorder.h"
#include "platform/testing/float_text.h"
#include "replay/driver.h"
#include "replay/script.h"
#include "replay/script_file.h"

namespace {

std::vector<float> TraceFloats() {
  std::string text, problem;
  replay::Script script;
  replay::ScriptError error;
  if (!replay::ReadScriptFile("bench/long_flight.replay", &text, &problem) ||
      !replay::ParseScript(text, &script, &error)) {
    std::fprintf(stderr, "float_text_bench: cannot read bench/long_flight.replay\n");
    std::exit(1);
  }
  script.frames = std::min(script.frames, 3000);
  std::string trace;
  recorder::SetCapture(&trace);
  replay::RunScript(script, replay::RunOptions{});
  recorder::SetCapture(nullptr);
  std::vector<float> values;
  std::istringstream lines(trace);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("sprite ", 0) != 0) continue;
    std::istringstream words(line.substr(7));
    for (int k = 0; k < 7; ++k) {
      std::string word;
      words >> word;
      values.push_back(std::strtof(word.c_str(), nullptr));
    }
  }
  return values;
}

char* WithFmt(char* out, float value) { return fmt::format_to(out, "{:.9g}", value); }

// Our formatter's shortcut for whole numbers (most of the trace's floats),
// then {fmt} for the rest.
char* WholeOrFmt(char* out, float value) {
  if (std::fabs(value) < 1e9f) {
    auto whole = static_cast<int32_t>(value);
    if (static_cast<float>(whole) == value && !(value == 0 && std::signbit(value)))
      return std::to_chars(out, out + 16, whole).ptr;
  }
  return WithFmt(out, value);
}

const std::vector<float>& Values() {
  static const std::vector<float> values = [] {
    std::vector<float> found = TraceFloats();
    char own[32], other[32];
    for (float value : found) {
      std::string ours(own, recorder::WriteFloat(own, own + sizeof own, value));
      std::string theirs(other, WithFmt(other, value));
      if (ours != theirs) {
        std::fprintf(stderr, "float_text_bench: %s against {fmt}'s %s\n", ours.c_str(), theirs.c_str());
        std::exit(1);
      }
    }
    return found;
  }();
  return values;
}

template <char* (*Format)(char*, float)>
void Run(benchmark::State& state) {
  const std::vector<float>& values = Values();
  char buffer[32];
  for (auto _ : state) {
    for (float value : values) {
      char* end = Format(buffer, value);
      benchmark::DoNotOptimize(end);
    }
  }
  state.counters["floats"] = static_cast<double>(values.size());
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}

char* Own(char* out, float value) { return recorder::WriteFloat(out, out + 32, value); }

void BM_OwnFormatter(benchmark::State& state) { Run<Own>(state); }
void BM_Fmt(benchmark::State& state) { Run<WithFmt>(state); }
void BM_FmtAfterWholeNumbers(benchmark::State& state) { Run<WholeOrFmt>(state); }

BENCHMARK(BM_OwnFormatter);
BENCHMARK(BM_Fmt);
BENCHMARK(BM_FmtAfterWholeNumbers);

}  // namespace
