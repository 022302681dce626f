// e2e_probe: the X11 and file chores of the end-to-end test, one subcommand
// a call. Pictures are grabbed from a window with XGetImage and compared with
// the 320 x 240 frames zorbena-replay writes: the window's picture must be the
// frame scaled by a whole factor, every block of the scale uniform, centred,
// with black bars around it where the window is not 4:3.
//
//   grab WIN OUT.png                      the window's picture
//   match SHOT.png REF.png...             which frames the picture shows
//   wait-match WIN MS OUT.png REF.png...  poll until the window shows one of them
//   wait-still WIN STILL_MS MS OUT.png    poll until the picture holds still
//   hold-still WIN MS SHOT.png            the picture stays SHOT for MS
//   wait-change WIN MS SHOT.png           poll until the picture is not SHOT
//   close WIN                             send WM_DELETE_WINDOW
//   decoy [X Y]                           map a window of our own (at X Y), print its id, live until killed
//   cover WIN MS                          map a window over WIN for MS, then take it away
//   frame SHOT.png OUT.png                the 320 x 240 frame a whole-scale picture shows
//   count-frames WIN MS [moving]          presents to WIN for MS: "FRAMES LATE LONGEST_MS"; moving:
//                                         the pointer moved 2 pixels to the right every 4 ms meanwhile
//                                         and back in one jump every half second, so that every frame
//                                         sees it somewhere else
//   wm                                    the least window manager that does full screen, until killed
//   watch-maps                            prints "ready", then "WIN icon|no-icon NAME" each time a
//                                         window is mapped, whether _NET_WM_ICON was there, until killed
//   rms FILE FROM [TO]                    RMS of the 16-bit samples between two byte offsets
//   bounds WIN RRGGBB                     the rectangle around every pixel of that colour: X Y W H
//   wait-find WIN MS SCALE SPOTS OUT.png REF.png...
//                                         poll until a frame at SCALE shows somewhere inside the
//                                         window, wrong in at most SPOTS squares of 32 x 32 frame
//                                         pixels (the game's cursor elsewhere): X Y REF
//
// Exit status 0 on success, 1 when the check fails (with one line saying
// why on standard error), 2 for a wrong call.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kPictureWidth = 320;
constexpr int kPictureHeight = 240;
constexpr int kPollMilliseconds = 20;

// An RGB picture, one 0xRRGGBB word a pixel.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;

  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  bool operator==(const Picture&) const = default;
};

int Fail(const std::string& why) {
  std::fprintf(stderr, "e2e_probe: %s\n", why.c_str());
  return 1;
}

int Usage() {
  std::fprintf(stderr, "e2e_probe: wrong call; see the head of e2e_probe.cpp\n");
  return 2;
}

using Clock = std::chrono::steady_clock;

Clock::time_point After(long milliseconds) { return Clock::now() + std::chrono::milliseconds(milliseconds); }

void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(kPollMilliseconds)); }

bool ReadPng(const std::string& path, Picture* picture) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_BGRA;
  picture->width = static_cast<int>(image.width);
  picture->height = static_cast<int>(image.height);
  picture->pixels.assign(static_cast<size_t>(image.width) * image.height, 0);
  if (!png_image_finish_read(&image, nullptr, picture->pixels.data(), 0, nullptr)) return false;
  // Alpha means nothing in these pictures.
  for (uint32_t& pixel : picture->pixels) pixel &= 0xFFFFFF;
  return true;
}

bool WritePng(const std::string& path, const Picture& picture) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_BGRA;
  std::vector<uint32_t> opaque = picture.pixels;
  for (uint32_t& pixel : opaque) pixel |= 0xFF000000;
  return png_image_write_to_file(&image, path.c_str(), 0, opaque.data(), 0, nullptr) != 0;
}

// The one connection of a call, closed when the program ends.
Display* connection = nullptr;

void CloseConnection() {
  if (connection) XCloseDisplay(connection);
  connection = nullptr;
}

Display* OpenDisplay() {
  connection = XOpenDisplay(nullptr);
  if (!connection) {
    std::fprintf(stderr, "e2e_probe: cannot open the display\n");
    return nullptr;
  }
  std::atexit(CloseConnection);
  return connection;
}

// Any X error (a window gone between two calls) makes the grab fail instead
// of ending the program.
bool xFailed = false;
int NoteXError(Display*, XErrorEvent*) {
  xFailed = true;
  return 0;
}

