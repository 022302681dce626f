// The game's data folder. The game opens its files by relative names
// ("res/image.bmp"); the platform calls that open files look such names up
// in this folder, so the game finds its data from any working directory.
//
// The folder is the first of:
//   1. the folder named with --data DIR;
//   2. the folder named by ZORBENA_DATA;
//   3. the folder of the executable (a build tree);
//   4. share/zorbena of the executable's install prefix;
//   5. zorbena/ in XDG_DATA_HOME (default ~/.local/share), then in each
//      folder of XDG_DATA_DIRS (default /usr/local/share:/usr/share).
// Every place counts only where it holds a readable res/ folder; which of
// the game's files res/ holds is not looked at, so that missing files fail
// as missing assets do. A --data folder that cannot be read or holds no res/
// is an error; such a ZORBENA_DATA is passed over with a note.
// With no folder found, names stay relative to the working directory.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace datafolder {

// What the search looks at. Unset variables are nullopt.
struct Places {
  std::optional<std::string> option;       // --data DIR
  std::optional<std::string> zorbenaData;  // ZORBENA_DATA
  std::string executableFolder;            // empty when unknown
  std::optional<std::string> xdgDataHome;
  std::optional<std::string> xdgDataDirs;
  std::optional<std::string> home;
};

struct SearchResult {
  bool optionRefused = false;      // --data names no readable folder with res/
  std::string folder;              // empty when none was found
  std::vector<std::string> notes;  // lines for standard error
};

// The places of this process: its environment and executable.
Places PlacesOfProcess(std::optional<std::string> option);

SearchResult Search(const Places& places);

// Where an installed executable in `executableFolder` has its data: the
// install prefix's share/zorbena.
std::string InstalledFolder(const std::string& executableFolder);

// Relative names are looked up in `folder` from now on ("": the working
// directory, the default).
void UseFolder(std::string folder);

// The file a platform call opens for `name`: inside the data folder when
// `name` is relative, `name` itself otherwise.
std::string Resolve(const char* name);

// Opens the file for `name` (Resolve) for reading and returns its
// descriptor, or -1 when it cannot be opened or is not a regular file: a
// FIFO, a device or a folder is refused as a missing file is, and never
// waited on (a FIFO without a writer would hold a blocking open for good).
int OpenDataFile(const char* name);

// The search for an entry point: writes the notes to standard error as
// "PROGRAM: note" and uses the folder found. False when --data names no
// readable folder with res/; the program then ends with exit code 2.
bool Locate(const char* program, std::optional<std::string> option);

}  // namespace datafolder
