// Writes the screen-mode dialog as the desktop paints it when it opens (the
// desktop's font engine, the game's own dialog procedure) to standard output
// as a binary PPM, for the page's dialog to be compared with.
#include <cstdio>
#include <vector>

#include "app/app.h"
#include "platform/win32/dialog_manager.h"
#include "platform/win32/dialog_paint.h"
#include "res/resources.h"

int main() {
  SetModuleResources(&GameResources());
  const DialogTemplate* source = FindDialogResource(kScreenModeDialogId);
  if (!source) return 1;
  fontengine::Face* face = dialogs::OpenDialogFace(*source);
  DialogState* dialog = dialogs::CreateDialogState(*source, ScreenModeDialogProc, 0, dialogs::MeasureBaseUnits(face));
  std::vector<uint32_t> pixels(static_cast<size_t>(dialog->clientWidth) * dialog->clientHeight);
  Surface target{pixels.data(), dialog->clientWidth, dialog->clientHeight, dialog->clientWidth, false};
  dialogs::PaintDialog(*dialog, target, face);
  std::printf("P6\n%d %d\n255\n", dialog->clientWidth, dialog->clientHeight);
  for (uint32_t pixel : pixels) {
    unsigned char rgb[3] = {static_cast<unsigned char>(pixel >> 16), static_cast<unsigned char>(pixel >> 8),
                            static_cast<unsigned char>(pixel)};
    std::fwrite(rgb, 1, 3, stdout);
  }
  dialogs::DestroyDialogState(dialog);
  fontengine::CloseFace(face);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
