// Modal dialogs in the page: the dialog is drawn on the canvas at its own
// size, pixel for pixel as the desktop draws it (dialog_paint.h), and the
// canvas' mouse and keyboard, and the pads, go to the dialog manager until
// it ends.
#include <vector>

#include "platform/backend.h"
#include "platform/backend_core.h"
#include "platform/web/web_gamepad.h"
#include "platform/web/web_page.h"
#include "platform/web/web_state.h"

namespace {

int DialogX(const DialogState& dialog, const web::PageEvent& event) {
  return static_cast<int>(event.x * dialog.clientWidth / (event.shownWidth > 0 ? event.shownWidth : 1));
}

int DialogY(const DialogState& dialog, const web::PageEvent& event) {
  return static_cast<int>(event.y * dialog.clientHeight / (event.shownHeight > 0 ? event.shownHeight : 1));
}

void Handle(DialogState& dialog, const web::PageEvent& event) {
  switch (event.kind) {
    case web::PageEventKind::MouseMove:
      dialogs::MouseMove(dialog, DialogX(dialog, event), DialogY(dialog, event));
      break;
    case web::PageEventKind::MouseLeave:
      dialogs::MouseMove(dialog, -1, -1);
      break;
    case web::PageEventKind::MouseDown:
      if (event.code == 0) dialogs::MouseDown(dialog, DialogX(dialog, event), DialogY(dialog, event));
      break;
    case web::PageEventKind::MouseUp:
      if (event.code == 0) dialogs::MouseUp(dialog, DialogX(dialog, event), DialogY(dialog, event));
      break;
    case web::PageEventKind::KeyDown:
      dialogs::KeyDown(dialog, static_cast<WPARAM>(event.code), event.shift);
      break;
    case web::PageEventKind::KeyUp:
      dialogs::KeyUp(dialog, static_cast<WPARAM>(event.code));
      break;
    case web::PageEventKind::Blur:
      web::pageFocused = false;
      break;
    case web::PageEventKind::Focus:
      web::pageFocused = true;
      break;
    case web::PageEventKind::None:
      break;
  }
}

}  // namespace

namespace backend {

DialogBaseUnits DialogUnitsFor(const DialogTemplate& source) { return dialogs::TemplateBaseUnits(source); }

bool RunModalDialog(DialogState& dialog) {
  fontengine::Face* face = dialogs::OpenDialogFace(*dialog.source);
  std::vector<uint32_t> pixels(static_cast<size_t>(dialog.clientWidth) * dialog.clientHeight);
  Surface target{pixels.data(), dialog.clientWidth, dialog.clientHeight, dialog.clientWidth, false};
  web::SizeCanvas(dialog.clientWidth, dialog.clientHeight, dialog.clientWidth, dialog.clientHeight,
                  web::CanvasFit::Dialog);
  while (!dialog.ended) {
    dialogs::PaintDialog(dialog, target, face);
    web::ShowPicture(pixels.data(), dialog.clientWidth, dialog.clientWidth, dialog.clientHeight, -1);
    // The pads have no events: while one is connected they are read at
    // about the display's rate.
    web::PageEvent event = web::NextPageEvent();
    bool padActed = web::ReadPadsForDialog(dialog);
    while (event.kind == web::PageEventKind::None && !padActed) {
      web::WaitForPageEvent(web::PadsConnected() ? 16 : 1000);
      event = web::NextPageEvent();
      padActed = web::ReadPadsForDialog(dialog);
    }
    for (; event.kind != web::PageEventKind::None && !dialog.ended; event = web::NextPageEvent()) {
      Handle(dialog, event);
    }
  }
  dialogs::CloseDialogFace(face);
  return true;
}

}  // namespace backend
