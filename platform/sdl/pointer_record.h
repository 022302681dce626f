// The pointer's place relative to one window as the display server's events
// tell it, and whether that place still stands without asking the server.
// While the pointer is inside the window (between an enter and a leave,
// which another client's grab also counts as), every move of it is reported
// to the window with its new place. A change of the window itself (its
// place, size, parent, mapping or focus) can move it under a resting
// pointer without a report, so the server must be asked again after one.
#pragma once

struct PointerRecord {
  // Every move of the pointer reaches the window: it is inside.
  bool reported = false;
  // The place below is the pointer's now, as long as moves are reported.
  bool placeCurrent = false;
  int x = 0, y = 0;
};

enum class PointerNews { Moved, Entered, Left, WindowChanged };

// What one event of the window tells: the pointer's place (Moved, Entered,
// Left) relative to the window when the event was made.
void NotePointerNews(PointerRecord* record, PointerNews news, int x, int y);

// The place the server gave when asked.
void NotePointerAsked(PointerRecord* record, int x, int y);

// The pointer's place now, where the events have kept it; false when the
// server must be asked.
bool PointerKnown(const PointerRecord& record, int* x, int* y);
