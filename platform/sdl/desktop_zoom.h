// The zoom of the game's windows on a scaled desktop: every game pixel of a
// window shows as zoom x zoom screen pixels, while the game keeps its own
// pixels. The game sees a desktop of the screen's size divided by the zoom,
// so that its centring and its client coordinates stay what they are at 1x.
#pragma once

// The largest zoom taken: 640 x 480 at 8 is already larger than any screen.
constexpr int kLargestZoom = 8;

// The zoom for the windows: `byHand` when it is 1 or more (the player's
// choice); else `gdkScale` (GDK_SCALE) when it is set to a number; else
// `xftDpi` (Xft.dpi, 0 when the desktop gives none) at 96 dpi a step. Whole
// zooms, rounded down, 1 to kLargestZoom.
int ChooseZoom(int byHand, const char* gdkScale, double xftDpi);

// A screen coordinate as the game's, on a desktop whose corner is at
// `origin` on both: the zoomed-out pixel that holds it (rounded down, so that
// a point left of or above the corner stays outside it).
int GameCoordinateOf(int screen, int origin, int zoom);

// A game coordinate as the screen's: the first screen pixel of its block.
int ScreenCoordinateOf(int game, int origin, int zoom);
