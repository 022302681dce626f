// The replay script reader: every statement, and the refusals with their
// line numbers.
#include <gtest/gtest.h>

#include <string_view>

#include "replay/script.h"

namespace {

using replay::EventKind;
using namespace std::literals;

// Feeds short script texts to replay::ParseScript and checks what comes back through its two out
// parameters: the filled Script when it returns true, the ScriptError when it returns false. The
// accepting tests compare header values and events in file order. The refusing test walks a table
// of texts, each paired with the line and the part of the message it must produce. Each test makes
// its own script and error, so the tests can run in any order.
TEST(ReplayScript, HeaderDefaultsAndEveryStatement) {
  replay::Script script;
  replay::ScriptError error;
  // The text also mixes in a blank line, a tab before a trailing comment and a CRLF ending, all of
  // which the reader must accept.
  ASSERT_TRUE(
      replay::ParseScript("# comment\n\nframes 600\t# trailing comment\n"
                          "0 move -4 700\n1 ldown\n1 lup\n2 rdown\n2 rup\n3 keydown F1\n3 keyrepeat F1\n3 keyup F1\n"
                          "4 deactivate\n4 activate\n5 devicelost\n6 close\r\n",
                          &script, &error))
      << error.line << ": " << error.message;
  // The text has no seed or mode statement, so these two values are the defaults.
  EXPECT_EQ(script.seed, 1u);
  EXPECT_EQ(script.mode, 2);
  EXPECT_EQ(script.frames, 600);
  const EventKind kinds[] = {EventKind::Move,       EventKind::LeftDown, EventKind::LeftUp,     EventKind::RightDown,
                             EventKind::RightUp,    EventKind::KeyDown,  EventKind::KeyRepeat,  EventKind::KeyUp,
                             EventKind::Deactivate, EventKind::Activate, EventKind::DeviceLost, EventKind::Close};
  // Fatal on a mismatch, because the checks below index into events.
  ASSERT_EQ(script.events.size(), std::size(kinds));
  for (size_t i = 0; i < std::size(kinds); ++i) EXPECT_EQ(script.events[i].kind, kinds[i]) << i;
  EXPECT_EQ(script.events[0].x, -4);
  EXPECT_EQ(script.events[0].y, 700);
  EXPECT_EQ(script.events[0].line, 4);
  EXPECT_EQ(script.events[5].key->virtualKey, VK_F1);
}

TEST(ReplayScript, HeaderValues) {
  replay::Script script;
  replay::ScriptError error;
  // 4294967295 is the largest 32-bit unsigned value; the refusal table holds the next one up.
  ASSERT_TRUE(replay::ParseScript("seed 4294967295\nmode exit\nframes 0\n", &script, &error));
  EXPECT_EQ(script.seed, 4294967295u);
  EXPECT_EQ(script.mode, replay::kModeExit);
  EXPECT_EQ(script.frames, 0);
  // The last statement has no newline after it, and script still holds the values of the first
  // parse.
  ASSERT_TRUE(replay::ParseScript("mode 0\nframes 1", &script, &error));
  EXPECT_EQ(script.mode, 0);
}

TEST(ReplayScript, EveryKeyName) {
  for (const char* key : {"Escape", "F1", "F2", "Up", "Down", "Left", "Right", "Return", "Z", "Space", "X", "C", "V"}) {
    replay::Script script;
    replay::ScriptError error;
    EXPECT_TRUE(replay::ParseScript(std::string("frames 1\n0 keydown ") + key + "\n", &script, &error)) << key;
  }
}

struct Refusal {
  // A view carries its own length, so the case written with the sv suffix keeps the text after its
  // NUL; a plain literal would end there.
  std::string_view text;
  int line;
  const char* fault;  // a part of the message
};

TEST(ReplayScript, RefusalsNameTheLineAndTheFault) {
  const Refusal cases[] = {
      {"frames 1\nbogus 3\n", 2, "unknown word 'bogus'"},
      {"frames 1\n0 jump\n", 2, "unknown word 'jump'"},
      {"frames ten\n", 1, "bad number 'ten'"},
      {"frames -1\n", 1, "bad number"},
      {"seed 4294967296\nframes 1\n", 1, "bad number"},
      {"mode 3\nframes 1\n", 1, "bad mode"},
      {"frames 1\n0 move 1\n", 2, "move takes X and Y"},
      {"frames 1\n0 move 1 y\n", 2, "bad number 'y'"},
      {"frames 1\n0 ldown now\n", 2, "unexpected 'now'"},
      {"frames 1\n0 keydown Q\n", 2, "unknown key 'Q'"},
      {"frames 1\n0 keydown\n", 2, "takes a key"},
      {"frames 9\n5 ldown\n4 lup\n", 3, "event for frame 4 after frame 5"},
      {"frames 1\nframes 2\n", 2, "second frames"},
      {"seed 1\nseed 2\nframes 1\n", 2, "second seed"},
      {"frames 3\n0 ldown\nseed 5\n", 3, "seed after the first event"},
      {"frames 3\n1 keyrepeat Z\n", 2, "not held"},
      {"frames 3\n1 keydown Z\n1 keyup Z\n2 keyrepeat Z\n", 4, "not held"},
      {"seed 1\n# no frames\n", 2, "no frames statement"},
      {"frames 1\n-1 ldown\n", 2, "unknown word '-1'"},
      // Bytes a terminal would act on, or a NUL, are written out in the message.
      {"frames 1\n0 ju\0mp\n"sv, 2, "unknown word 'ju\\x00mp'"},
      {"frames 1\n0 \x1b[2Jzap\n", 2, "unknown word '\\x1B[2Jzap'"},
      {"frames \x7f\xff\n", 1, "bad number '\\x7F\\xFF'"},
      {"frames 1\n0 move 1 \x07\n", 2, "bad number '\\x07'"},
  };
  for (const Refusal& c : cases) {
    replay::Script script;
    replay::ScriptError error;
    EXPECT_FALSE(replay::ParseScript(c.text, &script, &error)) << c.text;
    EXPECT_EQ(error.line, c.line) << c.text;
    EXPECT_NE(error.message.find(c.fault), std::string::npos) << c.text << " -> " << error.message;
  }
}

}  // namespace
