// Gamepads on SDL's game controller API: each pad plugged in is taken when
// it comes and dropped when it goes, at any moment; the game sees the pads
// together as one (pad_rules.h says what each control is). The stick moves
// a cursor of the backend's own, kept in fractions of the picture, that
// stands for the mouse's until the mouse moves again.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "platform/backend_core.h"

// Opens SDL's game controllers (its mapping database, and the user's own
// from SDL_GAMECONTROLLERCONFIG); without them the game runs without pads.
void StartSdlPads();

// Takes a pad plugged in or pulled out; true when the event was one.
bool SdlTakePadDevice(const SDL_Event& event);

// Reads the pads while the game is active and hands the game what changed
// since the last reading: the cursor's motion, the left button, the keys.
void SdlReadPads();

// The pad's cursor in the SDL window's pixels, while the pad moved the
// cursor more lately than the mouse; false otherwise.
bool SdlPadCursor(SDL_Window* window, int* x, int* y);
// The mouse moved or clicked: the cursor is the mouse's again.
void SdlMouseTakesCursor();

// Marks the keys the pads hold in the DirectInput key bytes.
void SdlAddPadKeys(uint8_t keys[256]);

// A pad's button or stick event while a dialog runs.
void SdlPadInDialog(DialogState& dialog, const SDL_Event& event);
