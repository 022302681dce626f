#include "platform/sdl/x11_window.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "platform/sdl/pointer_record.h"
#include "platform/sdl/x11_shm_image.h"

namespace {

struct X11Window {
  Display* display = nullptr;
  Window window = 0;
};

bool X11Of(SDL_Window* window, X11Window* x11) {
  if (!window) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  x11->display = info.info.x11.display;
  x11->window = info.info.x11.window;
  return x11->display && x11->window;
}

// Fixed size (minimum and maximum equal) and static gravity, or no size
// limits at all while full screen, so that the window manager can stretch
// the window over the display.
void SetSizeHints(const X11Window& x11, int width, int height, bool fixed) {
  XSizeHints* hints = XAllocSizeHints();
  if (!hints) return;
  long supplied = 0;
  XGetWMNormalHints(x11.display, x11.window, hints, &supplied);
  hints->flags |= PWinGravity | USPosition;
  hints->win_gravity = StaticGravity;
  if (fixed) {
    hints->flags |= PMinSize | PMaxSize;
    hints->min_width = hints->max_width = width;
    hints->min_height = hints->max_height = height;
  } else {
    hints->flags &= ~(PMinSize | PMaxSize);
  }
  XSetWMNormalHints(x11.display, x11.window, hints);
  XFree(hints);
}

bool IsMapped(const X11Window& x11) {
  XWindowAttributes attributes;
  return XGetWindowAttributes(x11.display, x11.window, &attributes) && attributes.map_state != IsUnmapped;
}

// A window manager is the one client that redirects the root window's
// substructure (maps, placements) to itself.
bool WindowManagerRuns(Display* display) {
  XWindowAttributes root;
  return XGetWindowAttributes(display, DefaultRootWindow(display), &root) &&
         (root.all_event_masks & SubstructureRedirectMask) != 0;
}

// The window put in full screen by the program itself, and its place before.
struct CoveringWindow {
  Window window = 0;
  int x = 0, y = 0, width = 0, height = 0;
};
CoveringWindow covering;

// What a window manager does for _NET_WM_STATE_FULLSCREEN, where none runs:
// the window covers its display, on top of the others.
void CoverDisplay(SDL_Window* window, const X11Window& x11) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(x11.display, x11.window, &attributes)) return;
  if (covering.window != x11.window) {
    // Unmanaged, the window is the root's own child: its place is the root's.
    covering = CoveringWindow{x11.window, attributes.x, attributes.y, attributes.width, attributes.height};
  }
  SDL_Rect bounds{0, 0, DisplayWidth(x11.display, DefaultScreen(x11.display)),
                  DisplayHeight(x11.display, DefaultScreen(x11.display))};
  const int display = SDL_GetWindowDisplayIndex(window);
  if (display >= 0) SDL_GetDisplayBounds(display, &bounds);
  SetSizeHints(x11, bounds.w, bounds.h, false);
  XMoveResizeWindow(x11.display, x11.window, bounds.x, bounds.y, static_cast<unsigned>(bounds.w),
                    static_cast<unsigned>(bounds.h));
  XRaiseWindow(x11.display, x11.window);
}

// The window back where it was before it covered the display.
void Uncover(const X11Window& x11) {
  SetSizeHints(x11, covering.width, covering.height, true);
  XMoveResizeWindow(x11.display, x11.window, covering.x, covering.y, static_cast<unsigned>(covering.width),
                    static_cast<unsigned>(covering.height));
  covering = CoveringWindow{};
}

// The pointer's place relative to each of the connection's windows, kept
// from the events once X11TakeEvents has run.
bool trackingPointer = false;
std::unordered_map<Window, PointerRecord> pointerRecords;
// The input extension's major opcode (0 where there is none), asked once.
int inputOpcode = -1;

void Note(Window window, PointerNews news, int x, int y) { NotePointerNews(&pointerRecords[window], news, x, y); }

