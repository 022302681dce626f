/*
 * Plays one script through WinMain inside this process. Program state is reset first, then a
 * Feeder is hooked into the headless message loop, whose own peeks drive the script from there. A
 * Refusal or WriteFailure thrown in a hook unwinds out of WinMain and ends up as fields of the
 * result. The hooks and the headless settings are program-wide, so runs must follow one another
 * and never overlap.
 */
#include "replay/driver.h"

#include <cstdio>

#include "app/app.h"
#include "platform/headless/headless.h"
#include "platform/headless/picture_writer.h"
#include "platform/recorder.h"
#include "replay/feeder.h"
#include "replay/fresh_start.h"
#include "res/resources.h"

namespace replay {
namespace {

// Thrown between frames when what the run writes cannot be written.
struct WriteFailure {
  std::string message;
};

void StopIfOutputFailed() {
  if (recorder::OutputFailed()) throw WriteFailure{"cannot write the trace"};
  if (!headless::pictureWriteError.empty()) throw WriteFailure{headless::pictureWriteError};
}

// The headless world the script's events set.
ScriptedWorld HeadlessWorld() {
  return ScriptedWorld{&headless::cursorClient, headless::keyboardState,
                       [] { headless::deviceLoss = DeviceLoss::Lost; },
                       [] {
                         if (headless::deviceLoss == DeviceLoss::Lost) {
                           headless::deviceLoss = DeviceLoss::NotReset;
                         }
                       }};
}

void StartAfresh(const Script& script, const RunOptions& options) {
  SetModuleResources(&GameResources());
  // The reset comes before the run's own settings below, so it cannot undo them.
  RestoreProgramStart();
  headless::calendarTime = script.seed;
  headless::dialogPresses = DialogPressesFor(script.mode);
  headless::pngDirectory = options.pngDirectory;
  headless::hashPictures = options.hashPictures;
  if (options.drawingThreads >= 0) headless::drawingThreads = options.drawingThreads;
}

}  // namespace

RunResult RunScript(const Script& script, const RunOptions& options) {
  StartAfresh(script, options);
  auto frameStarting = [&options](int32_t frame) {
    // Checked before the frame is recorded, so a run whose output has failed stops without
    // starting another frame.
    StopIfOutputFailed();
    headless::currentFrame = frame;
    recorder::Frame(frame);
    if (options.frameStarting) options.frameStarting(frame);
  };
  Feeder feeder(script, HeadlessWorld(), frameStarting, options.frameEnded);
  headless::beforePeek = [&feeder] { feeder.BeforePeek(); };
  headless::queueEmpty = [&feeder] { feeder.QueueEmpty(); };
  RunResult result{false, ScriptError{0, ""}, 0, "", ""};
  try {
    result.exitCode = WinMain(GetModuleHandleA(nullptr), nullptr, const_cast<char*>(""), SW_SHOW);
    // The last pictures are still being encoded: they must be written (or
    // have failed) before the run counts as clean.
    headless::FinishPictures();
    StopIfOutputFailed();
    recorder::Exit(result.exitCode);
  } catch (const Refusal& refusal) {
    result.refused = true;
    result.error = refusal.error;
  } catch (const WriteFailure& failure) {
    result.writeError = failure.message;
  }
  // A run ended by an exception skipped the call above, and the hashes may be read only once the
  // pictures are finished.
  headless::FinishPictures();
  for (const headless::PictureRecord& picture : headless::pictureHashes) {
    char line[48];
    std::snprintf(line, sizeof line, "frame %d %016llx\n", static_cast<int>(picture.frame),
                  static_cast<unsigned long long>(picture.hash));
    result.pictures += line;
  }
  // Both hooks refer to the local feeder, so they must be gone before it is.
  headless::beforePeek = nullptr;
  headless::queueEmpty = nullptr;
  return result;
}

}  // namespace replay
