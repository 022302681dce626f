// Start and end of the SDL backend, called by the zorbena entry point.
#pragma once

// Opens the display; false (after one line on standard error) without one.
// `zoomByHand` (1 or more) zooms the windows by that much; 0 takes the
// desktop's scale where SDL leaves it to the program (X11: Xft.dpi,
// GDK_SCALE).
bool StartSdlBackend(int zoomByHand);
void StopSdlBackend();

// The hold-free mode: one press of the left button (the mouse's or a pad's)
// holds it down for the game, the next one lets it go.
void SdlSetHoldFree(bool on);