bool Grab(Display* display, Window window, Picture* picture) {
  xFailed = false;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes) || xFailed) return false;
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  XSync(display, False);
  if (!image || xFailed) {
    if (image) XDestroyImage(image);
    return false;
  }
  picture->width = attributes.width;
  picture->height = attributes.height;
  picture->pixels.resize(static_cast<size_t>(attributes.width) * attributes.height);
  for (int y = 0; y < attributes.height; ++y) {
    for (int x = 0; x < attributes.width; ++x) {
      unsigned long pixel = XGetPixel(image, x, y);
      uint32_t red = static_cast<uint32_t>((pixel & image->red_mask) >> __builtin_ctzl(image->red_mask));
      uint32_t green = static_cast<uint32_t>((pixel & image->green_mask) >> __builtin_ctzl(image->green_mask));
      uint32_t blue = static_cast<uint32_t>((pixel & image->blue_mask) >> __builtin_ctzl(image->blue_mask));
      picture->pixels[static_cast<size_t>(y) * attributes.width + x] = red << 16 | green << 8 | blue;
    }
  }
  XDestroyImage(image);
  return true;
}

// Where the 320 x 240 frame stands in a window's picture: 4:3, centred, the
// window's whole width or whole height.
struct Fit {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;

  // The whole-number scale, or 0 when the frame is not shown at one.
  int WholeScale() const {
    int scale = width / kPictureWidth;
    return scale >= 1 && width == scale * kPictureWidth && height == scale * kPictureHeight ? scale : 0;
  }
  // The frame pixel a window column or row shows.
  int FrameX(int x) const { return (x - left) * kPictureWidth / width; }
  int FrameY(int y) const { return (y - top) * kPictureHeight / height; }
  bool Inside(int x, int y) const { return x >= left && x < left + width && y >= top && y < top + height; }
};

Fit FitOf(const Picture& shot) {
  Fit fit;
  if (shot.width * kPictureHeight > shot.height * kPictureWidth) {
    fit.height = shot.height;
    fit.width = shot.height * kPictureWidth / kPictureHeight;
  } else {
    fit.width = shot.width;
    fit.height = shot.width * kPictureHeight / kPictureWidth;
  }
  fit.left = (shot.width - fit.width) / 2;
  fit.top = (shot.height - fit.height) / 2;
  return fit;
}

bool ClearlyDifferent(uint32_t a, uint32_t b) {
  for (int shift = 0; shift < 24; shift += 8) {
    int difference = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (difference >= 48 || difference <= -48) return true;
  }
  return false;
}

// The vertical block edges, in rows through the middle of each frame row,
// whose window pixel is cut near its middle yet shows one side unmixed.
long UnblendedEdges(const Picture& shot, const Picture& ref, const Fit& fit) {
  long unblended = 0;
  for (int frameY = 0; frameY < kPictureHeight; ++frameY) {
    int y = fit.top + (2 * frameY + 1) * fit.height / (2 * kPictureHeight);
    for (int frameX = 1; frameX < kPictureWidth; ++frameX) {
      uint32_t leftSide = ref.At(frameX - 1, frameY), rightSide = ref.At(frameX, frameY);
      if (!ClearlyDifferent(leftSide, rightSide)) continue;
      // The edge lies at window x = left + frameX * width / 320; its pixel is
      // cut at the remainder's share of it.
      long remainder = static_cast<long>(frameX) * fit.width % kPictureWidth;
      if (remainder < kPictureWidth / 4 || remainder > 3 * kPictureWidth / 4) continue;
      int x = fit.left + static_cast<int>(static_cast<long>(frameX) * fit.width / kPictureWidth);
      uint32_t seen = shot.At(x, y);
      if (seen == leftSide || seen == rightSide) ++unblended;
    }
  }
  return unblended;
}

// How SHOT differs from REF scaled into it: `why` is empty when it does not.
// At a whole scale every block must be uniform and the frame's pixel; at any
// other scale the window pixels whose neighbours on all four sides show the
// same frame pixel must be that pixel exactly, and a window pixel that a
// block edge cuts near its middle (a quarter to three quarters) must blend
// the two sides where they differ clearly: a plain nearest scale would give
// blocks of uneven size instead (4 and 5 window pixels at 4.5).
struct Comparison {
  std::string why;
  long wrongPixels = 0;  // frame pixels that differ
};

