// Modal dialogs on SDL: a small window of their own, not resizable, at the
// dialog's client position, painted in software and presented through an
// SDL renderer; SDL's keyboard, mouse and pad events go to the dialog
// manager.
// The window ends as every window of the backend does (sdl_wayland.h):
// on Wayland it is hidden, not destroyed, when the dialog ends.
#include <SDL.h>

#include <vector>

#include "platform/backend_core.h"
#include "platform/sdl/sdl_gamepad.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/sdl_wayland.h"
#include "platform/sdl/sdl_window.h"
#include "platform/shift_jis.h"

namespace {

struct DialogWindow {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  fontengine::Face* face = nullptr;

  ~DialogWindow() {
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    EndSdlWindow(window);
    dialogs::CloseDialogFace(face);
  }
};

bool Open(DialogState& dialog, DialogWindow& shown) {
  POINT origin = SdlScreenPointOf(wm::ClientOrigin(dialog.window));
  shown.window = SdlCreateHiddenWindow(ShiftJisToUtf8(dialog.window->title).c_str(), origin.x, origin.y,
                                       dialog.clientWidth * SdlZoom(), dialog.clientHeight * SdlZoom());
  if (!shown.window) return false;
  dialog.window->backendData = shown.window;
  shown.renderer = SDL_CreateRenderer(shown.window, -1, SDL_RENDERER_PRESENTVSYNC);
  if (!shown.renderer) shown.renderer = SDL_CreateRenderer(shown.window, -1, SDL_RENDERER_SOFTWARE);
  if (!shown.renderer) return false;
  SdlSetIcon(shown.window, ProgramIconResource());
  // The picture is made at the dialog's own pixels; a zoomed or HiDPI window
  // scales it (nearest, crisp), and SDL maps the mouse back to its pixels.
  SDL_RenderSetLogicalSize(shown.renderer, dialog.clientWidth, dialog.clientHeight);
  shown.texture = SDL_CreateTexture(shown.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                    dialog.clientWidth, dialog.clientHeight);
  if (!shown.texture) return false;
  shown.face = dialogs::OpenDialogFace(*dialog.source);
  SDL_ShowWindow(shown.window);
  SDL_RaiseWindow(shown.window);
  return true;
}

void Present(const DialogState& dialog, DialogWindow& shown, std::vector<uint32_t>& pixels) {
  Surface target{pixels.data(), dialog.clientWidth, dialog.clientHeight, dialog.clientWidth, false};
  dialogs::PaintDialog(dialog, target, shown.face);
  SDL_UpdateTexture(shown.texture, nullptr, pixels.data(), dialog.clientWidth * 4);
  SDL_RenderClear(shown.renderer);
  SDL_RenderCopy(shown.renderer, shown.texture, nullptr, nullptr);
  SDL_RenderPresent(shown.renderer);
}

bool OfDialog(const DialogWindow& shown, Uint32 windowId) { return SDL_GetWindowFromID(windowId) == shown.window; }

void Handle(DialogState& dialog, const DialogWindow& shown, const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      dialogs::Close(dialog);
      break;
    case SDL_WINDOWEVENT:
      if (OfDialog(shown, event.window.windowID) && event.window.event == SDL_WINDOWEVENT_CLOSE) dialogs::Close(dialog);
      if (OfDialog(shown, event.window.windowID) && event.window.event == SDL_WINDOWEVENT_LEAVE) {
        dialogs::MouseMove(dialog, -1, -1);
      }
      break;
    case SDL_KEYDOWN:
      if (OfDialog(shown, event.key.windowID)) {
        dialogs::KeyDown(dialog, VirtualKeyOf(event.key.keysym.sym), (event.key.keysym.mod & KMOD_SHIFT) != 0);
      }
      break;
    case SDL_KEYUP:
      if (OfDialog(shown, event.key.windowID)) dialogs::KeyUp(dialog, VirtualKeyOf(event.key.keysym.sym));
      break;
    case SDL_MOUSEMOTION:
      if (OfDialog(shown, event.motion.windowID)) dialogs::MouseMove(dialog, event.motion.x, event.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (OfDialog(shown, event.button.windowID) && event.button.button == SDL_BUTTON_LEFT) {
        dialogs::MouseDown(dialog, event.button.x, event.button.y);
      }
      break;
    case SDL_MOUSEBUTTONUP:
      if (OfDialog(shown, event.button.windowID) && event.button.button == SDL_BUTTON_LEFT) {
        dialogs::MouseUp(dialog, event.button.x, event.button.y);
      }
      break;
    default:
      if (!SdlTakePadDevice(event)) SdlPadInDialog(dialog, event);
      break;
  }
}

}  // namespace

namespace backend {

DialogBaseUnits DialogUnitsFor(const DialogTemplate& source) { return dialogs::TemplateBaseUnits(source); }

bool RunModalDialog(DialogState& dialog) {
  DialogWindow shown;
  if (!Open(dialog, shown)) {
    dialog.window->backendData = nullptr;
    return false;
  }
  std::vector<uint32_t> pixels(static_cast<size_t>(dialog.clientWidth) * dialog.clientHeight);
  while (!dialog.ended) {
    Present(dialog, shown, pixels);
    SDL_Event event;
    if (!SDL_WaitEvent(&event)) break;
    do {
      Handle(dialog, shown, event);
    } while (!dialog.ended && SDL_PollEvent(&event));
  }
  dialog.window->backendData = nullptr;
  return dialog.ended;
}

}  // namespace backend
