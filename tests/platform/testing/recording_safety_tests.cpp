// The recording's file as the machine around the game treats it: an earlier
// recording at the path kept until the game starts, paths that are not
// regular files refused unopened, another game's recording refused, the file
// deleted or replaced while the game runs, and a disk that fills.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/testing/script_recorder.h"
#include "replay/script.h"

namespace {

// A folder of its own per test, removed with what is left in it.
class Folder {
 public:
  Folder() {
    std::string pattern =
        (::testing::TempDir().empty() ? std::string("/tmp/") : ::testing::TempDir()) + "zorbena-recording-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    path_ = mkdtemp(name.data());
  }
  ~Folder() {
    for (const std::string& name : Names()) std::remove((path_ + "/" + name).c_str());
    rmdir(path_.c_str());
  }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    DIR* folder = opendir(path_.c_str());
    if (!folder) return names;
    while (dirent* entry = readdir(folder)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(folder);
    return names;
  }

 private:
  std::string path_;
};

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

bool Exists(const std::string& path) {
  struct stat seen;
  return lstat(path.c_str(), &seen) == 0;
}

const char kEarlier[] = "seed 5\nmode 1\nframes 3\n0 ldown\n";

void PlayFrames(int count) {
  for (int frame = 0; frame < count; ++frame) {
    script_recorder::CursorRead(frame, frame);
    script_recorder::FramePresented();
  }
}

// Until the dialog's choice, an earlier recording stays; a game that never
// starts (no display, EXIT) leaves the path as it was, with no file beside.
TEST(RecordingSafety, AGameThatNeverStartsLeavesThePathAsItWas) {
  struct Case {
    const char* name;
    bool earlier;
  };
  for (const Case& c : {Case{"an earlier recording", true}, Case{"no file", false}}) {
    Folder folder;
    const std::string path = folder / "game.replay";
    if (c.earlier) WriteFile(path, kEarlier);
    std::string problem, note;
    ASSERT_TRUE(script_recorder::Start(path, {"test", size_t{1} << 20, 0}, &problem)) << problem;
    PlayFrames(3);
    if (c.earlier) {
      EXPECT_EQ(ReadFile(path), kEarlier) << c.name;
    }
    EXPECT_TRUE(script_recorder::Finish(&problem, &note)) << c.name << ": " << problem;
    if (c.earlier) {
      EXPECT_EQ(ReadFile(path), kEarlier) << c.name;
    } else {
      EXPECT_FALSE(Exists(path)) << c.name;
    }
    EXPECT_EQ(folder.Names().size(), c.earlier ? 1u : 0u) << c.name;
  }
}

// From the dialog's choice on, the path holds the new recording, brought up
// to date as it goes (a game killed then leaves it), through a link too,
// with the earlier file's permissions.
TEST(RecordingSafety, TheChoiceReplacesTheEarlierRecording) {
  struct Case {
    const char* name;
    bool throughLink;
  };
  for (const Case& c : {Case{"the file", false}, Case{"a link to it", true}}) {
    Folder folder;
    const std::string file = folder / "game.replay";
    const std::string path = c.throughLink ? folder / "link.replay" : file;
    WriteFile(file, kEarlier);
    ASSERT_EQ(chmod(file.c_str(), 0600), 0);
    if (c.throughLink) {
      ASSERT_EQ(symlink("game.replay", path.c_str()), 0);
    }
    std::string problem, note;
    ASSERT_TRUE(script_recorder::Start(path, {"test", size_t{1} << 20, 0}, &problem)) << problem;
    script_recorder::DisplayModePlaced(1);
    PlayFrames(2);
    replay::Script script;
    replay::ScriptError error;
    ASSERT_TRUE(replay::ParseScript(ReadFile(path), &script, &error)) << c.name << ": " << error.message;
    EXPECT_EQ(script.mode, 1) << c.name;
    EXPECT_EQ(script.frames, 2) << c.name;
    EXPECT_TRUE(script_recorder::Finish(&problem, &note)) << c.name << ": " << problem;
    ASSERT_TRUE(replay::ParseScript(ReadFile(file), &script, &error)) << c.name << ": " << error.message;
    EXPECT_EQ(script.frames, 2) << c.name;
    struct stat link;
    ASSERT_EQ(lstat(path.c_str(), &link), 0);
    EXPECT_EQ(S_ISLNK(link.st_mode), c.throughLink) << c.name;
    struct stat replaced;
    ASSERT_EQ(stat(file.c_str(), &replaced), 0);
    EXPECT_EQ(replaced.st_mode & 0777, 0600u) << c.name << ": the earlier file's permissions";
    EXPECT_EQ(folder.Names().size(), c.throughLink ? 2u : 1u) << c.name;
  }
}

// A FIFO (whose opening would wait for a reader), a device or a folder is
// refused at once, without being opened or changed.
TEST(RecordingSafety, WhatIsNotARegularFileIsRefusedUnopened) {
  Folder folder;
  const std::string fifo = folder / "fifo", subfolder = folder / "folder";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(mkdir(subfolder.c_str(), 0700), 0);
  for (const std::string& path : {fifo, subfolder, std::string("/dev/null")}) {
    std::string problem;
    EXPECT_FALSE(script_recorder::Start(path, {"test", 1000}, &problem)) << path;
    EXPECT_EQ(problem, "cannot record into " + path + ": not a regular file");
    EXPECT_FALSE(script_recorder::Recording());
  }
  struct stat seen;
  ASSERT_EQ(stat(fifo.c_str(), &seen), 0);
  EXPECT_TRUE(S_ISFIFO(seen.st_mode));
  EXPECT_EQ(folder.Names().size(), 2u);
}

// Another game's recording holds its file locked: before the choice the
// earlier file, after it the recording itself, and at a new path the new
// file from the start. A second game is refused with the reason.
TEST(RecordingSafety, AnotherGamesRecordingIsRefused) {
  struct Case {
    const char* name;
    bool earlier;
    bool chosen;
  };
  for (const Case& c : {Case{"an earlier file, in the dialog", true, false},
                        Case{"an earlier file, playing", true, true}, Case{"a new file", false, false}}) {
    Folder folder;
    const std::string path = folder / "game.replay";
    if (c.earlier) WriteFile(path, kEarlier);
    std::string problem, note;
    ASSERT_TRUE(script_recorder::Start(path, {"test", size_t{1} << 20, 0}, &problem)) << problem;
    if (c.chosen) script_recorder::DisplayModePlaced(2);
    int other = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0) << c.name;
    EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0) << c.name << ": the file is not locked";
    close(other);
    EXPECT_TRUE(script_recorder::Finish(&problem, &note)) << problem;
  }
  Folder folder;
  const std::string path = folder / "game.replay";
  WriteFile(path, kEarlier);
  int other = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  std::string problem;
  EXPECT_FALSE(script_recorder::Start(path, {"test", 1000}, &problem));
  EXPECT_EQ(problem, "cannot record into " + path + ": another game is recording into it");
  close(other);
  EXPECT_EQ(ReadFile(path), kEarlier);
  EXPECT_EQ(folder.Names().size(), 1u);
}

