/*
 * Draws through an image in memory shared with the X server, wrapped in an SDL surface.
 * X11ShmSurface creates, reuses or replaces the image to suit the window, the caller draws into
 * it, and X11ShmPut asks the server to copy it to the window. The pixels must stay unchanged while
 * the server may be reading them: putPending marks that span, which ends with a completion event
 * passed to X11ShmNoteEvent or with the round trip in WaitForPut.
 */
#include "platform/sdl/x11_shm_image.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

struct X11ShmImage {
  Display* display = nullptr;
  Window window = 0;
  GC gc = nullptr;
  XImage* image = nullptr;
  XShmSegmentInfo segment{};
  SDL_Surface* surface = nullptr;
  // The request of the last put, and whether the server may still be
  // reading the image for it.
  unsigned long putRequest = 0;
  bool putPending = false;
  int completionType = 0;
  // The server cannot take this window's image: SDL's surface stands in.
  bool unavailable = false;
};

namespace {

// The image being put (the game shows one picture at a time).
X11ShmImage* shown = nullptr;
// Set from the temporary error handler, since Xlib reports a refused attach through a callback and
// not through XShmAttach's return value.
bool attachFailed = false;
int (*formerErrorHandler)(Display*, XErrorEvent*) = nullptr;

int NoteAttachError(Display*, XErrorEvent*) {
  attachFailed = true;
  return 0;
}

// The server handles a connection's requests in order, so a round trip proves the put is done.
// False keeps queued events: a completion left there later finds nothing pending, or a newer put
// with a higher serial.
void WaitForPut(X11ShmImage* image) {
  if (!image->putPending) return;
  XSync(image->display, False);
  image->putPending = false;
}

// Frees the image and its memory; the server is done with it first.
void Free(X11ShmImage* image) {
  if (image->surface) SDL_FreeSurface(image->surface);
  image->surface = nullptr;
  if (image->image) {
    WaitForPut(image);
    XShmDetach(image->display, &image->segment);
    XSync(image->display, False);
    // The pixels belong to the shared segment, which shmdt unmaps below, not to the XImage.
    image->image->data = nullptr;
    XDestroyImage(image->image);
    shmdt(image->segment.shmaddr);
    image->image = nullptr;
  }
  if (image->gc) XFreeGC(image->display, image->gc);
  image->gc = nullptr;
}

// True when the window's colour channels lie as in SDL_PIXELFORMAT_RGB888, so the surface's pixels
// reach the server without conversion; Create checks the 32 bits a pixel separately.
bool XrgbWindow(Display* display, Window window, XWindowAttributes* attributes) {
  return SDL_BYTEORDER == SDL_LIL_ENDIAN && ImageByteOrder(display) == LSBFirst &&
         XGetWindowAttributes(display, window, attributes) && attributes->depth == 24 && attributes->visual &&
         attributes->visual->red_mask == 0xFF0000 && attributes->visual->green_mask == 0xFF00 &&
         attributes->visual->blue_mask == 0xFF;
}

// A shared image of WIDTH x HEIGHT for the window; false where the server
// cannot take one.
bool Create(X11ShmImage* image, int width, int height) {
  XWindowAttributes attributes;
  if (!XShmQueryExtension(image->display) || !XrgbWindow(image->display, image->window, &attributes)) return false;
  XImage* created = XShmCreateImage(image->display, attributes.visual, 24, ZPixmap, nullptr, &image->segment,
                                    static_cast<unsigned>(width), static_cast<unsigned>(height));
  if (!created) return false;
  if (created->bits_per_pixel != 32) {
    XDestroyImage(created);
    return false;
  }
  image->segment.shmid =
      shmget(IPC_PRIVATE, static_cast<size_t>(created->bytes_per_line) * created->height, IPC_CREAT | 0600);
  if (image->segment.shmid < 0) {
    XDestroyImage(created);
    return false;
  }
  image->segment.shmaddr = static_cast<char*>(shmat(image->segment.shmid, nullptr, 0));
  // Gone once both sides have let go of it, whatever happens to the program.
  shmctl(image->segment.shmid, IPC_RMID, nullptr);
  if (image->segment.shmaddr == reinterpret_cast<char*>(-1)) {
    XDestroyImage(created);
    return false;
  }
  image->segment.readOnly = False;
  created->data = image->segment.shmaddr;
  attachFailed = false;
  formerErrorHandler = XSetErrorHandler(NoteAttachError);
  XShmAttach(image->display, &image->segment);
  // XShmAttach only queues the request; the sync brings an error back while NoteAttachError is
  // still installed, before the former handler returns.
  XSync(image->display, False);
  XSetErrorHandler(formerErrorHandler);
  if (attachFailed) {
    created->data = nullptr;
    XDestroyImage(created);
    shmdt(image->segment.shmaddr);
    return false;
  }
  image->image = created;
  // The server assigns the extension's event numbers at run time, so the completion type is worked
  // out from their base.
  image->completionType = XShmGetEventBase(image->display) + ShmCompletion;
  XGCValues values{};
  values.graphics_exposures = False;
  image->gc = XCreateGC(image->display, image->window, GCGraphicsExposures, &values);
  image->surface = SDL_CreateRGBSurfaceWithFormatFrom(created->data, width, height, 32, created->bytes_per_line,
                                                      SDL_PIXELFORMAT_RGB888);
  if (!image->surface) {
    Free(image);
    return false;
  }
  return true;
}

}  // namespace

SDL_Surface* X11ShmSurface(SDL_Window* window, X11ShmImage** image) {
  if (*image && (*image)->unavailable) return nullptr;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  if (!*image) *image = new X11ShmImage;
  X11ShmImage* own = *image;
  int width = 0, height = 0;
  SDL_GetWindowSize(window, &width, &height);
  if (own->surface && own->window == info.info.x11.window && own->surface->w == width && own->surface->h == height) {
    // The same memory is about to be drawn into again, so the server has to be done reading it.
    WaitForPut(own);
    return own->surface;
  }
  Free(own);
  own->display = info.info.x11.display;
  own->window = info.info.x11.window;
  if (width <= 0 || height <= 0 || !Create(own, width, height)) {
    own->unavailable = true;
    return nullptr;
  }
  return own->surface;
}

bool X11ShmPut(X11ShmImage* image) {
  if (!image || !image->surface) return false;
  // Read before the put is queued, so the put's completion cannot carry a lower serial.
  image->putRequest = NextRequest(image->display);
  if (!XShmPutImage(image->display, image->window, image->gc, image->image, 0, 0, 0, 0,
                    static_cast<unsigned>(image->surface->w), static_cast<unsigned>(image->surface->h), True)) {
    return false;
  }
  image->putPending = true;
  shown = image;
  XFlush(image->display);
  return true;
}

void X11ReleaseShm(X11ShmImage** image) {
  if (!*image) return;
  Free(*image);
  if (shown == *image) shown = nullptr;
  delete *image;
  *image = nullptr;
}

// Clears the pending mark only for the latest put. With putRequest at 500, a late completion with
// serial 480 belongs to an earlier put and is ignored, while one with 500 or more ends the wait.
void X11ShmNoteEvent(int type, unsigned long window, unsigned long serial) {
  if (shown && shown->putPending && type == shown->completionType && window == shown->window &&
      serial >= shown->putRequest) {
    shown->putPending = false;
  }
}
