// Reading a script's text: whole files and pipes, refused when empty,
// unreadable or beyond the largest size a script may have.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "replay/script_file.h"
#include "tests/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

class ScriptFileTest : public ::testing::Test {
 protected:
  std::string Write(const char* name, const std::string& bytes) {
    std::string path = scratch_.File(name);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the path is returned to be read. Binary mode keeps the bytes as given.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  ScratchFolder scratch_;
  // This refers into `scratch_` and must stay declared after it, since members are initialised in
  // the order of their declaration.
  const fs::path& folder_ = scratch_.Path();
};

TEST_F(ScriptFileTest, ReadsTheWholeTextOfAFile) {
  const std::string text = "frames 3\n# a comment\n1 ldown\n";
  std::string read, problem;
  ASSERT_TRUE(replay::ReadScriptFile(Write("play.replay", text), &read, &problem)) << problem;
  EXPECT_EQ(read, text);
}

// A script of exactly the largest size is still accepted; the refusal below starts one byte above
// it.
TEST_F(ScriptFileTest, ReadsUpToTheLargestSize) {
  const std::string text(replay::kLargestScript, '#');
  std::string read, problem;
  ASSERT_TRUE(replay::ReadScriptFile(Write("largest.replay", text), &read, &problem)) << problem;
  EXPECT_EQ(read.size(), replay::kLargestScript);
}

TEST_F(ScriptFileTest, RefusalsSayWhy) {
  struct Case {
    std::string path;
    std::string problem;
  };
  const std::string missing = (folder_ / "missing.replay").string();
  const std::string empty = Write("empty.replay", "");
  const std::string large = Write("large.replay", std::string(replay::kLargestScript + 1, '#'));
  // A folder can be opened but not read, so it gets a reason of its own. /dev/zero has no end, so
  // the reader must stop once it is past the limit and cannot wait for the end of the input.
  const Case cases[] = {
      {missing, "cannot read " + missing + ": No such file or directory"},
      {folder_.string(), "cannot read " + folder_.string() + ": Is a directory"},
      {empty, empty + " is empty"},
      {"/dev/null", "/dev/null is empty"},
      {large, large + " is larger than 16 MiB, the most a script may have"},
      {"/dev/zero", "/dev/zero is larger than 16 MiB, the most a script may have"},
  };
  for (const Case& c : cases) {
    std::string read = "left alone", problem;
    EXPECT_FALSE(replay::ReadScriptFile(c.path, &read, &problem)) << c.path;
    EXPECT_EQ(problem, c.problem);
  }
}

}  // namespace