Comparison Difference(const Picture& shot, const Picture& ref) {
  constexpr long kAll = long{kPictureWidth} * kPictureHeight;
  if (ref.width != kPictureWidth || ref.height != kPictureHeight) return {"the frame is not 320 x 240", kAll};
  Fit fit = FitOf(shot);
  if (fit.width < kPictureWidth) return {"the window is smaller than 320 x 240", kAll};
  int scale = fit.WholeScale();
  long barPixels = 0;
  std::vector<char> wrong(static_cast<size_t>(kAll), 0);
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      if (!fit.Inside(x, y)) {
        if (shot.At(x, y) != 0) ++barPixels;
        continue;
      }
      int frameX = fit.FrameX(x), frameY = fit.FrameY(y);
      if (!scale) {
        bool interior = fit.Inside(x - 1, y - 1) && fit.Inside(x + 1, y + 1) && fit.FrameX(x - 1) == frameX &&
                        fit.FrameX(x + 1) == frameX && fit.FrameY(y - 1) == frameY && fit.FrameY(y + 1) == frameY;
        if (!interior) continue;
      }
      if (shot.At(x, y) != ref.At(frameX, frameY)) wrong[static_cast<size_t>(frameY) * kPictureWidth + frameX] = 1;
    }
  }
  long unblended = scale ? 0 : UnblendedEdges(shot, ref, fit);
  long wrongPixels = 0;
  int firstX = -1, firstY = -1;
  int minX = kPictureWidth, minY = kPictureHeight, maxX = -1, maxY = -1;
  for (int y = 0; y < kPictureHeight; ++y) {
    for (int x = 0; x < kPictureWidth; ++x) {
      if (!wrong[static_cast<size_t>(y) * kPictureWidth + x]) continue;
      if (wrongPixels++ == 0) {
        firstX = x;
        firstY = y;
      }
      minX = std::min(minX, x);
      minY = std::min(minY, y);
      maxX = std::max(maxX, x);
      maxY = std::max(maxY, y);
    }
  }
  if (barPixels == 0 && wrongPixels == 0 && unblended == 0) return {};
  char text[360];
  std::snprintf(text, sizeof text,
                "%ld non-black bar pixels; %ld block edges not blended; %ld of 76800 frame pixels differ (the frame at "
                "%dx%d+%d+%d, scale %s), "
                "within x %d..%d y %d..%d; first at (%d, %d), frame %06x",
                barPixels, unblended, wrongPixels, fit.width, fit.height, fit.left, fit.top,
                scale ? std::to_string(scale).c_str() : "not whole", minX, maxX, minY, maxY, firstX, firstY,
                firstX >= 0 ? ref.At(firstX, firstY) : 0);
  return {text, wrongPixels};
}

Window ParseWindow(const char* text) { return static_cast<Window>(std::strtoul(text, nullptr, 0)); }

struct Refs {
  std::vector<std::string> names;
  std::vector<Picture> pictures;
};

bool LoadRefs(char** names, int count, Refs* refs) {
  for (int i = 0; i < count; ++i) {
    Picture picture;
    if (!ReadPng(names[i], &picture)) {
      std::fprintf(stderr, "e2e_probe: cannot read %s\n", names[i]);
      return false;
    }
    refs->names.push_back(names[i]);
    refs->pictures.push_back(std::move(picture));
  }
  return !refs->names.empty();
}

// Prints every frame the picture shows; true if there is one.
bool PrintMatches(const Picture& shot, const Refs& refs) {
  bool any = false;
  for (size_t i = 0; i < refs.pictures.size(); ++i) {
    if (Difference(shot, refs.pictures[i]).why.empty()) {
      std::printf("%s\n", refs.names[i].c_str());
      any = true;
    }
  }
  return any;
}

// The closest frame and how it differs, for the failure message.
std::string Closest(const Picture& shot, const Refs& refs) {
  std::string best;
  long bestCount = -1;
  for (size_t i = 0; i < refs.pictures.size(); ++i) {
    Comparison comparison = Difference(shot, refs.pictures[i]);
    if (bestCount < 0 || comparison.wrongPixels < bestCount) {
      bestCount = comparison.wrongPixels;
      best = refs.names[i] + ": " + comparison.why;
    }
  }
  return best;
}

