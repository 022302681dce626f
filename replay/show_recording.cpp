/*
 * Runs the game's own WinMain over a script, with a Feeder answering the hooks of playback.
 */
#include "replay/show_recording.h"

#include "app/app.h"
#include "platform/testing/playback.h"
#include "replay/feeder.h"

namespace replay {

int ShowRecording(const Script& script, const std::function<void(const ScriptError&)>& refused) {
  Feeder feeder(
      script,
      ScriptedWorld{&playback::cursorClient, playback::keyboardState, playback::LoseDevice, playback::Activating},
      nullptr, nullptr);
  feeder.OnRefusal(refused);
  // The hooks refer to the local feeder, so Stop must come before this function returns.
  playback::Start(playback::Setup{script.seed, DialogPressesFor(script.mode), [&feeder] { feeder.BeforePeek(); },
                                  [&feeder] { feeder.QueueEmpty(); }});
  // WinMain takes a writable string, hence an array.
  char commandLine[] = "";
  int exitCode = WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOW);
  playback::Stop();
  return exitCode;
}

}  // namespace replay
