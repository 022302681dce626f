/*
 * Finds the folder the game's data is read from and opens data files inside it. Locate gathers the
 * command-line option, environment and executable path into a Places, Search turns that into a
 * folder plus notes for the user, and UseFolder stores the folder in the one shared string.
 * Resolve and OpenDataFile then build paths from that string, so Locate or UseFolder has to run
 * before names are looked up in the chosen folder.
 */
#include "platform/data_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#ifndef ZORBENA_DATA_FROM_BINDIR
#error "the build names the data folder relative to the installed executables"
#endif

namespace datafolder {

namespace {

// Empty means names are used as given, relative to the working directory. No lock guards it, so
// set it before other threads resolve names.
std::string dataFolder;

// Keeps an unset variable apart from one set to nothing, and copies the value because getenv's
// storage may change later.
std::optional<std::string> Variable(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  return std::string(value);
}

// Why `folder` cannot be read as a folder; empty when it can.
std::string Unreadable(const std::string& folder) {
  struct stat status;
  if (stat(folder.c_str(), &status) != 0) return std::strerror(errno);
  if (!S_ISDIR(status.st_mode)) return "not a folder";
  // Listing a folder needs R_OK, while reaching the files inside it needs X_OK.
  if (access(folder.c_str(), R_OK | X_OK) != 0) return std::strerror(errno);
  return "";
}

// Avoids a doubled or invented slash: "/a" and "res" give "/a/res", "/" gives "/res", and an empty
// folder gives plain "res".
std::string Join(const std::string& folder, const std::string& name) {
  return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Why the res/ folder inside `folder` cannot be read; empty when it can.
std::string UnreadableRes(const std::string& folder) { return Unreadable(Join(folder, "res")); }

bool HoldsData(const std::string& folder) { return Unreadable(folder).empty() && UnreadableRes(folder).empty(); }

// The folders the XDG base directory rules give for data, in order; a
// relative entry is invalid there and passed over.
std::vector<std::string> XdgDataFolders(const Places& places) {
  std::vector<std::string> folders;
  if (places.xdgDataHome && !places.xdgDataHome->empty()) {
    // A relative XDG_DATA_HOME is dropped without falling back to HOME, because the else belongs
    // to the outer test.
    if (places.xdgDataHome->front() == '/') folders.push_back(*places.xdgDataHome);
  } else if (places.home && !places.home->empty()) {
    folders.push_back(Join(*places.home, ".local/share"));
  }
  std::string dirs =
      places.xdgDataDirs && !places.xdgDataDirs->empty() ? *places.xdgDataDirs : "/usr/local/share:/usr/share";
  size_t start = 0;
  // Empty entries are skipped: "/a::b:/c" yields "/a" and "/c". After the last entry start becomes
  // size + 1, which ends the loop.
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string entry = dirs.substr(start, end - start);
    if (!entry.empty() && entry.front() == '/') folders.push_back(entry);
    start = end + 1;
  }
  return folders;
}

std::string ExecutableFolder() {
  char path[4096];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return "";
  // readlink writes no terminating zero, so the string is built from the returned length.
  std::string executable(path, static_cast<size_t>(length));
  size_t slash = executable.rfind('/');
  // "/opt/bin/game" gives "/opt/bin"; a program directly under the root keeps its slash, giving
  // "/".
  return slash == std::string::npos ? "" : executable.substr(0, slash == 0 ? 1 : slash);
}

}  // namespace

Places PlacesOfProcess(std::optional<std::string> option) {
  Places places;
  places.option = std::move(option);
  places.zorbenaData = Variable("ZORBENA_DATA");
  places.executableFolder = ExecutableFolder();
  places.xdgDataHome = Variable("XDG_DATA_HOME");
  places.xdgDataDirs = Variable("XDG_DATA_DIRS");
  places.home = Variable("HOME");
  return places;
}

std::string InstalledFolder(const std::string& executableFolder) {
  return Join(executableFolder, ZORBENA_DATA_FROM_BINDIR);
}

SearchResult Search(const Places& places) {
  SearchResult result;
  // An option is final: a bad one is refused rather than replaced by a guess. Even an empty one is
  // tested, and fails in stat, whereas an empty ZORBENA_DATA counts as unset.
  if (places.option) {
    std::string why = Unreadable(*places.option);
    if (!why.empty()) {
      result.optionRefused = true;
      result.notes.push_back("cannot read the data folder " + *places.option + ": " + why);
    } else if (!(why = UnreadableRes(*places.option)).empty()) {
      result.optionRefused = true;
      result.notes.push_back("the data folder " + *places.option + " holds no readable res/ folder (" + why + ")");
    } else {
      result.folder = *places.option;
    }
    return result;
  }
  if (places.zorbenaData && !places.zorbenaData->empty()) {
    const std::string& folder = *places.zorbenaData;
    std::string why = Unreadable(folder);
    if (!why.empty()) {
      result.notes.push_back("ZORBENA_DATA=" + folder + " cannot be read (" + why +
                             "); looking for the data elsewhere");
    } else if (!(why = UnreadableRes(folder)).empty()) {
      result.notes.push_back("ZORBENA_DATA=" + folder + " holds no readable res/ folder (" + why +
                             "); looking for the data elsewhere");
    } else {
      result.folder = folder;
      return result;
    }
  }
  // Order is priority: beside the executable, then the installed location, then the XDG folders.
  // Candidates that fail are passed over without a note.
  std::vector<std::string> candidates;
  if (!places.executableFolder.empty()) {
    candidates.push_back(places.executableFolder);
    candidates.push_back(InstalledFolder(places.executableFolder));
  }
  for (const std::string& folder : XdgDataFolders(places)) candidates.push_back(Join(folder, "zorbena"));
  for (const std::string& candidate : candidates) {
    if (HoldsData(candidate)) {
      result.folder = candidate;
      return result;
    }
  }
  // The folder stays empty here, which makes Resolve return names unchanged.
  result.notes.push_back("no data folder found (see --help); reading res/ from the working directory");
  return result;
}

void UseFolder(std::string folder) { dataFolder = std::move(folder); }

std::string Resolve(const char* name) {
  if (dataFolder.empty() || name[0] == '/') return name;
  return Join(dataFolder, name);
}

// The caller owns the returned descriptor and must close it; every failure gives -1.
int OpenDataFile(const char* name) {
  const std::string path = Resolve(name);
  // The name is looked at before it is opened, so that nothing but a regular
  // file is ever opened; O_NONBLOCK keeps the open from waiting should a FIFO
  // take the name's place in between, and the descriptor is checked again.
  struct stat status;
  if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return -1;
  int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (descriptor < 0) return -1;
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) ||
      fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK) != 0) {
    close(descriptor);
    return -1;
  }
  return descriptor;
}

// Notes are printed even when a folder was found. A refused option returns false and leaves the
// stored folder untouched.
bool Locate(const char* program, std::optional<std::string> option) {
  SearchResult found = Search(PlacesOfProcess(std::move(option)));
  for (const std::string& note : found.notes) std::fprintf(stderr, "%s: %s\n", program, note.c_str());
  if (found.optionRefused) return false;
  UseFolder(found.folder);
  return true;
}

}  // namespace datafolder
