// Message boxes as SDL's simple message box, texts decoded from Shift-JIS.
// Where SDL has no box to show (on Wayland it borrows zenity's, which may be
// missing), the message goes to standard error instead of nowhere.
#include <SDL.h>

#include <cstdio>

#include "platform/backend_core.h"
#include "platform/shift_jis.h"

namespace backend {

// A box without a caption of its own carries the system's default title.
void ShowMessageBox(const char* text, const char* caption) {
  std::string title = caption ? ShiftJisToUtf8(caption) : "Error";
  std::string message = ShiftJisToUtf8(text);
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), message.c_str(), nullptr) == 0) return;
  if (title.empty()) {
    std::fprintf(stderr, "zorbena: %s\n", message.c_str());
  } else {
    std::fprintf(stderr, "zorbena: %s: %s\n", title.c_str(), message.c_str());
  }
}

}  // namespace backend
