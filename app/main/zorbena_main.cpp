// The zorbena program: starts the SDL backend and runs the game's entry
// point with the program's command line.
#include <string>

#include "app/app.h"
#include "platform/sdl/sdl_start.h"

int main(int argc, char** argv) {
  if (!StartSdlBackend()) return 1;
  // The command line as one string, the way the entry point receives it;
  // the game ignores it.
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  int exitCode = WinMain(GetModuleHandleA(nullptr), nullptr, commandLine.data(), SW_SHOW);
  StopSdlBackend();
  return exitCode;
}
