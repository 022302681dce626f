// The data folder's search order, and the file calls opening relative names
// inside the folder found.
#include "platform/data_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/mmio.h"
#include "tests/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// In the table "@" stands for the scratch root; null is unset.
struct SearchCase {
  // Also the test's name suffix, so it must be unique in the table and made of letters, digits or
  // underscores.
  const char* name;
  std::vector<const char*> withData;     // folders holding res/
  std::vector<const char*> withoutData;  // folders without res/
  const char* option;
  const char* zorbenaData;
  // Never null, unlike the places around it: the test expands it without a check. "" stands for no
  // known folder.
  const char* executableFolder;
  const char* xdgDataHome;
  const char* xdgDataDirs;
  const char* home;
  // Compared as text and not as a normalised path, so the install prefix case expects the
  // "/bin/.." to be still in it.
  const char* expectedFolder;  // "" for none
  // True when an option was given but cannot be used. The search then ends with no folder, even if
  // a later place has data.
  bool optionRefused;
  // May contain "@" too, as the notes quote the full path.
  const char* expectedNote;  // a part of the only note, null for none
};

// clang-format off
const SearchCase kSearchCases[] = {
    {"OptionWithResIsTaken", {"@/given", "@/bin"}, {}, "@/given", "@/bin", "@/bin", nullptr, nullptr,
     nullptr, "@/given", false, nullptr},
    {"OptionWithoutResIsAnError", {"@/bin"}, {"@/given"}, "@/given", "@/bin", "@/bin", nullptr, nullptr,
     nullptr, "", true, "the data folder @/given holds no readable res/ folder (No such file or directory)"},
    {"OptionThatDoesNotExistIsAnError", {"@/bin"}, {}, "@/missing", nullptr, "@/bin", nullptr, nullptr, nullptr,
     "", true, "cannot read the data folder @/missing: No such file or directory"},
    {"OptionNamingAFileIsAnError", {"@/bin"}, {}, "@/bin/res/image.bmp", nullptr, "@/bin", nullptr, nullptr,
     nullptr, "", true, "cannot read the data folder @/bin/res/image.bmp: not a folder"},
    {"EnvironmentWithResIsTaken", {"@/env", "@/bin"}, {}, nullptr, "@/env", "@/bin", nullptr, nullptr,
     nullptr, "@/env", false, nullptr},
    {"EnvironmentWithoutResFallsThrough", {"@/bin"}, {"@/env"}, nullptr, "@/env", "@/bin", nullptr, nullptr,
     nullptr, "@/bin", false, "ZORBENA_DATA=@/env holds no readable res/ folder (No such file or directory)"},
    {"EnvironmentPointingNowhereFallsThrough", {"@/bin"}, {}, nullptr, "@/nowhere", "@/bin", nullptr, nullptr,
     nullptr, "@/bin", false, "ZORBENA_DATA=@/nowhere cannot be read (No such file or directory)"},
    {"EmptyEnvironmentCountsAsUnset", {"@/bin"}, {}, nullptr, "", "@/bin", nullptr, nullptr, nullptr, "@/bin",
     false, nullptr},
    {"ExecutableFolderOfABuildTree", {"@/bin", "@/share/zorbena", "@/home/.local/share/zorbena"}, {}, nullptr,
     nullptr, "@/bin", nullptr, nullptr, "@/home", "@/bin", false, nullptr},
    {"InstallPrefixOfTheExecutable", {"@/share/zorbena", "@/home/.local/share/zorbena"}, {"@/bin"}, nullptr,
     nullptr, "@/bin", nullptr, "@/dirs", "@/home", "@/bin/../share/zorbena", false, nullptr},
    {"XdgDataHome", {"@/xdg/zorbena", "@/home/.local/share/zorbena", "@/dirs/zorbena"}, {"@/bin"}, nullptr,
     nullptr, "@/bin", "@/xdg", "@/dirs", "@/home", "@/xdg/zorbena", false, nullptr},
    {"XdgDataHomeDefaultsToTheHomeFolder", {"@/home/.local/share/zorbena", "@/dirs/zorbena"}, {"@/bin"}, nullptr,
     nullptr, "@/bin", nullptr, "@/dirs", "@/home", "@/home/.local/share/zorbena", false, nullptr},
    {"XdgDataDirsInOrderPassingOverRelativeEntries", {"@/second/zorbena", "@/third/zorbena", "@/relative/zorbena"},
     {"@/first/zorbena"}, nullptr, nullptr, "", "relative", "relative:@/first:@/second:@/third", "@/home",
     "@/second/zorbena", false, nullptr},
    {"NothingFoundLeavesTheWorkingDirectory", {}, {"@/bin"}, nullptr, nullptr, "@/bin", "@/xdg", "@/dirs",
     "@/home", "", false, "no data folder found"},
};
// clang-format on

class DataFolderSearch : public testing::TestWithParam<SearchCase> {
 protected:
  // The text with every "@" standing for the scratch root.
  std::string At(const char* text) const {
    std::string expanded;
    // Replaces "@" wherever it stands and not only at the start, since a list such as
    // "relative:@/first:@/second" holds several.
    for (const char* c = text; *c; ++c) expanded += *c == '@' ? root_.string() : std::string(1, *c);
    return expanded;
  }
  // Keeps null and "" apart: null becomes an unset place, "" one that is set but empty. The case
  // EmptyEnvironmentCountsAsUnset depends on that difference.
  std::optional<std::string> Optional(const char* text) const {
    return text ? std::optional<std::string>(At(text)) : std::nullopt;
  }