int Match(int argc, char** argv) {
  if (argc < 2) return Usage();
  Picture shot;
  if (!ReadPng(argv[0], &shot)) return Fail(std::string("cannot read ") + argv[0]);
  Refs refs;
  if (!LoadRefs(argv + 1, argc - 1, &refs)) return 2;
  if (PrintMatches(shot, refs)) return 0;
  return Fail(std::string(argv[0]) + " shows none of the frames; closest " + Closest(shot, refs));
}

int GrabCommand(int argc, char** argv) {
  if (argc != 2) return Usage();
  Display* display = OpenDisplay();
  if (!display) return 1;
  Picture shot;
  if (!Grab(display, ParseWindow(argv[0]), &shot)) return Fail("cannot grab the window");
  if (!WritePng(argv[1], shot)) return Fail(std::string("cannot write ") + argv[1]);
  return 0;
}

int WaitMatch(int argc, char** argv) {
  if (argc < 4) return Usage();
  Display* display = OpenDisplay();
  if (!display) return 1;
  Window window = ParseWindow(argv[0]);
  auto deadline = After(std::atol(argv[1]));
  Refs refs;
  if (!LoadRefs(argv + 3, argc - 3, &refs)) return 2;
  Picture shot;
  bool grabbed = false;
  do {
    grabbed = Grab(display, window, &shot) || grabbed;
    if (grabbed && PrintMatches(shot, refs)) {
      WritePng(argv[2], shot);
      return 0;
    }
    Pause();
  } while (Clock::now() < deadline);
  if (!grabbed) return Fail("cannot grab the window");
  WritePng(argv[2], shot);
  return Fail(std::string("the window never showed the frame; last picture ") + argv[2] + ", closest " +
              Closest(shot, refs));
}

int WaitStill(int argc, char** argv) {
  if (argc != 4) return Usage();
  Display* display = OpenDisplay();
  if (!display) return 1;
  Window window = ParseWindow(argv[0]);
  auto still = std::chrono::milliseconds(std::atol(argv[1]));
  auto deadline = After(std::atol(argv[2]));
  Picture last, shot;
  auto since = Clock::now();
  while (Clock::now() < deadline) {
    if (Grab(display, window, &shot)) {
      if (!(shot == last)) {
        last = shot;
        since = Clock::now();
      } else if (Clock::now() - since >= still) {
        return WritePng(argv[3], last) ? 0 : Fail(std::string("cannot write ") + argv[3]);
      }
    }
    Pause();
  }
  if (!last.pixels.empty()) WritePng(argv[3], last);
  return Fail("the picture did not hold still in time");
}

int HoldStill(int argc, char** argv) {
  if (argc != 3) return Usage();
  Display* display = OpenDisplay();
  if (!display) return 1;
  Window window = ParseWindow(argv[0]);
  Picture expected;
  if (!ReadPng(argv[2], &expected)) return Fail(std::string("cannot read ") + argv[2]);
  auto deadline = After(std::atol(argv[1]));
  Picture shot;
  while (Clock::now() < deadline) {
    if (!Grab(display, window, &shot)) return Fail("cannot grab the window");
    if (!(shot == expected)) {
      WritePng(std::string(argv[2]) + ".moved.png", shot);
      return Fail(std::string("the picture changed from ") + argv[2]);
    }
    Pause();
  }
  return 0;
}

int WaitChange(int argc, char** argv) {
  if (argc != 3) return Usage();
  Display* display = OpenDisplay();
  if (!display) return 1;
  Window window = ParseWindow(argv[0]);
  Picture expected;
  if (!ReadPng(argv[2], &expected)) return Fail(std::string("cannot read ") + argv[2]);
  auto deadline = After(std::atol(argv[1]));
  Picture shot;
  do {
    if (Grab(display, window, &shot) && !(shot == expected)) return 0;
    Pause();
  } while (Clock::now() < deadline);
  return Fail(std::string("the picture stayed ") + argv[2]);
}

// The message a window manager sends when the user closes a window.
int Close(int argc, char** argv) {
  if (argc != 1) return Usage();
  Display* display = OpenDisplay();
  if (!display) return 1;
  Window window = ParseWindow(argv[0]);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
  return xFailed ? Fail("cannot send to the window") : 0;
}

