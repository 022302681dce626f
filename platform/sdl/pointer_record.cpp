/*
 * Keeps two separate flags, because a stored place counts only while moves are reported and the
 * window has not changed since.
 */
#include "platform/sdl/pointer_record.h"

void NotePointerNews(PointerRecord* record, PointerNews news, int x, int y) {
  switch (news) {
    case PointerNews::Entered:
      record->reported = true;
      break;
    case PointerNews::Left:
      record->reported = false;
      break;
    case PointerNews::Moved:
      break;
    case PointerNews::WindowChanged:
      // Returns before the place is stored: x and y are ignored here, and `reported` stays.
      record->placeCurrent = false;
      return;
  }
  record->x = x;
  record->y = y;
  record->placeCurrent = true;
}

void NotePointerAsked(PointerRecord* record, int x, int y) {
  record->x = x;
  record->y = y;
  record->placeCurrent = true;
}

bool PointerKnown(const PointerRecord& record, int* x, int* y) {
  if (!record.reported || !record.placeCurrent) return false;
  *x = record.x;
  *y = record.y;
  return true;
}
