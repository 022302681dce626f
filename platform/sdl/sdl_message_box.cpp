// Message boxes as SDL's simple message box, texts decoded from Shift-JIS.
#include <SDL.h>

#include "platform/text/sjis.h"
#include "platform/win32/window_manager.h"

namespace backend {

// A box without a caption of its own carries the system's default title.
void ShowMessageBox(const char* text, const char* caption) {
  std::string title = caption ? ShiftJisToUtf8(caption) : "Error";
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), ShiftJisToUtf8(text).c_str(), nullptr);
}

}  // namespace backend
