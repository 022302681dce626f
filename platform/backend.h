// The contract between the backend-neutral core and a backend (platform/sdl
// for the real game, platform/web for the page, platform/headless for
// replays and tests). A backend implements windows and their events, the
// cursor, dialogs and message boxes, time and the desktop; the presentation
// of the software device's back buffer; the sound output; the keyboard. The
// core calls these and nothing else of a backend, and hands a backend the
// calls of namespace core for the player's input.
#pragma once

#include <cstdint>

#include "platform/base/picture_size.h"
#include "platform/base/surface.h"
#include "platform/direct3d9.h"
#include "platform/mmio.h"
#include "platform/win32.h"

struct DialogState;
struct DialogTemplate;
struct DialogBaseUnits;

// What the core offers the backends: the player's input, handed to the
// game's main window as the messages it reads and noted by a running
// recording in the same place, so that whatever a backend makes of a device
// (a mouse, a finger, a pad) is recorded as what the game saw. Nothing
// reaches the game without a main window. While a recording plays, the
// script is the player: only Esc and the close request get through.
namespace core {

// A key went down (`repeat`: an auto-repeat of a held key) or up.
void KeyChanged(WPARAM virtualKey, bool down, bool repeat);
// A mouse button went down or up at a client pixel of the main window.
void MouseButtonChanged(bool left, bool down, POINT client);
// The application gained or lost activation (the main window's focus).
void ActivationChanged(bool active);
// The player asked to close the main window.
void CloseRequested();

}  // namespace core

// Windows, events, dialogs, the cursor, time.
namespace backend {

// A window record came into being, moved or resized, changed visibility,
// or was destroyed.
void WindowCreated(HWND window);
void WindowChanged(HWND window);
void WindowDestroyed(HWND window);
// Called at the start of every PeekMessageA.
void BeforePeek();
// The queue is empty: bring in what the outside world did since (posting
// or sending messages).
void PumpEvents();
// The cursor in screen coordinates; false when it cannot be read.
bool CursorScreenPosition(POINT* point);
void SetSystemCursorVisible(bool visible);
// Shows a message box (after it is recorded); caption null: the default title.
void ShowMessageBox(const char* text, const char* caption);
// The dialog font's base units for a template (its font's average
// character width and cell height, in pixels).
DialogBaseUnits DialogUnitsFor(const DialogTemplate& source);
// Runs the modal loop of a dialog that has had WM_INITDIALOG, until it is
// ended; false when the dialog cannot be shown.
bool RunModalDialog(DialogState& dialog);
void Wait(DWORD milliseconds);
uint32_t CalendarTime();
// The desktop's rectangle in screen coordinates.
RECT DesktopRect();

}  // namespace backend

// The software Direct3D device's presentation: read the desktop's display
// mode, show the back buffer (open for one device type, present, follow the
// device's loss and reset). The device itself, its back buffer and its
// drawing are the same on every backend.
namespace presenter {

struct Presenter;  // one backend's presentation state for one device

// The desktop's display mode; false when there is no display.
bool DesktopDisplayMode(D3DDISPLAYMODE* mode);

// Opens presentation of a device of `type` with `behaviourFlags` on `window`
// (the device window, or the focus window when none is given); null when this
// backend cannot give that kind of device.
Presenter* Open(HWND window, D3DDEVTYPE type, DWORD behaviourFlags, const D3DPRESENT_PARAMETERS& params);

// D3D_OK, D3DERR_DEVICELOST while the display is taken away, or
// D3DERR_DEVICENOTRESET once it can be had back by a reset.
HRESULT CooperativeLevel(Presenter* presenter);

// Takes new presentation parameters (a device reset): D3D_OK, or
// D3DERR_DEVICELOST while the display is still taken away.
HRESULT Reset(Presenter* presenter, const D3DPRESENT_PARAMETERS& params);

// Shows the back buffer over the whole client area and paces the frame. With
// drawing threads its pixels are not drawn yet (see namespace frame_drawing
// in backend_core.h).
HRESULT Present(Presenter* presenter, const Surface& backBuffer);

// How many threads draw each frame's draws while the game makes the next
// frame, read when a device is made; 0 draws each one at once, on the
// game's thread.
int DrawingThreads();

void Close(Presenter* presenter);

}  // namespace presenter

// The sound output, as the DirectSound buffers drive it: one channel per
// buffer, each holding one sound that a new start restarts.
namespace audio_device {

// Opens the output; false when there is no sound device.
bool Open();
void Close();
// Gives `channel` the sound of `bytes` bytes of PCM samples in `format` (a
// format CreateSoundBuffer has checked), replacing its previous sound and
// stopping it.
void SetSound(int channel, const uint8_t* samples, uint32_t bytes, const WAVEFORMATEX& format);
// Starts the channel's sound at byte `offset` of its samples; a sound that
// is playing starts again.
void Play(int channel, uint32_t offset, bool looping);
// Whether the channel's sound is still playing: started, and neither run to
// its end (a looping sound never is) nor stopped.
bool Playing(int channel);
// Stops the channel and forgets its sound.
void Clear(int channel);

}  // namespace audio_device

// The keyboard, as the DirectInput keyboard device polls it.
// The 256 key bytes by DirectInput key code as the keys are now; 0x80 marks
// a held key, every other byte is 0.
void ReadKeyboardState(uint8_t keys[256]);
