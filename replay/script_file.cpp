/*
 * Reads a whole script into memory through one descriptor, opened here or standard input, and
 * turns each way of failing into a message. The caller's text is replaced only on success.
 */
#include "replay/script_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace replay {

bool ReadScriptFile(const std::string& path, std::string* text, std::string* problem) {
  const bool standardInput = path == "-";
  const std::string name = standardInput ? "standard input" : path;
  const int descriptor = standardInput ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) {
    *problem = "cannot read " + name + ": " + std::strerror(errno);
    return false;
  }
  std::string bytes;
  char chunk[1 << 16];
  int readError = 0;
  bool tooLarge = false;
  for (;;) {
    ssize_t got = read(descriptor, chunk, sizeof chunk);
    // A signal can interrupt a read before it has any data; that is no fault, so it is tried
    // again.
    if (got < 0 && errno == EINTR) continue;
    // Kept at once, since the close below may change errno before the message is made.
    if (got < 0) readError = errno;
    if (got <= 0) break;
    // Reading stops one byte past the limit: endless input (/dev/zero) ends too.
    if (bytes.size() + static_cast<size_t>(got) > kLargestScript) {
      tooLarge = true;
      break;
    }
    bytes.append(chunk, static_cast<size_t>(got));
  }
  // Standard input was not opened here, so it stays open.
  if (!standardInput) close(descriptor);
  if (readError != 0) {
    *problem = "cannot read " + name + ": " + std::strerror(readError);
  } else if (tooLarge) {
    *problem = name + " is larger than 16 MiB, the most a script may have";
  } else if (bytes.empty()) {
    *problem = name + " is empty";
  } else {
    *text = std::move(bytes);
    return true;
  }
  return false;
}

}  // namespace replay
