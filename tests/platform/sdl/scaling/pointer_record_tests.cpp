/*
 * Checks when a window's pointer position can be told from past events and when it cannot. Each
 * case replays a list of steps through Apply on its own record, then compares what PointerKnown
 * reports. The place is known only after an enter; leaving loses it until the next enter, whatever
 * moves or answers come between. A change of the window loses it too, but there a move or an
 * answer from the server is enough to restore it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/sdl/pointer_record.h"

namespace {

// One step of a window's life: an event's news, or the server asked (Asked).
struct Step {
  enum Kind { Moved, Entered, Left, WindowChanged, Asked } kind;
  // Unused for WindowChanged, where Apply passes zeros.
  int x = 0, y = 0;
};

struct PointerCase {
  const char* name;
  std::vector<Step> steps;
  // When false, the expected x and y are not compared.
  bool known;
  int x = 0, y = 0;
};

void Apply(PointerRecord* record, const Step& step) {
  switch (step.kind) {
    case Step::Moved:
      NotePointerNews(record, PointerNews::Moved, step.x, step.y);
      break;
    case Step::Entered:
      NotePointerNews(record, PointerNews::Entered, step.x, step.y);
      break;
    case Step::Left:
      NotePointerNews(record, PointerNews::Left, step.x, step.y);
      break;
    case Step::WindowChanged:
      NotePointerNews(record, PointerNews::WindowChanged, 0, 0);
      break;
    case Step::Asked:
      NotePointerAsked(record, step.x, step.y);
      break;
  }
}

TEST(PointerRecord, TheServerIsAskedWhereverTheEventsCannotTellThePlace) {
  const PointerCase cases[] = {
      {"nothing heard yet", {}, false},
      {"asked, but never entered: moves outside are not reported", {{Step::Asked, 5, 6}}, false},
      {"moves reported before any enter", {{Step::Moved, 5, 6}}, false},
      {"entered", {{Step::Entered, 10, 20}}, true, 10, 20},
      {"entered, then moved", {{Step::Entered, 10, 20}, {Step::Moved, 11, 25}}, true, 11, 25},
      {"entered, then left", {{Step::Entered, 10, 20}, {Step::Left, -1, 20}}, false},
      {"left, moved outside (a held button), entered again",
       {{Step::Entered, 10, 20}, {Step::Left, -1, 20}, {Step::Moved, -50, 30}, {Step::Entered, 0, 31}},
       true,
       0,
       31},
      {"the window moved under the resting pointer", {{Step::Entered, 10, 20}, {Step::WindowChanged}}, false},
      {"moved window, then asked",
       {{Step::Entered, 10, 20}, {Step::WindowChanged}, {Step::Asked, 70, 60}},
       true,
       70,
       60},
      {"moved window, then a move reported",
       {{Step::Entered, 10, 20}, {Step::WindowChanged}, {Step::Moved, 71, 61}},
       true,
       71,
       61},
      {"asked after leaving still needs an enter",
       {{Step::Entered, 1, 2}, {Step::Left, 0, 0}, {Step::Asked, 3, 4}},
       false},
      {"a change after the last answer", {{Step::Entered, 1, 2}, {Step::Asked, 3, 4}, {Step::WindowChanged}}, false},
  };
  for (const PointerCase& c : cases) {
    // A new record for each case, which must start out as unknown: the first case applies no step
    // at all.
    PointerRecord record;
    for (const Step& step : c.steps) Apply(&record, step);
    // No case expects -999, so a known position that was never written out shows up as a mismatch.
    int x = -999, y = -999;
    EXPECT_EQ(PointerKnown(record, &x, &y), c.known) << c.name;
    if (!c.known) continue;
    EXPECT_EQ(x, c.x) << c.name;
    EXPECT_EQ(y, c.y) << c.name;
  }
}

}  // namespace
