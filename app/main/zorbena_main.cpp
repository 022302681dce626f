// The zorbena program: reads its options, finds the data folder, starts the
// SDL backend and runs the game's entry point, recording the game or playing
// a recording when asked. The game's own command line is empty: every
// argument is for the program.
#include <getopt.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "app/app.h"
#include "platform/data_folder.h"
#include "platform/sdl/desktop_zoom.h"
#include "platform/sdl/sdl_start.h"
#include "platform/testing/script_recorder.h"
#include "replay/script.h"
#include "replay/script_file.h"
#include "replay/show_recording.h"
#include "res/resources.h"

namespace {

const char kHelp[] =
    "Usage: zorbena [--data DIR] [--zoom N] [--hold-free] [--record FILE | --play FILE]\n"
    "       zorbena --help | --version\n"
    "A small brick-throwing arcade game; it starts with the screen-mode dialog.\n"
    "\n"
    "  --data DIR     Read the game's data (res/) from DIR.\n"
    "  --zoom N       Show each pixel of the windows N times as large (1 to 8).\n"
    "  --hold-free    One press of the left button charges, the next throws.\n"
    "  --record FILE  Record the game into FILE, a replay script for zorbena-replay.\n"
    "  --play FILE    Show the recording FILE in a window; Esc ends it.\n"
    "  --help         Show the options and exit.\n"
    "  --version      Show the version and exit.\n"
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
    "A recording is written as the game goes, about once a second; one can be\n"
    "replayed exactly with zorbena-replay FILE or shown with zorbena --play FILE.\n";

int Refuse(const std::string& message) {
  std::fprintf(stderr, "zorbena: %s (see zorbena --help)\n", message.c_str());
  return 2;
}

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
  enum { kData = 1, kZoom, kHoldFree, kRecord, kPlay, kHelpOption, kVersion };
  const option options[] = {
      {"data", required_argument, nullptr, kData},    {"zoom", required_argument, nullptr, kZoom},
      {"hold-free", no_argument, nullptr, kHoldFree}, {"record", required_argument, nullptr, kRecord},
      {"play", required_argument, nullptr, kPlay},    {"help", no_argument, nullptr, kHelpOption},
      {"version", no_argument, nullptr, kVersion},    {nullptr, 0, nullptr, 0}};
  std::optional<std::string> dataFolder, recordingPath, playPath;
  int zoom = 0;  // the desktop's
  bool holdFree = false;
  // Options end at the first other argument ("+"); a missing folder is told
  // apart from an unknown option (":").
  opterr = 0;
  for (;;) {
    const int index = optind;
    const int choice = getopt_long(argc, argv, "+:", options, nullptr);
    if (choice == -1) break;
    switch (choice) {
      case kData:
        dataFolder = optarg;
        break;
      case kZoom:
        if (!ParseZoom(optarg, &zoom)) {
          return Refuse("--zoom needs a whole number from 1 to " + std::to_string(kLargestZoom) + ", not " + optarg);
        }
        break;
      case kHoldFree:
        holdFree = true;
        break;
      case kRecord:
        recordingPath = optarg;
        break;
      case kPlay:
        playPath = optarg;
        break;
      case kHelpOption:
        std::fputs(kHelp, stdout);
        return 0;
      case kVersion:
        std::printf("zorbena %s\n", ZORBENA_VERSION);
        return 0;
      case ':':
        return Refuse(std::string(argv[index]) + (optopt == kData   ? " needs a folder"
                                                  : optopt == kZoom ? " needs a number"
                                                                    : " needs a file"));
      default:
        return Refuse("unknown option " + std::string(argv[index]));
    }
  }
  if (optind < argc) return Refuse("unexpected argument " + std::string(argv[optind]));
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
