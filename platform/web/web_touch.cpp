#include "platform/web/web_touch.h"
#include "platform/backend_core.h"

#include "platform/web/web_state.h"

namespace {

bool IsRelease(const web::PageEvent& event) {
  return event.kind == web::PageEventKind::MouseUp || event.kind == web::PageEventKind::KeyUp;
}

bool IsPress(const web::PageEvent& event) {
  return event.kind == web::PageEventKind::MouseDown || event.kind == web::PageEventKind::KeyDown;
}

// The frame count when the last tapped press was taken in: the frame that
// runs next is the first to see it.
int32_t tapPressedBefore = -1;
// A tapped release taken from the page too early; the events after it stay
// in the page's queue meanwhile, so that their order is kept.
bool releaseHeld = false;
web::PageEvent heldRelease{};

}  // namespace

namespace web {

PageEvent NextEventForGame() {
  if (releaseHeld) {
    if (framesRun == tapPressedBefore) return PageEvent{};
    releaseHeld = false;
    return heldRelease;
  }
  PageEvent event = NextPageEvent();
  if (!event.tapped) return event;
  if (IsPress(event)) tapPressedBefore = framesRun;
  // An inactive game runs no frame to wait for (and its tap would do
  // nothing anyway): the release is handed on.
  if (IsRelease(event) && framesRun == tapPressedBefore && wm::ApplicationActive()) {
    releaseHeld = true;
    heldRelease = event;
    return PageEvent{};
  }
  return event;
}

}  // namespace web
