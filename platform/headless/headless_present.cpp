// Headless presentation: no display. The desktop is 1920 x 1080 at 60 Hz in
// X8R8G8B8; every device type can be had (tests make them fail by fault
// injection); the scripted device loss (headless::deviceLoss) decides the
// cooperative level; a successful present is counted; when
// headless::pngDirectory is set, every present writes the back buffer's
// colours as DIR/frame-NNNNNN.png (headless::currentFrame, six digits),
// until a picture cannot be written (headless::pictureWriteError); the
// pictures are encoded in the background (headless::WritePicture). With
// headless::hashPictures, every present's picture hash is kept.
#include <cstdio>
#include <string>

#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/headless/headless_present.h"
#include "platform/headless/picture_hasher.h"
#include "platform/headless/picture_writer.h"

namespace headless {
int64_t presentedFrames = 0;
}  // namespace headless

namespace presenter {

struct Presenter {};

namespace {

void WritePng(const Surface& backBuffer) {
  char name[32];
  std::snprintf(name, sizeof name, "/frame-%06d.png", static_cast<int>(headless::currentFrame));
  headless::WritePicture(headless::pngDirectory + name, backBuffer);
}

}  // namespace

bool DesktopDisplayMode(D3DDISPLAYMODE* mode) {
  *mode = D3DDISPLAYMODE{headless::kDesktopWidth, headless::kDesktopHeight, 60, D3DFMT_X8R8G8B8};
  return true;
}

Presenter* Open(HWND, D3DDEVTYPE, DWORD, const D3DPRESENT_PARAMETERS&) { return new Presenter; }

HRESULT CooperativeLevel(Presenter*) { return CooperativeLevelOf(headless::deviceLoss); }

HRESULT Reset(Presenter*, const D3DPRESENT_PARAMETERS&) {
  if (headless::deviceLoss == DeviceLoss::Lost) return D3DERR_DEVICELOST;
  headless::deviceLoss = DeviceLoss::None;
  return D3D_OK;
}

int DrawingThreads() { return headless::drawingThreads; }

// Every frame's picture is written, also while the device is lost: drawing
// goes on then, only the presentation fails. A picture is written as its
// frame is presented, so that the run stops at once when its file cannot be
// opened.
HRESULT Present(Presenter*, const Surface& backBuffer) {
  if (!headless::pngDirectory.empty() && headless::pictureWriteError.empty()) {
    frame_drawing::WaitForDrawing();
    WritePng(backBuffer);
  }
  if (headless::hashPictures) {
    frame_drawing::WhenDrawn(backBuffer, [frame = headless::currentFrame](const Surface& picture) {
      headless::HashPicture(frame, picture);
    });
  }
  if (headless::deviceLoss != DeviceLoss::None) return D3DERR_DEVICELOST;
  ++headless::presentedFrames;
  return D3D_OK;
}

// The pictures of the frames presented are complete when the device goes.
void Close(Presenter* presenter) {
  headless::FinishPictures();
  delete presenter;
}

}  // namespace presenter
