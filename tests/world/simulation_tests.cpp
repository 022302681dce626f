// A scripted series of throws run for thousands of frames. Every frame's
// changes to the object table, the draws and the sounds are written as text
// and compared with tests/world/expected/simulation.txt; a changed line is a
// changed behaviour. Set ZORBENA_UPDATE_EXPECTED=1 to write the file anew.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/world/world_fixture.h"
#include "world/float32.h"

namespace {

struct Throw {
  // Stored in the brick's hits field when it is spawned.
  int32_t power;
  int32_t bearing;  // whole degrees clockwise from straight up, as the round aims
};

// Forward, dropped, dropped onto the first drop, far, straight up, backwards,
// into the ground, and once more upward to the right.
constexpr Throw kThrows[] = {{12, 45}, {0, 90}, {0, 0}, {24, 45}, {6, 0}, {10, 300}, {24, 135}, {18, 60}};
// The expected file belongs to this seed, so changing it can change the recorded lines.
constexpr uint32_t kSeed = 20240611;
// Ends a throw that never comes to rest, which is then logged as still moving.
constexpr int32_t kFramesPerThrowLimit = 1500;
constexpr int32_t kFramesAfterLastThrow = 200;

// The round's turn of a bearing into a brick heading.
float HeadingFromBearing(int32_t bearing) {
  // Bearing 90 leaves 270 degrees, which comes out as about 270.104 because 0.01746 is a little
  // over pi / 180.
  float radians = MulD(360 - bearing, 0.01746);
  return DivD(MulD(radians, 180.0), kPi);
}

std::string Number(float value) {
  char text[32];
  // Nine significant digits tell any two finite floats apart, so even a change in the last bit
  // shows up in the text.
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
  return text;
}

std::string Number(int32_t value) { return std::to_string(value); }
std::string Number(bool value) { return value ? "1" : "0"; }
std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%08x", value);
  return text;
}

// FrameLog compares these entries by position, so the order must be the same on every call and the
// count must match the 21 strings per slot in previous_. The active flag is not listed because the
// "new" and "free" lines carry it.
std::vector<std::pair<const char*, std::string>> Fields(const ObjectRecord& o) {
  return {{"x", Number(o.x)},
          {"height", Number(o.height)},
          {"depth", Number(o.depth)},
          {"scaleX", Number(o.scaleX)},
          {"scaleY", Number(o.scaleY)},
          {"rotation", Number(o.rotation)},
          {"textureSlot", Number(o.textureSlot)},
          {"colour", Hex(o.colour)},
          {"srcLeft", Number(o.srcLeft)},
          {"srcTop", Number(o.srcTop)},
          {"srcHeight", Number(o.srcHeight)},
          {"srcWidth", Number(o.srcWidth)},
          {"drawPlaced", Number(o.drawPlaced)},
          {"velX", Number(o.velX)},
          {"velHeight", Number(o.velHeight)},
          {"kind", Number(o.kind)},
          {"state", Number(o.state)},
          {"timer", Number(o.timer)},
          {"launched", Number(o.launched)},
          {"hits", Number(o.hits)},
          {"heading", Number(o.heading)}};
}

std::string SpriteText(const SpriteCall& c) {
  std::ostringstream line;
  // The hex setting stays on the stream, so it is switched back to decimal before the source
  // rectangle is written.
  line << Number(c.x) << ' ' << Number(c.y) << ' ' << Number(c.scaleX) << ' ' << Number(c.scaleY) << ' '
       << Number(c.centreX) << ' ' << Number(c.centreY) << ' ' << Number(c.angle) << ' ' << c.textureSlot << ' '
       << std::hex << c.colour << std::dec << ' ' << c.srcLeft << ' ' << c.srcTop << ' ' << c.srcWidth << ' '
       << c.srcHeight;
  return line.str();
}

// Writes what changed since the previous frame: each slot's changed fields
// (all of them for a new occupant), freed slots, the draw order when it
// changes, each drawn slot's sprite when it changes, every sound, the stats.
class FrameLog {
 public:
  void Note(const std::string& line) { lines_.push_back(line); }

  // Call this once per frame, after both UpdateObjects and DrawObjects, since it reads the object
  // table, the draw list and the calls recorded by them.
  void EndFrame(int32_t frame) {
    lines_.push_back("frame " + std::to_string(frame));
    for (int32_t sound : recordedSounds) {
      lines_.push_back("sound " + std::to_string(sound));
    }
    LogObjects();
    LogDraws();
    std::string stats = "stats " + std::to_string(RoundStats.furthestX) + ' ' +
                        std::to_string(RoundStats.flightFrontX) + ' ' + std::to_string(RoundStats.anyMoving);
    // The remembered text starts empty, so the first frame always writes its stats.
    if (stats != stats_) {
      lines_.push_back(stats);
      stats_ = stats;
    }
    // This must follow LogDraws, which reads the recorded sprites. Without it the next frame would
    // hold two frames of calls and fail the count check.
    ClearRecordedCalls();
  }

  const std::vector<std::string>& Lines() const { return lines_; }

