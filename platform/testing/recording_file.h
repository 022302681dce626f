// The file a recording is written into, made so that nothing already at its
// path is lost before there is something better to put there, and so that
// two games never write one file.
//
// An earlier file at the path stays as it is, locked, while the recording
// goes into a temporary file beside it (".NAME.XXXXXX" in the same folder);
// Keep renames that over the path, once the game has started. A path that
// names nothing yet is taken at once: the new file is made there, locked,
// and written in place. Every file involved holds an advisory lock
// (flock) for as long as the recording runs, so a second game recording to
// the same path is refused at its start (where the file system has locks).
// Only regular files are recorded into: anything else at the path is
// refused without being opened.
#pragma once

#include <sys/types.h>

#include <string>

namespace recording_file {

struct File {
  int descriptor = -1;    // the recording, open for writing
  std::string shownPath;  // as given, for messages
  std::string path;       // where the recording lands (a link at the path resolved)
  std::string temporary;  // beside `path` until Keep; empty once the path names the recording
  int earlierLock = -1;   // the earlier file at the path, locked until it is replaced
  bool madeHere = false;  // the path named nothing before
  dev_t device = 0;       // the recording's file
  ino_t inode = 0;
};

// Makes the file for a recording at `path`. False, with the reason, when
// the path is not a regular file, another game is recording to it, or the
// file cannot be made.
bool Open(const std::string& path, File* file, std::string* problem);
// The path names the recording from now on (no change when it already
// does). False, with the reason and where the recording is, when the
// rename fails.
bool Keep(File* file, std::string* problem);
// False, with the reason, when the path no longer names the recording: it
// was deleted or another file took its place while the game ran.
bool StillThere(const File& file, std::string* problem);
// The recording is given up: the path is left as it was before Open.
void Abandon(File* file);
// Closes the recording; false with the reason when closing fails.
bool Close(File* file, std::string* problem);

}  // namespace recording_file
