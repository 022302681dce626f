// The desktop's scale as X11 desktops state it: Xft.dpi in the X resources
// (the RESOURCE_MANAGER property of the root window), which GNOME, KDE and
// Xfce set to 192 for a desktop at 2x.
#pragma once

// Xft.dpi of the display DISPLAY names, read on a connection of its own;
// 0 when the display or the resource is missing or is no number.
double X11XftDpi();