// SDL takes the pointer's moves and buttons from the input extension where
// the server has it; the places are fixed-point there, the pixel the
// pointer is in their whole part, as the server's pointer query gives it.
void NoteInputEvent(const XGenericEventCookie& cookie) {
  if (inputOpcode < 0) {
    int event = 0, error = 0;
    if (!XQueryExtension(cookie.display, "XInputExtension", &inputOpcode, &event, &error)) inputOpcode = 0;
  }
  if (inputOpcode == 0 || cookie.extension != inputOpcode || !cookie.data) return;
  switch (cookie.evtype) {
    case XI_Motion:
    case XI_ButtonPress:
    case XI_ButtonRelease: {
      const auto* event = static_cast<const XIDeviceEvent*>(cookie.data);
      // A touch's emulated pointer: asked of the server instead.
      if (event->flags & XIPointerEmulated) {
        Note(event->event, PointerNews::WindowChanged, 0, 0);
      } else {
        Note(event->event, PointerNews::Moved, static_cast<int>(std::floor(event->event_x)),
             static_cast<int>(std::floor(event->event_y)));
      }
      break;
    }
    case XI_Enter:
    case XI_Leave: {
      const auto* event = static_cast<const XIEnterEvent*>(cookie.data);
      Note(event->event, cookie.evtype == XI_Enter ? PointerNews::Entered : PointerNews::Left,
           static_cast<int>(std::floor(event->event_x)), static_cast<int>(std::floor(event->event_y)));
      break;
    }
    case XI_TouchBegin:
    case XI_TouchUpdate:
    case XI_TouchEnd:
      Note(static_cast<const XIDeviceEvent*>(cookie.data)->event, PointerNews::WindowChanged, 0, 0);
      break;
    default:
      break;
  }
}

void NoteX11Event(const XEvent& event) {
  const Window window = event.xany.window;
  switch (event.type) {
    case GenericEvent:
      NoteInputEvent(event.xcookie);
      break;
    case MotionNotify:
      Note(window, event.xmotion.same_screen ? PointerNews::Moved : PointerNews::Left, event.xmotion.x,
           event.xmotion.y);
      break;
    case ButtonPress:
    case ButtonRelease:
      Note(window, event.xbutton.same_screen ? PointerNews::Moved : PointerNews::Left, event.xbutton.x,
           event.xbutton.y);
      break;
    case EnterNotify:
      Note(window, event.xcrossing.same_screen ? PointerNews::Entered : PointerNews::Left, event.xcrossing.x,
           event.xcrossing.y);
      break;
    case LeaveNotify:
      Note(window, PointerNews::Left, event.xcrossing.x, event.xcrossing.y);
      break;
    // A window manager tells of a move of its frame by a ConfigureNotify of
    // its own making, which lands here too.
    case ConfigureNotify:
    case GravityNotify:
    case MapNotify:
    case UnmapNotify:
    case ReparentNotify:
    case FocusIn:
    case FocusOut:
      Note(window, PointerNews::WindowChanged, 0, 0);
      break;
    case DestroyNotify:
      pointerRecords.erase(event.xdestroywindow.window);
      break;
    default:
      // A put's completion names its drawable where other events name their window.
      X11ShmNoteEvent(event.type, window, event.xany.serial);
      break;
  }
}

// SDL hands every X event over as a system event as it takes it in; they
// end here, so that no queue holds them.
int TakeX11Event(void*, SDL_Event* event) {
  if (event->type != SDL_SYSWMEVENT) return 1;
  const SDL_SysWMmsg* message = event->syswm.msg;
  if (message && message->subsystem == SDL_SYSWM_X11) NoteX11Event(message->msg.x11.event);
  return 0;
}

}  // namespace

void X11TakeEvents() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || SDL_strcmp(driver, "x11") != 0) return;
  SDL_SetEventFilter(TakeX11Event, nullptr);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  trackingPointer = true;
}