// A plain window to take the focus from the game; it lives until killed.
// Placed at X Y as the user's choice, which window managers honour, so that
// it can stand off the screen, out of the game's pictures.
int Decoy(int argc, char** argv) {
  if (argc != 0 && argc != 2) return Usage();
  Display* display = OpenDisplay();
  if (!display) return 1;
  int screen = DefaultScreen(display);
  int x = argc == 2 ? std::atoi(argv[0]) : 0, y = argc == 2 ? std::atoi(argv[1]) : 0;
  Window window = XCreateSimpleWindow(display, RootWindow(display, screen), x, y, 64, 64, 0,
                                      BlackPixel(display, screen), WhitePixel(display, screen));
  XSizeHints hints{};
  hints.flags = USPosition;
  hints.x = x;
  hints.y = y;
  XSetWMNormalHints(display, window, &hints);
  XStoreName(display, window, "e2e decoy");
  XSelectInput(display, window, StructureNotifyMask);
  XMapWindow(display, window);
  for (XEvent event; XNextEvent(display, &event) == 0;) {
    if (event.type == MapNotify) break;
  }
  std::printf("%lu\n", window);
  std::fflush(stdout);
  for (XEvent event; XNextEvent(display, &event) == 0;) {
  }
  return 0;
}

// A window over another for a while, then gone: what the covered window
// shows afterwards is what it painted again when the window system asked.
int Cover(int argc, char** argv) {
  if (argc != 2) return Usage();
  Display* display = OpenDisplay();
  if (!display) return 1;
  Window target = ParseWindow(argv[0]);
  XWindowAttributes attributes;
  Window child = 0;
  int x = 0, y = 0;
  if (!XGetWindowAttributes(display, target, &attributes) ||
      !XTranslateCoordinates(display, target, attributes.root, 0, 0, &x, &y, &child) || xFailed) {
    return Fail("cannot read the window's place");
  }
  int screen = DefaultScreen(display);
  XSetWindowAttributes settings{};
  settings.override_redirect = True;
  settings.background_pixel = WhitePixel(display, screen);
  Window cover = XCreateWindow(display, attributes.root, x, y, static_cast<unsigned>(attributes.width),
                               static_cast<unsigned>(attributes.height), 0, CopyFromParent, InputOutput, CopyFromParent,
                               CWOverrideRedirect | CWBackPixel, &settings);
  XSelectInput(display, cover, StructureNotifyMask);
  XMapRaised(display, cover);
  for (XEvent event; XNextEvent(display, &event) == 0;) {
    if (event.type == MapNotify) break;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(std::atol(argv[1])));
  XDestroyWindow(display, cover);
  XSync(display, False);
  return 0;
}

// The frame of a picture at a whole scale: each block's pixel.
int FrameCommand(int argc, char** argv) {
  if (argc != 2) return Usage();
  Picture shot;
  if (!ReadPng(argv[0], &shot)) return Fail(std::string("cannot read ") + argv[0]);
  Fit fit = FitOf(shot);
  int scale = fit.WholeScale();
  if (!scale) return Fail("the picture is not at a whole scale");
  Picture frame;
  frame.width = kPictureWidth;
  frame.height = kPictureHeight;
  for (int y = 0; y < kPictureHeight; ++y) {
    for (int x = 0; x < kPictureWidth; ++x) frame.pixels.push_back(shot.At(fit.left + x * scale, fit.top + y * scale));
  }
  if (!Difference(shot, frame).why.empty()) return Fail("the picture's blocks are not uniform");
  if (!WritePng(argv[1], frame)) return Fail(std::string("cannot write ") + argv[1]);
  return 0;
}