 private:
  void LogObjects() {
    for (int32_t slot = 0; slot < kObjectSlotCount; ++slot) {
      const ObjectRecord& object = ObjectTable[slot];
      // A slot freed during this frame still passes, so its last field changes and its "free" line
      // get written.
      if (!object.active && !wasActive_[slot]) {
        continue;
      }
      std::vector<std::pair<const char*, std::string>> fields = Fields(object);
      std::string line;
      bool changed = false;
      for (size_t f = 0; f < fields.size(); ++f) {
        // A slot that was inactive last frame prints every field. One that is freed and filled
        // again within a single frame was active at both ends, so it shows up as ordinary changes.
        if (!wasActive_[slot] || previous_[slot][f] != fields[f].second) {
          line += std::string(" ") + fields[f].first + '=' + fields[f].second;
          changed = true;
        }
        previous_[slot][f] = fields[f].second;
      }
      if (changed) {
        lines_.push_back((wasActive_[slot] ? "o " : "new ") + std::to_string(slot) + line);
      }
      if (wasActive_[slot] && !object.active) {
        lines_.push_back("free " + std::to_string(slot));
        // Forgetting the sprite makes the next occupant's first draw appear even if its text is
        // the same.
        sprites_[slot].reset();
      }
      wasActive_[slot] = object.active;
    }
  }

  void LogDraws() {
    std::string order = "order";
    std::vector<int32_t> drawn;
    for (int32_t entry = 0; entry < DrawList.count; ++entry) {
      // Entries of -1 are passed over, as they stand for no drawn slot.
      if (DrawList.entries[entry] != -1) {
        drawn.push_back(DrawList.entries[entry]);
        order += ' ' + std::to_string(DrawList.entries[entry]);
      }
    }
    if (order != order_) {
      lines_.push_back(order);
      order_ = order;
    }
    // Sprite calls carry no slot number, so the nth call is matched to the nth remaining draw
    // entry. That only works when the counts agree.
    ASSERT_EQ(drawn.size(), recordedSprites.size());
    for (size_t call = 0; call < drawn.size(); ++call) {
      std::string text = SpriteText(recordedSprites[call]);
      std::optional<std::string>& last = sprites_[drawn[call]];
      // An empty optional differs from every string, so a slot's first draw is always written.
      if (last != text) {
        lines_.push_back("s " + std::to_string(drawn[call]) + ' ' + text);
        last = text;
      }
    }
  }

  std::vector<std::string> lines_;
  std::array<bool, kObjectSlotCount> wasActive_{};
  std::array<std::array<std::string, 21>, kObjectSlotCount> previous_;
  std::array<std::optional<std::string>, kObjectSlotCount> sprites_;
  std::string order_;
  std::string stats_;
};

std::vector<std::string> RunSimulation() {
  FrameLog log;
  SeedRandom(kSeed);
  ResetObjects();
  // The table was just reset, so the thrower lands in slot 0, which the loop below relies on when
  // it sets the state of ObjectTable[0].
  SpawnObject(0, 0, 0, Thrower, 0, 0);
  int32_t frame = 0;
  for (const Throw& thrown : kThrows) {
    float heading = HeadingFromBearing(thrown.bearing);
    log.Note("throw " + std::to_string(thrown.power) + ' ' + Number(heading));
    SpawnObject(48, 40, 0, Brick, thrown.power, heading);
    ObjectTable[0].state = Released;
    // Only the flight front is restarted for each throw. The furthest distance carries over from
    // one throw to the next.
    RoundStats.flightFrontX = 0;
    for (int32_t step = 0; step < kFramesPerThrowLimit; ++step) {
      UpdateObjects();
      DrawObjects();
      log.EndFrame(frame++);
      // The check comes after the frame is logged, so each throw records at least one frame.
      if (!RoundStats.anyMoving) {
        break;
      }
    }
    log.Note(RoundStats.anyMoving ? "still moving" : "at rest");
  }
  // Runs on without a new throw, so changes that appear only after the last one are recorded too.
  for (int32_t step = 0; step < kFramesAfterLastThrow; ++step) {
    UpdateObjects();
    DrawObjects();
    log.EndFrame(frame++);
  }
  return log.Lines();
}

constexpr const char* kExpectedPath = WORLD_EXPECTED_DIR "/simulation.txt";

using Simulation = WorldTest;

TEST_F(Simulation, ScriptedThrowsMatchTheRecordedRun) {
  std::vector<std::string> lines = RunSimulation();
  const char* update = std::getenv("ZORBENA_UPDATE_EXPECTED");
  // Update mode writes the file and then skips, so a run that compared nothing is not reported as
  // a pass.
  if (update != nullptr && std::string(update) == "1") {
    std::ofstream out(kExpectedPath);
    for (const std::string& line : lines) {
      out << line << '\n';
    }
    ASSERT_TRUE(out.good()) << "could not write " << kExpectedPath;
    GTEST_SKIP() << "wrote " << kExpectedPath;
  }
  std::ifstream in(kExpectedPath);
  ASSERT_TRUE(in.good()) << "missing " << kExpectedPath << " (run with ZORBENA_UPDATE_EXPECTED=1)";
  std::string expected;
  size_t index = 0;
  while (std::getline(in, expected)) {
    // Checked before lines[index] is read, since the run may be shorter than the file.
    ASSERT_LT(index, lines.size()) << "the run ends before expected line " << index + 1 << ": " << expected;
    ASSERT_EQ(lines[index], expected) << "first difference at line " << index + 1;
    ++index;
  }
  // The message is built only on failure. The loop keeps index from passing the end, so a mismatch
  // here means lines[index] exists.
  EXPECT_EQ(index, lines.size()) << "the run goes on past the expected file: " << lines[index];
}

TEST_F(Simulation, RunIsRepeatable) {
  std::vector<std::string> first = RunSimulation();
  // RunSimulation resets only the active flags and the seed. Old slot contents, such as sprite
  // fields, and the furthest distance would otherwise leak into the second run.
  ClearWorld();
  EXPECT_EQ(RunSimulation(), first);
}

}  // namespace