  ScratchFolder scratch_;
  // Must stay below scratch_: members are initialised in the order they are declared, and this one
  // is taken from it.
  const fs::path& root_ = scratch_.Path();
};

// The order the table proves is the option, ZORBENA_DATA, the executable's folder, share/zorbena
// beside that folder, the XDG data home or its default under the home folder, and last the XDG
// data dirs from left to right. A bad option ends the search, while a bad ZORBENA_DATA leaves a
// note and the search goes on.
TEST_P(DataFolderSearch, FindsTheFirstPlaceInOrder) {
  const SearchCase& c = GetParam();
  for (const char* folder : c.withData) {
    fs::create_directories(At(folder) + "/res");
    // Two bytes are enough, as the search wants a res/ folder and does not need a real picture.
    // The file also serves the case whose option names a file instead of a folder.
    std::ofstream(At(folder) + "/res/image.bmp") << "BM";
  }
  for (const char* folder : c.withoutData) fs::create_directories(At(folder));

  datafolder::Places places;
  places.option = Optional(c.option);
  places.zorbenaData = Optional(c.zorbenaData);
  places.executableFolder = At(c.executableFolder);
  places.xdgDataHome = Optional(c.xdgDataHome);
  places.xdgDataDirs = Optional(c.xdgDataDirs);
  places.home = Optional(c.home);
  // From the scratch root, so that a relative entry would find the folder
  // of the same name there if it were not passed over.
  const fs::path workingDirectory = fs::current_path();
  fs::current_path(root_);
  datafolder::SearchResult found = datafolder::Search(places);
  // The working directory belongs to the whole process. It is put back before the checks, so a
  // failed ASSERT, which leaves the function, cannot keep later tests in the scratch folder.
  fs::current_path(workingDirectory);

  EXPECT_EQ(found.folder, c.expectedFolder[0] ? At(c.expectedFolder) : "");
  EXPECT_EQ(found.optionRefused, c.optionRefused);
  if (c.expectedNote) {
    // An ASSERT, because the next line reads notes[0], which does not exist in an empty list.
    ASSERT_EQ(found.notes.size(), 1u);
    EXPECT_NE(found.notes[0].find(At(c.expectedNote)), std::string::npos) << found.notes[0];
  } else {
    // The message is evaluated only when the check fails, which means there is a first note to
    // print.
    EXPECT_TRUE(found.notes.empty()) << found.notes[0];
  }
}

INSTANTIATE_TEST_SUITE_P(Places, DataFolderSearch, testing::ValuesIn(kSearchCases),
                         [](const testing::TestParamInfo<SearchCase>& info) { return info.param.name; });

TEST(DataFolderInstalled, IsShareZorbenaOfThePrefix) {
  // Works on the text alone, so the folder need not exist. Normalising takes out any ".." step,
  // such as the one in bin/../share/zorbena.
  EXPECT_EQ(fs::path(datafolder::InstalledFolder("/opt/zorbena/bin")).lexically_normal(),
            fs::path("/opt/zorbena/share/zorbena"));
}

class DataFolderResolve : public testing::Test {
 protected:
  // The folder is kept outside the fixture, so it is cleared after each test; otherwise relative
  // names in later tests would still open inside it.
  void TearDown() override { datafolder::UseFolder(""); }
};

TEST_F(DataFolderResolve, RelativeNamesOpenInsideTheFolder) {
  datafolder::UseFolder("/opt/zorbena/share/zorbena");
  EXPECT_EQ(datafolder::Resolve("res/image.bmp"), "/opt/zorbena/share/zorbena/res/image.bmp");
  // A folder that already ends in a slash must not get a second one, which would give
  // "//res/image.bmp".
  datafolder::UseFolder("/");
  EXPECT_EQ(datafolder::Resolve("res/image.bmp"), "/res/image.bmp");
}

TEST_F(DataFolderResolve, AbsoluteNamesAndNoFolderLeaveTheNameAlone) {
  datafolder::UseFolder("/opt/zorbena/share/zorbena");
  EXPECT_EQ(datafolder::Resolve("/tmp/x.wav"), "/tmp/x.wav");
  // An empty folder turns the redirection off, and relative names are again left to the working
  // directory.
  datafolder::UseFolder("");
  EXPECT_EQ(datafolder::Resolve("res/image.bmp"), "res/image.bmp");
}

// A file only the data folder has: the multimedia file calls find it there
// and not in the working directory.
TEST_F(DataFolderResolve, MultimediaFilesOpenInsideTheFolder) {
  ScratchFolder scratch;
  const fs::path& folder = scratch.Path();
  fs::create_directories(folder / "res");
  std::ofstream(folder / "res" / "only_here.wav") << "RIFF";
  // Tried before UseFolder to show that the working directory has no such file. Without this check
  // the second open could succeed for the wrong reason.
  EXPECT_EQ(mmioOpenA("res/only_here.wav", nullptr, MMIO_READ), nullptr);
  datafolder::UseFolder(folder.string());
  HMMIO file = mmioOpenA("res/only_here.wav", nullptr, MMIO_READ);
  EXPECT_NE(file, nullptr);
  // EXPECT_NE lets the test run on after a failure, so the handle may be null here.
  if (file) mmioClose(file, 0);
}

}  // namespace
