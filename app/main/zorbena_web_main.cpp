// The zorbena page's program: the game over the web backend. Its data (the
// atlas, the sounds, the baked text) is in the page's file system under
// /res, put there before main by the page's data package. The page keeps
// what the player does as a replay script in its file system
// (web::kRecordingPath), which the player can save; a recording the player
// opened is shown instead, as zorbena --play shows it.
#include <emscripten.h>

#include <cstdio>
#include <string>

#include "app/app.h"
#include "platform/data_folder.h"
#include "platform/testing/script_recorder.h"
#include "platform/web/web_page.h"
#include "platform/web/web_state.h"
#include "replay/script.h"
#include "replay/script_file.h"
#include "replay/show_recording.h"
#include "res/resources.h"

namespace {

void ShowProblem(const std::string& problem) {
  web::ShowPageLine(("zorbena: " + problem).c_str());
  web::messageShown = true;
}

// The recording the player opened: shown, or refused with the line the
// desktop gives for it.
int ShowOpenedRecording(const std::string& path) {
  std::string text, problem;
  replay::Script script;
  replay::ScriptError error;
  if (!replay::ReadScriptFile(path, &text, &problem)) {
    ShowProblem(problem);
    return 2;
  }
  if (!replay::ParseScript(text, &script, &error)) {
    ShowProblem("line " + std::to_string(error.line) + ": " + error.message);
    return 2;
  }
  web::ShowPlayingRecording(path.c_str());
  int exitCode = replay::ShowRecording(script, [](const replay::ScriptError& refused) {
    ShowProblem("line " + std::to_string(refused.line) + ": " + refused.message);
  });
  if (!web::messageShown) web::ShowPageLine("The recording has ended: reload the page to play.");
  web::messageShown = true;
  return exitCode;
}

int PlayTheGame() {
  std::string problem;
  // Brought up to date once a second and whenever the page reads it, not
  // at every frame: each flush writes the header again and looks the file up.
  if (!script_recorder::Start(web::kRecordingPath, {"recorded in the page", replay::kLargestScript}, &problem)) {
    std::fprintf(stderr, "zorbena: %s\n", problem.c_str());
  }
  char commandLine[] = "";
  int exitCode = WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOW);
  std::string note;
  script_recorder::Finish(&problem, &note);
  return exitCode;
}

}  // namespace

// The page's reader of the recording (Module.zorbena.recording) brings the
// file up to date first.
extern "C" EMSCRIPTEN_KEEPALIVE void zorbena_flush_recording() { script_recorder::FlushNow(); }

int main() {
  web::StartPage();
  web::ShowPageLine("");
  datafolder::UseFolder("/");
  SetModuleResources(&GameResources());
  std::string opened = web::TakeOpenedRecording();
  if (!opened.empty()) return ShowOpenedRecording(opened);
  int exitCode = PlayTheGame();
  if (!web::messageShown) web::ShowPageLine("The game has ended: reload the page to play again.");
  return exitCode;
}
