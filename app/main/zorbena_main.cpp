// The zorbena program: reads its options, finds the data folder, starts the
// SDL backend and runs the game's entry point. The game's own command line
// is empty: every argument is for the program.
#include <getopt.h>

#include <cstdio>
#include <optional>
#include <string>

#include "app/app.h"
#include "platform/data_folder.h"
#include "platform/sdl/sdl_start.h"
#include "res/resources.h"

namespace {

const char kHelp[] =
    "Usage: zorbena [--data DIR]\n"
    "       zorbena --help | --version\n"
    "A small brick-throwing arcade game; it starts with the screen-mode dialog.\n"
    "\n"
    "  --data DIR   Read the game's data (res/) from DIR.\n"
    "  --help       Show the options and exit.\n"
    "  --version    Show the version and exit.\n"
    "\n"
    "Without --data the data is read from $ZORBENA_DATA, else from the first that\n"
    "holds res/ of: the executable's folder, share/zorbena of its install prefix,\n"
    "zorbena/ in $XDG_DATA_HOME and in $XDG_DATA_DIRS. See zorbena(6).\n";

int Refuse(const std::string& message) {
  std::fprintf(stderr, "zorbena: %s (see zorbena --help)\n", message.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  enum { kData = 1, kHelpOption, kVersion };
  const option options[] = {{"data", required_argument, nullptr, kData},
                            {"help", no_argument, nullptr, kHelpOption},
                            {"version", no_argument, nullptr, kVersion},
                            {nullptr, 0, nullptr, 0}};
  std::optional<std::string> dataFolder;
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
      case kHelpOption:
        std::fputs(kHelp, stdout);
        return 0;
      case kVersion:
        std::printf("zorbena %s\n", ZORBENA_VERSION);
        return 0;
      case ':':
        return Refuse("--data needs a folder");
      default:
        return Refuse("unknown option " + std::string(argv[index]));
    }
  }
  if (optind < argc) return Refuse("unexpected argument " + std::string(argv[optind]));
  if (!datafolder::Locate("zorbena", dataFolder)) return 2;

  if (!StartSdlBackend()) return 1;
  char commandLine[] = "";
  SetModuleResources(&GameResources());
  int exitCode = WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOW);
  StopSdlBackend();
  return exitCode;
}
