// The committed assets are what the generators make: running them into an
// empty folder gives the same files, byte for byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/scratch_folder.h"

namespace {

// Runs the asset generators as shell commands into a scratch folder and compares what they write
// with the files under res/. Run gives the command's status, and ExpectSameAsCommitted then reads
// both copies whole through ReadAll. The res/ path is relative, so the tests need a working
// directory that contains it.
std::vector<char> ReadAll(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class GeneratorTest : public ::testing::Test {
 protected:
  // Runs a generator with the temporary folder as its output folder.
  int Run(const char* tool) const {
    const std::string command = std::string("'") + tool + "' '" + folder_.string() + "/'";
    return std::system(command.c_str());
  }

  void ExpectSameAsCommitted(const char* name) const {
    const std::vector<char> made = ReadAll(folder_ / name);
    const std::vector<char> committed = ReadAll(std::filesystem::path("res") / name);
    // ReadAll gives an empty vector for a file it cannot open, so without this check two missing
    // files would compare as equal.
    ASSERT_FALSE(made.empty()) << name << " was not made";
    EXPECT_TRUE(made == committed) << name << " differs from res/" << name
                                   << ": run the generator and commit its output";
  }

  ScratchFolder scratch_;
  // Bound to scratch_'s path, so scratch_ must stay declared above it: members are initialised in
  // declaration order.
  const std::filesystem::path& folder_ = scratch_.Path();
};

TEST_F(GeneratorTest, MakeAtlasReproducesTheAtlasAndTheIcon) {
  ASSERT_EQ(Run(MAKE_ATLAS), 0);
  ExpectSameAsCommitted("image.bmp");
  ExpectSameAsCommitted("icon_pixels.inc");
}

TEST_F(GeneratorTest, MakeSoundsReproducesTheFourEffects) {
  ASSERT_EQ(Run(MAKE_SOUNDS), 0);
  for (const char* name : {"gon1.wav", "gon2.wav", "gon3.wav", "gon4.wav"}) ExpectSameAsCommitted(name);
}

TEST_F(GeneratorTest, AGeneratorFailsWhenItCannotWrite) {
  // The empty last component adds a trailing separator, and nothing creates the "missing" folder.
  const std::string command =
      std::string("'") + MAKE_SOUNDS + "' '" + (folder_ / "missing" / "").string() + "' 2>/dev/null";
  EXPECT_NE(std::system(command.c_str()), 0);
}

}  // namespace
