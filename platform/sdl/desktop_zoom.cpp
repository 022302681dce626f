#include "platform/sdl/desktop_zoom.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr double kDpiAtOne = 96.0;

int WholeZoom(double scale) {
  if (!(scale >= 1.0)) return 1;  // NaN too
  return static_cast<int>(std::min(std::floor(scale), static_cast<double>(kLargestZoom)));
}

// GDK_SCALE as a number, or false when it is unset, empty or no number.
bool ScaleOf(const char* text, double* scale) {
  if (!text || !*text) return false;
  char* end = nullptr;
  *scale = std::strtod(text, &end);
  return end != text;
}

}  // namespace

int ChooseZoom(int byHand, const char* gdkScale, double xftDpi) {
  if (byHand >= 1) return std::min(byHand, kLargestZoom);
  double scale = 0;
  if (ScaleOf(gdkScale, &scale)) return WholeZoom(scale);
  return WholeZoom(xftDpi / kDpiAtOne);
}

int GameCoordinateOf(int screen, int origin, int zoom) {
  const int offset = screen - origin;
  // Division rounding towards minus infinity.
  const int quotient = offset / zoom - (offset % zoom < 0 ? 1 : 0);
  return origin + quotient;
}

int ScreenCoordinateOf(int game, int origin, int zoom) { return origin + (game - origin) * zoom; }