// Counts the window's presents from the X server's damage reports: one
// report per present, since each repaints the window and the damage is taken
// back at once. A gap of more than one and a half frames counts as late.
int CountFrames(int argc, char** argv) {
  bool moving = argc == 3 && std::strcmp(argv[2], "moving") == 0;
  if (argc != 2 && !moving) return Usage();
  Display* display = OpenDisplay();
  if (!display) return 1;
  int eventBase = 0, errorBase = 0;
  if (!XDamageQueryExtension(display, &eventBase, &errorBase)) return Fail("the X server has no DAMAGE extension");
  Window window = ParseWindow(argv[0]);
  Damage damage = XDamageCreate(display, window, XDamageReportNonEmpty);
  XSync(display, False);
  if (xFailed) return Fail("cannot watch the window");
  // A new damage object reports the window as damaged at once: that report
  // is no present.
  for (XEvent event; XPending(display);) XNextEvent(display, &event);
  XDamageSubtract(display, damage, None, None);
  XSync(display, False);
  for (XEvent event; XPending(display);) XNextEvent(display, &event);
  auto start = Clock::now();
  auto end = start + std::chrono::milliseconds(std::atol(argv[1]));
  long frames = 0, late = 0;
  double longest = 0;
  Clock::time_point last{};
  auto nextMove = start;
  constexpr int kStep = 2, kStroke = 125;
  int moves = 0;
  while (Clock::now() < end) {
    if (moving && Clock::now() >= nextMove) {
      bool back = ++moves % kStroke == 0;
      XWarpPointer(display, None, None, 0, 0, 0, 0, back ? -kStep * (kStroke - 1) : kStep, 0);
      XFlush(display);
      nextMove += std::chrono::milliseconds(4);
    }
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type != eventBase + XDamageNotify) continue;
      XDamageSubtract(display, damage, None, None);
      auto now = Clock::now();
      if (frames > 0) {
        double gap = std::chrono::duration<double, std::milli>(now - last).count();
        longest = std::max(longest, gap);
        if (gap > 1.5 * 1000.0 / 60) ++late;
      }
      last = now;
      ++frames;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  XDamageDestroy(display, damage);
  std::printf("%ld %ld %.1f\n", frames, late, longest);
  return 0;
}

// The bytes of a window's property (up to LONGS 32-bit units), empty when it
// has none.
std::string PropertyBytes(Display* display, Window window, const char* name, Atom type, long longs) {
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string bytes;
  if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, longs, False, type, &actualType,
                         &format, &count, &after, &data) == Success &&
      data) {
    bytes.assign(reinterpret_cast<char*>(data), count * (format == 32 ? sizeof(long) : format / 8));
  }
  if (data) XFree(data);
  return bytes;
}

// The root tells of the maps of its children; a reparenting window manager
// maps a client inside its frame, out of the root's sight, so every window
// made at the top is watched for its own map too (a map seen both ways is
// reported twice). The icon is read once the map is known, so a window
// reported without one was certainly mapped without one.
int WatchMaps(int argc, char**) {
  if (argc != 0) return Usage();
  Display* display = OpenDisplay();
  if (!display) return 1;
  Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);
  std::printf("ready\n");
  std::fflush(stdout);
  for (XEvent event; XNextEvent(display, &event) == 0;) {
    if (event.type == CreateNotify) {
      XSelectInput(display, event.xcreatewindow.window, StructureNotifyMask);
    } else if (event.type == MapNotify && (event.xmap.event == root || event.xmap.event == event.xmap.window)) {
      Window window = event.xmap.window;
      xFailed = false;
      bool hasIcon = !PropertyBytes(display, window, "_NET_WM_ICON", AnyPropertyType, 2).empty();
      std::string name =
          PropertyBytes(display, window, "_NET_WM_NAME", XInternAtom(display, "UTF8_STRING", False), 1024);
      XSync(display, False);
      if (xFailed) continue;
      std::printf("%lu %s %s\n", window, hasIcon ? "icon" : "no-icon", name.c_str());
      std::fflush(stdout);
    }
  }
  return 0;
}

