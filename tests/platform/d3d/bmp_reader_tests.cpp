// The BMP reader against SDL's: every valid file of the fuzzing corpus gives
// SDL's pixels (alpha forced opaque, as textures take them), and so does the
// game's atlas. Of the broken ones, SDL reads some in ways of its own (a
// palette it fills in white past the file's end, say); the reader refuses
// those, and the fuzzer checks that nothing it is given breaks it.
#include "platform/d3d/bmp_reader.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "tests/scratch_folder.h"

namespace {

bool ReadWithSdl(const std::string& path, BmpImage* image) {
  SDL_Surface* loaded = SDL_LoadBMP(path.c_str());
  if (!loaded) return false;
  SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  if (!converted) return false;
  image->width = converted->w;
  image->height = converted->h;
  image->pixels.clear();
  for (int y = 0; y < converted->h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(converted->pixels) +
                                                        static_cast<size_t>(y) * converted->pitch);
    for (int x = 0; x < converted->w; ++x) image->pixels.push_back(row[x] | 0xFF000000u);
  }
  SDL_FreeSurface(converted);
  return true;
}

TEST(BmpReader, AgreesWithSdlOnEveryValidCorpusFile) {
  int compared = 0;
  for (const auto& entry : std::filesystem::directory_iterator("fuzz/bmp_corpus")) {
    std::string path = entry.path().string();
    if (entry.path().filename().string().rfind("valid_", 0) != 0) continue;
    BmpImage ours, theirs;
    bool read = ReadBmpFile(path.c_str(), 4096, &ours);
    bool sdlRead = ReadWithSdl(path, &theirs);
    EXPECT_EQ(read, sdlRead) << path;
    if (!read || !sdlRead) continue;
    EXPECT_EQ(ours.width, theirs.width) << path;
    EXPECT_EQ(ours.height, theirs.height) << path;
    EXPECT_TRUE(ours.pixels == theirs.pixels) << path;
    ++compared;
  }
  EXPECT_GT(compared, 0);
}

TEST(BmpReader, ReadsTheAtlasAsSdlDoes) {
  BmpImage ours, theirs;
  ASSERT_TRUE(ReadBmpFile("res/image.bmp", 4096, &ours));
  ASSERT_TRUE(ReadWithSdl("res/image.bmp", &theirs));
  EXPECT_TRUE(ours.pixels == theirs.pixels);
}

// A FIFO with no writer would block an ordinary open for good.
TEST(BmpReader, RefusesWhatIsNotARegularFile) {
  ScratchFolder scratch;
  std::string folder = scratch.Path().string();
  std::string fifo = scratch.File("image.bmp");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  BmpImage image;
  EXPECT_FALSE(ReadBmpFile(fifo.c_str(), 4096, &image));
  EXPECT_FALSE(ReadBmpFile(folder.c_str(), 4096, &image));
}

}  // namespace
