// Start and end of the SDL backend, called by the zorbena entry point.
#pragma once

// Opens the display; false (after one line on standard error) without one.
bool StartSdlBackend();
void StopSdlBackend();