// Maps and places windows as they ask, and honours _NET_WM_STATE_FULLSCREEN
// by covering the screen (and giving the old place back when it is removed),
// which is all the game asks of a window manager. No frames, no focus policy.
int WindowManager(int argc, char**) {
  if (argc != 0) return Usage();
  Display* display = OpenDisplay();
  if (!display) return 1;
  int screen = DefaultScreen(display);
  Window root = RootWindow(display, screen);
  XSelectInput(display, root, SubstructureRedirectMask | SubstructureNotifyMask);
  XSync(display, False);
  if (xFailed) return Fail("another window manager runs");
  Atom netSupported = XInternAtom(display, "_NET_SUPPORTED", False);
  Atom netCheck = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  Atom netState = XInternAtom(display, "_NET_WM_STATE", False);
  Atom netFullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
  Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
  Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Window check = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
  XChangeProperty(display, check, netCheck, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&check),
                  1);
  XChangeProperty(display, check, netName, utf8, 8, PropModeReplace, reinterpret_cast<const unsigned char*>("e2e"), 3);
  XChangeProperty(display, root, netCheck, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&check), 1);
  Atom supported[] = {netState, netFullScreen};
  XChangeProperty(display, root, netSupported, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(supported), 2);
  XSync(display, False);
  std::printf("ready\n");
  std::fflush(stdout);
  struct Place {
    Window window;
    int x, y, width, height;
  };
  std::vector<Place> windowed;
  for (XEvent event; XNextEvent(display, &event) == 0;) {
    if (event.type == MapRequest) {
      XMapWindow(display, event.xmaprequest.window);
    } else if (event.type == DestroyNotify) {
      // The server gives a later client's window the same id.
      std::erase_if(windowed, [&](const Place& p) { return p.window == event.xdestroywindow.window; });
    } else if (event.type == ConfigureRequest) {
      const XConfigureRequestEvent& request = event.xconfigurerequest;
      XWindowChanges changes{request.x,     request.y,     request.width, request.height, request.border_width,
                             request.above, request.detail};
      XConfigureWindow(display, request.window, static_cast<unsigned>(request.value_mask), &changes);
    } else if (event.type == ClientMessage && event.xclient.message_type == netState &&
               (static_cast<Atom>(event.xclient.data.l[1]) == netFullScreen ||
                static_cast<Atom>(event.xclient.data.l[2]) == netFullScreen)) {
      Window window = event.xclient.window;
      auto place = std::find_if(windowed.begin(), windowed.end(), [&](const Place& p) { return p.window == window; });
      bool isFull = place != windowed.end();
      long action = event.xclient.data.l[0];  // 0 remove, 1 add, 2 toggle
      bool wantFull = action == 1 || (action == 2 && !isFull);
      if (wantFull && !isFull) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, window, &attributes)) continue;
        windowed.push_back({window, attributes.x, attributes.y, attributes.width, attributes.height});
        XChangeProperty(display, window, netState, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&netFullScreen), 1);
        XMoveResizeWindow(display, window, 0, 0, static_cast<unsigned>(DisplayWidth(display, screen)),
                          static_cast<unsigned>(DisplayHeight(display, screen)));
      } else if (!wantFull && isFull) {
        XChangeProperty(display, window, netState, XA_ATOM, 32, PropModeReplace, nullptr, 0);
        XMoveResizeWindow(display, window, place->x, place->y, static_cast<unsigned>(place->width),
                          static_cast<unsigned>(place->height));
        windowed.erase(place);
      }
    }
    XSync(display, False);
  }
  return 0;
}

int Rms(int argc, char** argv) {
  if (argc != 2 && argc != 3) return Usage();
  std::ifstream file(argv[0], std::ios::binary);
  if (!file) return Fail(std::string("cannot read ") + argv[0]);
  std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  size_t from = std::strtoul(argv[1], nullptr, 10);
  size_t to = argc == 3 ? std::strtoul(argv[2], nullptr, 10) : bytes.size();
  to = std::min(to, bytes.size());
  from &= ~size_t{1};
  double sum = 0;
  size_t count = 0;
  for (size_t at = from; at + 1 < to; at += 2) {
    int16_t sample = static_cast<int16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
    sum += static_cast<double>(sample) * sample;
    ++count;
  }
  std::printf("%.1f %zu\n", count ? std::sqrt(sum / static_cast<double>(count)) : 0.0, count);
  return 0;
}

// The pictures of a compositor's output: the game's window sits somewhere
// inside it, where the compositor put it.

int Bounds(int argc, char** argv) {
  if (argc != 2) return Usage();
  Display* display = OpenDisplay();
  if (!display) return 1;
  uint32_t colour = static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 16));
  Picture shot;
  if (!Grab(display, ParseWindow(argv[0]), &shot)) return Fail("cannot grab the window");
  int left = shot.width, top = shot.height, right = -1, bottom = -1;
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      if (shot.At(x, y) != colour) continue;
      left = std::min(left, x);
      top = std::min(top, y);
      right = std::max(right, x);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return Fail(std::string("no pixel of colour ") + argv[1]);
  std::printf("%d %d %d %d\n", left, top, right - left + 1, bottom - top + 1);
  return 0;
}

constexpr int kSpotSide = 32;  // the game's cursor
constexpr int kSampleStep = 8;

