// The zorbena program: reads its options, finds the data folder, starts the
// SDL backend and runs the game's entry point, recording the game or playing
// a recording when asked. The game's own command line is empty: every
// argument is for the program.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/main/command_line.h"
#include "platform/data_folder.h"
#include "platform/sdl/desktop_zoom.h"
#include "platform/sdl/sdl_start.h"
#include "platform/testing/script_recorder.h"
#include "replay/script.h"
#include "replay/script_file.h"
#include "replay/show_recording.h"
#include "res/resources.h"

namespace {

using command_line::Takes;

const char kProgram[] = "zorbena";

const std::vector<command_line::Option> kOptions = {
    {"data", 0, Takes::kFolder, "DIR", "Read the game's data (res/) from DIR."},
    {"zoom", 0, Takes::kNumber, "N", "Show each pixel of the windows N times as large (1 to 8)."},
    {"hold-free", 0, Takes::kNothing, "", "One press of the left button charges, the next throws."},
    {"record", 0, Takes::kFile, "FILE", "Record the game into FILE, a replay script for zorbena-replay."},
    {"play", 0, Takes::kFile, "FILE", "Show the recording FILE in a window; Esc ends it."},
    {"help", 'h', Takes::kNothing, "", "Show the options and exit."},
    {"version", 0, Takes::kNothing, "", "Show the version and exit."},
};

std::string Help() {
  return "Usage: zorbena [--data DIR] [--zoom N] [--hold-free] [--record FILE | --play FILE]\n"
         "       zorbena -h | --help | --version\n"
         "A small brick-throwing arcade game; it starts with the screen-mode dialog.\n"
         "\n" +
         command_line::OptionLines(kOptions) +
         "\n"
         "Without --data the data is read from $ZORBENA_DATA, else from the first that\n"
         "holds res/ of: the executable's folder, share/zorbena of its install prefix,\n"
         "zorbena/ in $XDG_DATA_HOME and in $XDG_DATA_DIRS. See zorbena(6).\n"
         "Without --zoom the windows take the desktop's scale: on X11 $GDK_SCALE, else\n"
         "Xft.dpi of the X resources (96 dpi a step).\n"
         "\n"
         "Controls: hold the left mouse button to charge, aim with the mouse, let go to\n"
         "throw; X: ten new bricks; F1 / F2: the next / previous display mode; Alt+Enter:\n"
         "full screen on or off; Esc: quit. A gamepad: the left stick aims, A or the right\n"
         "trigger is the left button, X new bricks, Y / Back the next / previous display\n"
         "mode; in the screen-mode dialog the d-pad or the stick moves, A presses, Start\n"
         "starts. No pad button quits.\n"
         "\n"
         "A recording is written as the game goes, about once a second, into a file\n"
         "(not standard output); one can be replayed exactly with zorbena-replay FILE\n"
         "or shown with zorbena --play FILE (- reads it from standard input).\n";
}

int Refuse(const std::string& message) { return command_line::Refuse(kProgram, message); }

// A zoom as given: a whole number from 1 to kLargestZoom, nothing else.
bool ParseZoom(const char* text, int* zoom) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < 1 || value > kLargestZoom) return false;
  *zoom = static_cast<int>(value);
  return true;
}

int Play(const replay::Script& script) {
  return replay::ShowRecording(script, [](const replay::ScriptError& error) {
    std::fprintf(stderr, "zorbena: line %d: %s\n", error.line, error.message.c_str());
  });
}

// Finishes the recording and tells what went wrong with it; false when it
// is incomplete.
bool FinishRecording() {
  std::string problem, note;
  bool written = script_recorder::Finish(&problem, &note);
  if (!written) std::fprintf(stderr, "zorbena: the recording is incomplete: %s\n", problem.c_str());
  if (!note.empty()) std::fprintf(stderr, "zorbena: %s\n", note.c_str());
  return written;
}

// A game ended from elsewhere through exit() (Xlib does when the display is
// lost) still gets its recording finished, up to the last frame it ran.
void FinishRecordingAtExit() {
  if (!script_recorder::Recording()) return;
  const int32_t frames = script_recorder::FramesRecorded();
  if (FinishRecording() && frames > 0) {
    std::fprintf(stderr, "zorbena: the game was cut short; the recording ends after frame %d\n",
                 static_cast<int>(frames - 1));
  }
}

int PlayTheGame() {
  char commandLine[] = "";
  return WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOW);
}

}  // namespace

int main(int argc, char** argv) {
  const command_line::Parsed line = command_line::Parse(kOptions, {argv + 1, argv + argc});
  std::optional<std::string> dataFolder, recordingPath, playPath;
  int zoom = 0;  // the desktop's
  bool holdFree = false;
  for (const command_line::Given& given : line.given) {
    const std::string name = given.option->name;
    if (name == "help") return command_line::WriteAll(stdout, kProgram, "the help", Help());
    if (name == "version") {
      return command_line::WriteAll(stdout, kProgram, "the version", "zorbena " ZORBENA_VERSION "\n");
    }
    if (name == "data") dataFolder = given.value;
    if (name == "hold-free") holdFree = true;
    if (name == "record") recordingPath = given.value;
    if (name == "play") playPath = given.value;
    if (name == "zoom" && !ParseZoom(given.value.c_str(), &zoom)) {
      return Refuse("--zoom needs a whole number from 1 to " + std::to_string(kLargestZoom) + ", not " + given.value);
    }
  }
  if (!line.fault.empty()) return Refuse(line.fault);
  if (!line.operands.empty()) return Refuse("unexpected argument " + line.operands.front());
  // A recording is renamed into place, locked and cut back to its last whole
  // line, none of which standard output (a pipe, a terminal) can take.
  if (recordingPath == "-") return Refuse("--record needs a file, not standard output (./- names a file called -)");
  if (recordingPath && playPath) return Refuse("--record and --play cannot go together");
  if (!datafolder::Locate("zorbena", dataFolder)) return 2;
  // A recording that cannot be played is refused before any window opens.
  replay::Script script;
  if (playPath) {
    std::string text, problem;
    if (!replay::ReadScriptFile(*playPath, &text, &problem)) {
      std::fprintf(stderr, "zorbena: %s\n", problem.c_str());
      return 2;
    }
    replay::ScriptError error;
    if (!replay::ParseScript(text, &script, &error)) {
      std::fprintf(stderr, "zorbena: line %d: %s\n", error.line, error.message.c_str());
      return 2;
    }
  }

  // The recording's file is made first, so that a path that cannot take it
  // is told at once, display or not.
  std::string problem;
  if (recordingPath &&
      !script_recorder::Start(*recordingPath, {"recorded by zorbena " ZORBENA_VERSION, replay::kLargestScript},
                              &problem)) {
    std::fprintf(stderr, "zorbena: %s\n", problem.c_str());
    return 2;
  }
  if (recordingPath) std::atexit(FinishRecordingAtExit);
  int exitCode = 1;
  if (StartSdlBackend(zoom)) {
    SdlSetHoldFree(holdFree);
    SetModuleResources(&GameResources());
    exitCode = playPath ? Play(script) : PlayTheGame();
    StopSdlBackend();
  }
  if (!FinishRecording() && exitCode == 0) exitCode = 1;
  return exitCode;
}
