// The one message queue: posted messages in order, and the quit request,
// which PeekMessageA returns only when no posted message is waiting.
#include <deque>

#include "platform/backend.h"
#include "platform/testing/playback.h"
#include "platform/win32/window_manager.h"

namespace {

std::deque<MSG>& Posted() {
  static std::deque<MSG> posted;
  return posted;
}

bool quitPending = false;
int quitCode = 0;
DWORD messageTime = 0;

bool Matches(const MSG& msg, HWND window, UINT filterMin, UINT filterMax) {
  if (window && msg.hwnd != window) return false;
  if (filterMin == 0 && filterMax == 0) return true;
  return msg.message >= filterMin && msg.message <= filterMax;
}

bool TakePosted(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags) {
  auto& posted = Posted();
  for (auto it = posted.begin(); it != posted.end(); ++it) {
    if (!Matches(*it, window, filterMin, filterMax)) continue;
    *msg = *it;
    if (removeFlags & PM_REMOVE) posted.erase(it);
    return true;
  }
  return false;
}

bool TakeQuit(MSG* msg, UINT filterMin, UINT filterMax, UINT removeFlags) {
  if (!quitPending) return false;
  if (!(filterMin == 0 && filterMax == 0) && (WM_QUIT < filterMin || WM_QUIT > filterMax)) return false;
  *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(quitCode), 0, messageTime, POINT{0, 0}};
  if (removeFlags & PM_REMOVE) quitPending = false;
  return true;
}

}  // namespace

namespace wm {

void Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  POINT cursor{0, 0};
  backend::CursorScreenPosition(&cursor);
  Posted().push_back(MSG{window, message, wParam, lParam, ++messageTime, cursor});
}

bool QuitPending() { return quitPending; }

bool MessageWaiting() { return !Posted().empty(); }

void ResetMessageQueue() {
  Posted().clear();
  quitPending = false;
  quitCode = 0;
  messageTime = 0;
}

}  // namespace wm

BOOL PeekMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags) {
  if (!msg) return FALSE;
  if (playback::Playing() && playback::Current().beforePeek) playback::Current().beforePeek();
  backend::BeforePeek();
  if (TakePosted(msg, window, filterMin, filterMax, removeFlags)) return TRUE;
  // A recording being played brings in its next events before the
  // backend's: the backend's pump is where a frame starts.
  if (playback::Playing() && playback::Current().queueEmpty) {
    playback::Current().queueEmpty();
    if (TakePosted(msg, window, filterMin, filterMax, removeFlags)) return TRUE;
  }
  backend::PumpEvents();
  if (TakePosted(msg, window, filterMin, filterMax, removeFlags)) return TRUE;
  return TakeQuit(msg, filterMin, filterMax, removeFlags) ? TRUE : FALSE;
}

// Key messages carry everything the game reads already; no character
// messages are made.
BOOL TranslateMessage(const MSG* msg) {
  (void)msg;
  return FALSE;
}

LRESULT DispatchMessageA(const MSG* msg) {
  if (!msg || !msg->hwnd) return 0;
  return wm::SendToWindow(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

void PostQuitMessage(int exitCode) {
  quitPending = true;
  quitCode = exitCode;
}
