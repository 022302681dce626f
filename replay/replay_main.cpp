// zorbena-replay [--state] [--png DIR] SCRIPT|-
// Runs the game headless from a replay script; the frame trace goes to
// standard output. Exit status 2 for a script that cannot be run.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "platform/recorder.h"
#include "replay/driver.h"

namespace {

int Refuse(const std::string& message) {
  std::fflush(stdout);
  std::fprintf(stderr, "zorbena-replay: %s\n", message.c_str());
  return 2;
}

int Usage() { return Refuse("usage: zorbena-replay [--state] [--png DIR] SCRIPT (- for standard input)"); }

}  // namespace

int main(int argc, char** argv) {
  replay::RunOptions options;
  const char* scriptPath = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--state") == 0) {
      options.frameEnded = replay::DumpState;
    } else if (std::strcmp(argv[i], "--png") == 0) {
      if (++i >= argc) return Usage();
      options.pngDirectory = argv[i];
    } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
      return Usage();
    } else if (scriptPath) {
      return Usage();
    } else {
      scriptPath = argv[i];
    }
  }
  if (!scriptPath) return Usage();

  std::stringstream text;
  if (std::strcmp(scriptPath, "-") == 0) {
    text << std::cin.rdbuf();
  } else {
    std::ifstream file(scriptPath, std::ios::binary);
    if (!file) return Refuse(std::string("cannot read ") + scriptPath);
    text << file.rdbuf();
  }

  replay::Script script;
  replay::ScriptError error;
  if (!replay::ParseScript(text.str(), &script, &error)) {
    return Refuse("line " + std::to_string(error.line) + ": " + error.message);
  }
  static char outputBuffer[1 << 16];
  std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);
  recorder::SetOutput(stdout);
  replay::RunResult result = replay::RunScript(script, options);
  recorder::SetOutput(nullptr);
  if (result.refused) return Refuse("line " + std::to_string(result.error.line) + ": " + result.error.message);
  std::fflush(stdout);
  return 0;
}
