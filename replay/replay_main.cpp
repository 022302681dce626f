// zorbena-replay [--state] [--png DIR] [--pictures FILE] [--data DIR] SCRIPT|-
// Runs the game headless from a replay script; the frame trace goes to
// standard output. Exit status 2 for a wrong command line, an unreadable
// data folder or a script that cannot be run; 1 when the trace or a picture
// cannot be written.
#include <getopt.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "platform/data_folder.h"
#include "platform/recorder.h"
#include "replay/driver.h"
#include "replay/script_file.h"

namespace {

const char kHelp[] =
    "Usage: zorbena-replay [--state] [--png DIR] [--pictures FILE] [--data DIR] SCRIPT\n"
    "       zorbena-replay --help | --version\n"
    "Runs Zorbena headless from a replay script (- for standard input) and writes\n"
    "the frame trace to standard output.\n"
    "\n"
    "  --state      Write the state of the game after each frame into the trace.\n"
    "  --png DIR    Write every presented frame to DIR as a PNG file.\n"
    "  --pictures FILE\n"
    "               Write a hash of every presented frame's picture to FILE.\n"
    "  --data DIR   Read the game's data (res/) from DIR.\n"
    "  --help       Show the options and exit.\n"
    "  --version    Show the version and exit.\n"
    "\n"
    "The data is found as zorbena finds it; see zorbena(6).\n";

int Refuse(const std::string& message) {
  std::fflush(stdout);
  std::fprintf(stderr, "zorbena-replay: %s\n", message.c_str());
  return 2;
}

int Usage(const std::string& problem) { return Refuse(problem + " (see zorbena-replay --help)"); }

int CannotWrite(const std::string& message) {
  std::fprintf(stderr, "zorbena-replay: %s\n", message.c_str());
  return 1;
}

// The trace goes to standard output through a stream of its own that keeps
// the reason of the first failed write: stdio drops its buffer on a failure
// and leaves no errno behind by the time the run looks.
int traceWriteErrno = 0;

ssize_t WriteTrace(void*, const char* bytes, size_t count) {
  for (size_t done = 0; done < count;) {
    ssize_t written = write(STDOUT_FILENO, bytes + done, count - done);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) {
      if (traceWriteErrno == 0) traceWriteErrno = errno;
      return -1;
    }
    done += static_cast<size_t>(written);
  }
  return static_cast<ssize_t>(count);
}

std::FILE* OpenTraceOutput() {
  static char buffer[1 << 16];
  std::FILE* trace = fopencookie(nullptr, "w", cookie_io_functions_t{nullptr, WriteTrace, nullptr, nullptr});
  if (trace) std::setvbuf(trace, buffer, _IOFBF, sizeof buffer);
  return trace;
}

bool WriteWhole(const std::string& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (!file) return false;
  bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  int writeErrno = errno;
  if (std::fclose(file) != 0 && written) return false;
  errno = writeErrno;
  return written;
}

}  // namespace

int main(int argc, char** argv) {
  enum { kState = 1, kPng, kPictures, kData, kHelpOption, kVersion };
  const option options[] = {{"state", no_argument, nullptr, kState},
                            {"png", required_argument, nullptr, kPng},
                            {"pictures", required_argument, nullptr, kPictures},
                            {"data", required_argument, nullptr, kData},
                            {"help", no_argument, nullptr, kHelpOption},
                            {"version", no_argument, nullptr, kVersion},
                            {nullptr, 0, nullptr, 0}};
  replay::RunOptions runOptions;
  std::optional<std::string> dataFolder, picturesPath;
  // Options end at the first other argument ("+", so "-" is the script); a
  // missing folder is told apart from an unknown option (":").
  opterr = 0;
  for (;;) {
    const int index = optind;
    const int choice = getopt_long(argc, argv, "+:", options, nullptr);
    if (choice == -1) break;
    switch (choice) {
      case kState:
        runOptions.frameEnded = replay::DumpState;
        break;
      case kPng:
        runOptions.pngDirectory = optarg;
        break;
      case kPictures:
        picturesPath = optarg;
        runOptions.hashPictures = true;
        break;
      case kData:
        dataFolder = optarg;
        break;
      case kHelpOption:
        std::fputs(kHelp, stdout);
        return 0;
      case kVersion:
        std::printf("zorbena-replay %s\n", ZORBENA_VERSION);
        return 0;
      case ':':
        return Usage(std::string(argv[index]) + (optopt == kPictures ? " needs a file" : " needs a folder"));
      default:
        return Usage("unknown option " + std::string(argv[index]));
    }
  }
  if (optind >= argc) return Usage("no script given");
  if (optind + 1 < argc) return Usage("unexpected argument " + std::string(argv[optind + 1]));
  const char* scriptPath = argv[optind];
  if (!datafolder::Locate("zorbena-replay", dataFolder)) return 2;

  std::string text, problem;
  if (!replay::ReadScriptFile(scriptPath, &text, &problem)) return Refuse(problem);

  replay::Script script;
  replay::ScriptError error;
  if (!replay::ParseScript(text, &script, &error)) {
    return Refuse("line " + std::to_string(error.line) + ": " + error.message);
  }
  std::FILE* trace = OpenTraceOutput();
  if (!trace) return CannotWrite(std::string("cannot write the trace: ") + std::strerror(errno));
  recorder::SetOutput(trace);
  replay::RunResult result = replay::RunScript(script, runOptions);
  recorder::SetOutput(nullptr);
  std::fclose(trace);
  if (result.refused) return Refuse("line " + std::to_string(result.error.line) + ": " + result.error.message);
  if (traceWriteErrno != 0)
    return CannotWrite(std::string("cannot write the trace: ") + std::strerror(traceWriteErrno));
  if (!result.writeError.empty()) return CannotWrite(result.writeError);
  if (picturesPath && !WriteWhole(*picturesPath, result.pictures)) {
    return CannotWrite("cannot write " + *picturesPath + ": " + std::strerror(errno));
  }
  return 0;
}