// A recording taken away while the game runs is told at the end, as an
// incomplete one is.
TEST(RecordingSafety, ARecordingDeletedOrReplacedWhileTheGameRunsIsTold) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> act;
    const char* told;
  };
  const Case cases[] = {
      {"deleted", [](const std::string& path) { unlink(path.c_str()); }, " was deleted while the game ran"},
      {"replaced",
       [](const std::string& path) {
         WriteFile(path + ".other", kEarlier);
         std::rename((path + ".other").c_str(), path.c_str());
       },
       " was replaced by another file while the game ran"},
  };
  for (const Case& c : cases) {
    Folder folder;
    const std::string path = folder / "game.replay";
    std::string problem, note;
    ASSERT_TRUE(script_recorder::Start(path, {"test", size_t{1} << 20, 1000 * 1000}, &problem)) << problem;
    script_recorder::DisplayModePlaced(2);
    PlayFrames(5);
    c.act(path);
    PlayFrames(5);
    EXPECT_FALSE(script_recorder::Finish(&problem, &note)) << c.name;
    EXPECT_EQ(problem, path + c.told) << c.name;
  }
}

// Runs `body` with files limited to `largest` bytes, as a full disk limits them.
void WithLargestFile(rlim_t largest, const std::function<void()>& body) {
  rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = largest;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  body();
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);
}

// A disk full from the start refuses the recording and keeps the earlier one.
TEST(RecordingSafety, AFullDiskAtTheStartKeepsTheEarlierRecording) {
  Folder folder;
  const std::string path = folder / "game.replay";
  WriteFile(path, kEarlier);
  std::string problem;
  bool started = true;
  WithLargestFile(0, [&] { started = script_recorder::Start(path, {"test", 1000}, &problem); });
  EXPECT_FALSE(started);
  EXPECT_EQ(problem, "cannot write " + path + ": File too large");
  EXPECT_EQ(ReadFile(path), kEarlier);
  EXPECT_EQ(folder.Names().size(), 1u);
}

// The disk fills (here: the largest file size a process may write) part of
// the way through a flush: the file keeps whole lines and the header of the
// flush before, so it still plays as far as that.
TEST(RecordingSafety, AFullDiskLeavesWholeLinesAndTheirCount) {
  Folder folder;
  const std::string path = folder / "game.replay";
  std::string problem, note;
  ASSERT_TRUE(script_recorder::Start(path, {"test", size_t{1} << 20, 0}, &problem)) << problem;
  script_recorder::DisplayModePlaced(2);
  PlayFrames(20);
  const std::string before = ReadFile(path);
  bool finished = true;
  // Room for part of the next line.
  WithLargestFile(before.size() + 5, [&] {
    PlayFrames(20);
    finished = script_recorder::Finish(&problem, &note);
  });
  EXPECT_FALSE(finished);
  EXPECT_EQ(problem, "cannot write " + path + ": File too large");
  EXPECT_EQ(ReadFile(path), before);
  replay::Script script;
  replay::ScriptError error;
  ASSERT_TRUE(replay::ParseScript(ReadFile(path), &script, &error)) << error.line << ": " << error.message;
  EXPECT_EQ(script.frames, 20);
}

}  // namespace
