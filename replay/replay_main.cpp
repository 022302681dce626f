// zorbena-replay [--state] [--png DIR] [--pictures FILE] [--data DIR] [--drawing-threads N] SCRIPT|-
// Runs the game headless from a replay script; the frame trace goes to
// standard output. Exit status 2 for a wrong command line, an unreadable
// data folder or a script that cannot be run; 1 when the trace or a picture
// cannot be written.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/main/command_line.h"
#include "platform/data_folder.h"
#include "platform/recorder.h"
#include "replay/driver.h"
#include "replay/script_file.h"

namespace {

using command_line::Takes;

const char kProgram[] = "zorbena-replay";

// The parser and the help text both use this table, but main acts on options by name, so a new
// entry needs a branch there too.
const std::vector<command_line::Option> kOptions = {
    {"state", 0, Takes::kNothing, "", "Write the state of the game after each frame into the trace."},
    {"png", 0, Takes::kFolder, "DIR", "Write every presented frame to DIR as a PNG file."},
    {"pictures", 0, Takes::kFile, "FILE", "Write a hash of every presented frame's picture to FILE."},
    {"data", 0, Takes::kFolder, "DIR", "Read the game's data (res/) from DIR."},
    {"drawing-threads", 0, Takes::kNumber, "N", "Draw frames on N threads (0 to 8; default up to 2)."},
    {"help", 'h', Takes::kNothing, "", "Show the options and exit."},
    {"version", 0, Takes::kNothing, "", "Show the version and exit."},
};

std::string Help() {
  return "Usage: zorbena-replay [--state] [--png DIR] [--pictures FILE] [--data DIR] [--drawing-threads N] SCRIPT\n"
         "       zorbena-replay -h | --help | --version\n"
         "Runs Zorbena headless from a replay script (- for standard input) and writes\n"
         "the frame trace to standard output.\n"
         "\n" +
         command_line::OptionLines(kOptions) +
         "\n"
         "The data is found as zorbena finds it; see zorbena(6).\n";
}

int Refuse(const std::string& message) {
  // Flushed first so that buffered standard output comes before the message when both go to the
  // same place.
  std::fflush(stdout);
  std::fprintf(stderr, "zorbena-replay: %s\n", message.c_str());
  return 2;
}

int Usage(const std::string& problem) { return command_line::Refuse(kProgram, problem); }

constexpr int kMostDrawingThreads = 8;

// A thread count as given: a whole number from 0 to kMostDrawingThreads, nothing else.
bool ParseDrawingThreads(const std::string& text, int* threads) {
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  // An end still at the start means no digits were found, and a character left over refuses input
  // such as "4x". A number too large for long comes back as LONG_MAX and fails the upper limit.
  // Negative values are refused, so -1, which stands for the default, cannot be given.
  if (end == text.c_str() || *end != '\0' || value < 0 || value > kMostDrawingThreads) return false;
  *threads = static_cast<int>(value);
  return true;
}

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
    // write may take only part of the bytes: if 4096 of 65536 go out, the next turn continues at
    // byte 4096. An interrupted call is repeated with the position unchanged.
    ssize_t written = write(STDOUT_FILENO, bytes + done, count - done);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) {
      // Only the first reason is kept; later failures may be mere consequences of it.
      if (traceWriteErrno == 0) traceWriteErrno = errno;
      return -1;
    }
    done += static_cast<size_t>(written);
  }
  return static_cast<ssize_t>(count);
}

std::FILE* OpenTraceOutput() {
  // Static because the stream uses the buffer until it is closed, long after this function
  // returns. It also means that only one trace stream may be open at a time.
  static char buffer[1 << 16];
  std::FILE* trace = fopencookie(nullptr, "w", cookie_io_functions_t{nullptr, WriteTrace, nullptr, nullptr});
  if (trace) std::setvbuf(trace, buffer, _IOFBF, sizeof buffer);
  return trace;
}

// On false, errno holds the reason for the caller's message, whichever step failed.
bool WriteWhole(const std::string& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (!file) return false;
  bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  int writeErrno = errno;
  // A short text may still sit in the stream's buffer after fwrite, so a full disk can show up
  // only at fclose; its errno is then left as it is.
  if (std::fclose(file) != 0 && written) return false;
  // fclose may have changed errno, so the reason for a failed fwrite is put back.
  errno = writeErrno;
  return written;
}

}  // namespace

int main(int argc, char** argv) {
  const command_line::Parsed line = command_line::Parse(kOptions, {argv + 1, argv + argc});
  replay::RunOptions runOptions;
  std::optional<std::string> dataFolder, picturesPath;
  // Help and version answer as soon as they are met, before the checks for a parsing fault or a
  // missing script below.
  for (const command_line::Given& given : line.given) {
    const std::string name = given.option->name;
    if (name == "help") return command_line::WriteAll(stdout, kProgram, "the help", Help());
    if (name == "version") {
      return command_line::WriteAll(stdout, kProgram, "the version", "zorbena-replay " ZORBENA_VERSION "\n");
    }
    if (name == "state") runOptions.frameEnded = replay::DumpState;
    if (name == "png") runOptions.pngDirectory = given.value;
    if (name == "pictures") {
      picturesPath = given.value;
      runOptions.hashPictures = true;
    }
    if (name == "data") dataFolder = given.value;
    if (name == "drawing-threads" && !ParseDrawingThreads(given.value, &runOptions.drawingThreads)) {
      return Usage("--drawing-threads needs a whole number from 0 to " + std::to_string(kMostDrawingThreads) +
                   ", not " + given.value);
    }
  }
  if (!line.fault.empty()) return Usage(line.fault);
  if (line.operands.empty()) return Usage("no script given");
  if (line.operands.size() > 1) return Usage("unexpected argument " + line.operands[1]);
  const std::string& scriptPath = line.operands.front();
  if (!datafolder::Locate("zorbena-replay", dataFolder)) return 2;

  std::string text, problem;
  if (!replay::ReadScriptFile(scriptPath, &text, &problem)) return Refuse(problem);

  replay::Script script;
  replay::ScriptError error;
  if (!replay::ParseScript(text, &script, &error)) {
    return Refuse("line " + std::to_string(error.line) + ": " + error.message);
  }
  // Opened only once the script has parsed, so a script refused for its syntax leaves standard
  // output without a trace.
  std::FILE* trace = OpenTraceOutput();
  if (!trace) return CannotWrite(std::string("cannot write the trace: ") + std::strerror(errno));
  recorder::SetOutput(trace);
  replay::RunResult result = replay::RunScript(script, runOptions);
  // The recorder lets go of the stream before it is closed and so never holds a dead one.
  recorder::SetOutput(nullptr);
  // Closing flushes the last buffered bytes through WriteTrace, so traceWriteErrno is final only
  // after this.
  std::fclose(trace);
  // A refusal outranks a write error and exits with 2, not 1.
  if (result.refused) return Refuse("line " + std::to_string(result.error.line) + ": " + result.error.message);
  // Tested before writeError because it can name the system's reason, where the run itself only
  // knows that the trace failed.
  if (traceWriteErrno != 0)
    return CannotWrite(std::string("cannot write the trace: ") + std::strerror(traceWriteErrno));
  if (!result.writeError.empty()) return CannotWrite(result.writeError);
  // The hashes are collected in memory during the run, so the file is opened only after a run that
  // was neither refused nor stopped by a write error.
  if (picturesPath && !WriteWhole(*picturesPath, result.pictures)) {
    return CannotWrite("cannot write " + *picturesPath + ": " + std::strerror(errno));
  }
  return 0;
}
