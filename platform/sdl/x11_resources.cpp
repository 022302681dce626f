/*
 * Opens a short-lived connection, parses the display's resource string into a database and
 * converts one entry to a number, giving 0 when a step fails.
 */
#include "platform/sdl/x11_resources.h"

#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <cstdlib>

double X11XftDpi() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 0;
  XrmInitialize();
  // Xlib reads RESOURCE_MANAGER when the connection opens: this is now's.
  const char* resources = XResourceManagerString(display);
  XrmDatabase database = resources ? XrmGetStringDatabase(resources) : nullptr;
  double dpi = 0;
  char* type = nullptr;
  XrmValue value{};
  if (database && XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr) {
    char* end = nullptr;
    // The value points into the database, so it is converted before the database is destroyed.
    dpi = std::strtod(value.addr, &end);
    if (end == value.addr) dpi = 0;
  }
  if (database) XrmDestroyDatabase(database);
  XCloseDisplay(display);
  return dpi;
}
