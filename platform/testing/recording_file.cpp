#include "platform/testing/recording_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace recording_file {
namespace {

// Another game may take or replace the path between two looks at it; the
// look is repeated that many times before giving up.
constexpr int kAttempts = 4;

std::string Reason() { return std::strerror(errno); }

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Locks the file for this game. Only another game's lock refuses: where
// the file system has no locks (or the page's memory file system), the
// recording goes on without one.
bool LockedByAnother(int descriptor) { return flock(descriptor, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK; }

// A locked temporary file beside `path`, with the permissions a new file
// of the user's gets.
int MakeTemporary(const std::string& path, std::string* temporary) {
  std::string pattern = FolderOf(path) + "/." + NameOf(path) + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int descriptor = mkostemp(name.data(), O_CLOEXEC);
  if (descriptor < 0) return -1;
  mode_t mask = umask(0);
  umask(mask);
  if (fchmod(descriptor, 0644 & ~mask) != 0) {
    int saved = errno;
    unlink(name.data());
    close(descriptor);
    errno = saved;
    return -1;
  }
  // No one else can have opened it yet; where locks fail, none is needed.
  flock(descriptor, LOCK_EX | LOCK_NB);
  *temporary = name.data();
  return descriptor;
}

enum class Outcome { Done, Refused, TryAgain };

// The earlier file at the path, a regular one (`seen`), locked; the
// recording goes beside it.
Outcome BesideEarlier(const struct stat& seen, File* file, std::string* problem) {
  // Non-blocking: should a FIFO have taken the path since, opening it does
  // not wait for a writer.
  int earlier = open(file->path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (earlier < 0) {
    if (errno == ENOENT) return Outcome::TryAgain;
    *problem = "cannot record into " + file->shownPath + ": " + Reason();
    return Outcome::Refused;
  }
  struct stat opened, now;
  if (fstat(earlier, &opened) != 0 || !SameFile(opened, seen)) {
    close(earlier);
    return Outcome::TryAgain;
  }
  if (LockedByAnother(earlier)) {
    close(earlier);
    *problem = "cannot record into " + file->shownPath + ": another game is recording into it";
    return Outcome::Refused;
  }
  // Locked, but perhaps only after another game had put its own file there.
  if (stat(file->path.c_str(), &now) != 0 || !SameFile(now, opened)) {
    close(earlier);
    return Outcome::TryAgain;
  }
  file->descriptor = MakeTemporary(file->path, &file->temporary);
  if (file->descriptor < 0) {
    *problem = "cannot create " + file->shownPath + ": " + Reason();
    close(earlier);
    return Outcome::Refused;
  }
  // The recording that replaces it is readable by whom the earlier one was.
  fchmod(file->descriptor, seen.st_mode & 0777);
  file->earlierLock = earlier;
  return Outcome::Done;
}

// The path names nothing: the recording is made there, and locked. Should
// another game have made it first, or locked it in the moment between, this
// one is refused or looks again.
Outcome AtNewPath(File* file, std::string* problem) {
  int descriptor = open(file->path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (descriptor < 0) {
    if (errno == EEXIST) return Outcome::TryAgain;
    *problem = "cannot create " + file->shownPath + ": " + Reason();
    return Outcome::Refused;
  }
  if (LockedByAnother(descriptor)) {
    close(descriptor);
    *problem = "cannot record into " + file->shownPath + ": another game is recording into it";
    return Outcome::Refused;
  }
  file->descriptor = descriptor;
  file->madeHere = true;
  return Outcome::Done;
}

Outcome Attempt(File* file, std::string* problem) {
  struct stat seen;
  if (stat(file->shownPath.c_str(), &seen) != 0) {
    if (errno != ENOENT) {
      *problem = "cannot record into " + file->shownPath + ": " + Reason();
      return Outcome::Refused;
    }
    file->path = file->shownPath;
    return AtNewPath(file, problem);
  }
  if (!S_ISREG(seen.st_mode)) {
    *problem = "cannot record into " + file->shownPath + ": not a regular file";
    return Outcome::Refused;
  }
  // A link to the earlier recording stays a link: the recording replaces
  // the file it names.
  char resolved[PATH_MAX];
  if (!realpath(file->shownPath.c_str(), resolved)) return Outcome::TryAgain;
  file->path = resolved;
  return BesideEarlier(seen, file, problem);
}

}  // namespace

bool Open(const std::string& path, File* file, std::string* problem) {
  *file = File{};
  file->shownPath = path;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    Outcome outcome = Attempt(file, problem);
    if (outcome == Outcome::Refused) return false;
    if (outcome == Outcome::Done) {
      struct stat made;
      fstat(file->descriptor, &made);
      file->device = made.st_dev;
      file->inode = made.st_ino;
      return true;
    }
  }
  *problem = "cannot record into " + path + ": it keeps changing";
  return false;
}

bool Keep(File* file, std::string* problem) {
  if (file->temporary.empty()) return true;
  if (rename(file->temporary.c_str(), file->path.c_str()) != 0) {
    *problem = "cannot replace " + file->shownPath + ": " + Reason() + "; the recording is in " + file->temporary;
    return false;
  }
  file->temporary.clear();
  close(file->earlierLock);
  file->earlierLock = -1;
  return true;
}

bool StillThere(const File& file, std::string* problem) {
  if (!file.temporary.empty()) return true;
  struct stat now;
  if (stat(file.path.c_str(), &now) != 0) {
    *problem = file.shownPath + " was deleted while the game ran";
    return false;
  }
  if (now.st_dev != file.device || now.st_ino != file.inode) {
    *problem = file.shownPath + " was replaced by another file while the game ran";
    return false;
  }
  return true;
}

void Abandon(File* file) {
  std::string problem;
  if (!file->temporary.empty()) {
    unlink(file->temporary.c_str());
  } else if (file->madeHere && StillThere(*file, &problem)) {
    unlink(file->path.c_str());
  }
  Close(file, &problem);
}

bool Close(File* file, std::string* problem) {
  bool closed = true;
  if (file->descriptor >= 0 && close(file->descriptor) != 0) {
    *problem = "cannot write " + file->shownPath + ": " + Reason();
    closed = false;
  }
  if (file->earlierLock >= 0) close(file->earlierLock);
  file->descriptor = file->earlierLock = -1;
  return closed;
}

}  // namespace recording_file