bool X11PlaceClient(SDL_Window* window, int x, int y, int width, int height) {
  X11Window x11;
  if (!X11Of(window, &x11)) return false;
  SetSizeHints(x11, width, height, true);
  XMoveResizeWindow(x11.display, x11.window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XFlush(x11.display);
  return true;
}

bool X11SetFullScreen(SDL_Window* window, bool fullScreen) {
  X11Window x11;
  if (!X11Of(window, &x11)) return false;
  // Without a window manager nobody would carry out the request: the
  // window would keep its place and size, the picture squeezed into it.
  if (fullScreen ? !WindowManagerRuns(x11.display) : covering.window == x11.window) {
    if (fullScreen) {
      CoverDisplay(window, x11);
    } else {
      Uncover(x11);
    }
    XFlush(x11.display);
    return true;
  }
  Atom state = XInternAtom(x11.display, "_NET_WM_STATE", False);
  Atom fullScreenState = XInternAtom(x11.display, "_NET_WM_STATE_FULLSCREEN", False);
  if (fullScreen) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(x11.display, x11.window, &attributes)) {
      SetSizeHints(x11, attributes.width, attributes.height, false);
    }
  }
  if (IsMapped(x11)) {
    // A mapped window asks the window manager (the EWMH protocol).
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = x11.window;
    event.xclient.message_type = state;
    event.xclient.format = 32;
    event.xclient.data.l[0] = fullScreen ? 1 : 0;  // _NET_WM_STATE_ADD or _REMOVE
    event.xclient.data.l[1] = static_cast<long>(fullScreenState);
    event.xclient.data.l[3] = 1;  // from a normal application
    XSendEvent(x11.display, DefaultRootWindow(x11.display), False, SubstructureNotifyMask | SubstructureRedirectMask,
               &event);
  } else if (fullScreen) {
    // An unmapped window states it in its property, read when it is mapped.
    XChangeProperty(x11.display, x11.window, state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&fullScreenState), 1);
  } else {
    XDeleteProperty(x11.display, x11.window, state);
  }
  XFlush(x11.display);
  return true;
}

bool X11PointerInClient(SDL_Window* window, int* x, int* y) {
  X11Window x11;
  if (!X11Of(window, &x11)) return false;
  if (trackingPointer) {
    auto found = pointerRecords.find(x11.window);
    if (found != pointerRecords.end() && PointerKnown(found->second, x, y)) return true;
  }
  Window root = 0, child = 0;
  int rootX = 0, rootY = 0;
  unsigned int buttons = 0;
  // False when the pointer is on another screen: no position to give.
  if (!XQueryPointer(x11.display, x11.window, &root, &child, &rootX, &rootY, x, y, &buttons)) return false;
  if (trackingPointer) NotePointerAsked(&pointerRecords[x11.window], *x, *y);
  return true;
}

bool X11SetIcons(SDL_Window* window, const IconGroup& icons) {
  X11Window x11;
  if (!X11Of(window, &x11)) return false;
  std::vector<const IconImage*> images;
  images.reserve(icons.imageCount);
  for (int i = 0; i < icons.imageCount; ++i) images.push_back(&icons.images[i]);
  std::sort(images.begin(), images.end(),
            [](const IconImage* a, const IconImage* b) { return a->width * a->height > b->width * b->height; });
  // The property's items are C longs, whatever their width: width, height,
  // then ARGB pixels, one image after another.
  std::vector<long> property;
  for (const IconImage* image : images) {
    property.push_back(image->width);
    property.push_back(image->height);
    for (int i = 0; i < image->width * image->height; ++i) property.push_back(static_cast<long>(image->pixels[i]));
  }
  if (property.empty()) return true;
  XChangeProperty(x11.display, x11.window, XInternAtom(x11.display, "_NET_WM_ICON", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<unsigned char*>(property.data()),
                  static_cast<int>(property.size()));
  XFlush(x11.display);
  return true;
}
