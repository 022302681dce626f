// The page around the game: its canvas, the events the browser hands the
// canvas and the window, the picture put on the canvas, the line of text
// under it, full screen, Web Audio and the waits that give the browser its
// turn. The browser's events are queued on the page's side and taken in by
// PageNextEvent while the game runs: no compiled code runs while the game
// waits (with Asyncify, the game's stack is put aside then).
#pragma once

#include <cstdint>
#include <string>

namespace web {

enum class PageEventKind {
  None = 0,
  MouseMove = 1,  // x, y: on the canvas
  MouseDown = 2,  // x, y, code: 0 left, 2 right
  MouseUp = 3,
  MouseLeave = 4,  // the pointer left the canvas
  KeyDown = 5,     // code: the virtual key; repeat; shift
  KeyUp = 6,
  Blur = 7,  // the page lost the input focus (or was hidden)
  Focus = 8,
};

// A canvas position comes in the canvas' CSS pixels from its top-left
// corner, with the canvas' displayed size, for the caller to map. A finger
// on the canvas is the left button and the cursor (MouseDown, MouseMove,
// MouseUp with code 0), and an on-page button sends its key down and up:
// those events are `tapped` (web_touch.h holds their releases back).
struct PageEvent {
  PageEventKind kind;
  double x, y;
  double shownWidth, shownHeight;
  int code;
  bool repeat;
  bool shift;
  bool tapped;
};

// Installs the page's event handlers on the canvas and the window.
void StartPage();
// The oldest event not taken yet; kind None when there is none.
PageEvent NextPageEvent();

// How the page fits the canvas into the room it has beside its controls.
enum class CanvasFit {
  Window = 0,      // at the size asked for, smaller where the room is smaller
  FullScreen = 1,  // as a window until the browser's full screen is granted, then as large as the room allows
  Dialog = 2,      // at the size asked for, larger on a touch screen, where fingers need room
};

// The canvas holds `width` x `height` pixels shown at about `shownWidth` x
// `shownHeight` CSS pixels as `fit` says, each pixel a crisp square: a scale
// of whole device pixels wherever one fits. The page fits it again when it
// is resized or turned.
void SizeCanvas(int width, int height, int shownWidth, int shownHeight, CanvasFit fit);
// Puts ARGB pixels on the canvas (the alpha byte is ignored), then tells the
// page frame `frame` is shown (a "zorbenaframe" event on the canvas, its
// detail the frame number; -1: no frame of the game).
void ShowPicture(const uint32_t* pixels, int pitch, int width, int height, int frame);

// The page's hold-free mode is chosen (its panel's box, kept by the
// browser): one press of the left button holds it, the next lets it go.
bool HoldFreeChosen();

// The browser's own pointer over the canvas, shown or hidden.
void ShowPointer(bool visible);
// Full screen for the canvas, asked for at the page's next user input (the
// browser grants it only then), or left.
void WantFullScreen(bool fullScreen);

// Gives the browser its turn until the next animation frame and returns its
// time in milliseconds (a hidden page's frames stop: at most 100 ms later).
double WaitForAnimationFrame();
// Until the page has an event or `milliseconds` have gone by.
void WaitForPageEvent(int milliseconds);
double Now();

// The screen's size in CSS pixels.
void ScreenSize(int* width, int* height);
// The line under the canvas (UTF-8); the loading line is replaced.
void ShowPageLine(const char* utf8);

// Where the page keeps the replay script of what the player does, in its
// file system; the page's "Save the replay" hands it over as it stands.
constexpr const char* kRecordingPath = "/zorbena.replay";
// Installs the page's replay controls (save, open, drop).
void StartReplays();
// The recording the player opened in the page (chosen or dropped; the page
// then starts again with it), put into the page's file system under its own
// name, which is returned; empty when none was opened.
std::string TakeOpenedRecording();
// The page says that the recording `name` is being shown.
void ShowPlayingRecording(const char* name);
// The time one frame of the game took from its start to its present, added
// up by the page for the benchmark (Module.zorbena.frameWork).
void NoteFrameWork(double milliseconds);

// Web Audio, one voice per channel.
bool OpenAudio();
void CloseAudio();
void SetChannelSound(int channel, const uint8_t* samples, uint32_t frames, int channels, int bitsPerSample, int rate);
void PlayChannel(int channel, double offsetSeconds, bool looping);
void ClearChannel(int channel);

}  // namespace web