// Frame pixels that REF at `scale` with its top-left at (left, top) of SHOT
// gets wrong (a block not uniform counts as wrong), counted up to `limit`
// and one more.
long WrongPixelsAt(const Picture& shot, const Picture& ref, int scale, int left, int top, int step, long limit) {
  long wrong = 0;
  for (int y = 0; y < kPictureHeight; y += step) {
    for (int x = 0; x < kPictureWidth; x += step) {
      int blockLeft = left + x * scale, blockTop = top + y * scale;
      uint32_t seen = shot.At(blockLeft, blockTop);
      bool right = seen == ref.At(x, y);
      for (int dy = 0; dy < scale && right; ++dy) {
        for (int dx = 0; dx < scale && right; ++dx) right = shot.At(blockLeft + dx, blockTop + dy) == seen;
      }
      if (!right && ++wrong > limit) return wrong;
    }
  }
  return wrong;
}

struct Found {
  int x = -1;
  int y = -1;
  long wrongPixels = 0;
};

// Where REF at `scale` stands in SHOT with the fewest wrong pixels, at most
// `spots` squares of them. Every placement is first tried on a coarse grid of
// samples, which a square of 32 x 32 frame pixels meets at most 5 x 5 times.
bool Find(const Picture& shot, const Picture& ref, int scale, int spots, Found* found) {
  int width = kPictureWidth * scale, height = kPictureHeight * scale;
  if (ref.width != kPictureWidth || ref.height != kPictureHeight || shot.width < width || shot.height < height) {
    return false;
  }
  constexpr int kSamplesPerSpot = (kSpotSide / kSampleStep + 1) * (kSpotSide / kSampleStep + 1);
  long sampleLimit = long{spots} * kSamplesPerSpot;
  long pixelLimit = long{spots} * kSpotSide * kSpotSide;
  bool any = false;
  for (int top = 0; top + height <= shot.height; ++top) {
    for (int left = 0; left + width <= shot.width; ++left) {
      if (WrongPixelsAt(shot, ref, scale, left, top, kSampleStep, sampleLimit) > sampleLimit) continue;
      long wrong = WrongPixelsAt(shot, ref, scale, left, top, 1, pixelLimit);
      if (wrong > pixelLimit || (any && wrong >= found->wrongPixels)) continue;
      *found = Found{left, top, wrong};
      any = true;
    }
  }
  return any;
}

int WaitFind(int argc, char** argv) {
  if (argc < 5) return Usage();
  Display* display = OpenDisplay();
  if (!display) return 1;
  Window window = ParseWindow(argv[0]);
  auto deadline = After(std::atol(argv[1]));
  int scale = std::atoi(argv[2]);
  int spots = std::atoi(argv[3]);
  if (scale < 1 || spots < 0) return Usage();
  Refs refs;
  if (!LoadRefs(argv + 5, argc - 5, &refs)) return 2;
  Picture shot;
  bool grabbed = false;
  do {
    if (Grab(display, window, &shot)) {
      grabbed = true;
      for (size_t i = 0; i < refs.pictures.size(); ++i) {
        Found found;
        if (!Find(shot, refs.pictures[i], scale, spots, &found)) continue;
        WritePng(argv[4], shot);
        std::printf("%d %d %s\n", found.x, found.y, refs.names[i].c_str());
        return 0;
      }
    }
    Pause();
  } while (Clock::now() < deadline);
  if (!grabbed) return Fail("cannot grab the window");
  WritePng(argv[4], shot);
  return Fail(std::string("no frame at scale ") + argv[2] + " showed inside the window; last picture " + argv[4]);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  XSetErrorHandler(NoteXError);
  std::string command = argv[1];
  int rest = argc - 2;
  char** args = argv + 2;
  if (command == "grab") return GrabCommand(rest, args);
  if (command == "match") return Match(rest, args);
  if (command == "wait-match") return WaitMatch(rest, args);
  if (command == "wait-still") return WaitStill(rest, args);
  if (command == "hold-still") return HoldStill(rest, args);
  if (command == "wait-change") return WaitChange(rest, args);
  if (command == "close") return Close(rest, args);
  if (command == "decoy") return Decoy(rest, args);
  if (command == "cover") return Cover(rest, args);
  if (command == "frame") return FrameCommand(rest, args);
  if (command == "count-frames") return CountFrames(rest, args);
  if (command == "wm") return WindowManager(rest, args);
  if (command == "watch-maps") return WatchMaps(rest, args);
  if (command == "rms") return Rms(rest, args);
  if (command == "bounds") return Bounds(rest, args);
  if (command == "wait-find") return WaitFind(rest, args);
  return Usage();
}
