// The --png pictures, encoded on worker threads: every file decodes to the
// colours of its back buffer, and a
// picture that cannot be written is reported (the first one, by its path and
// reason), with no picture after it kept.
#include "platform/headless/picture_writer.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "tests/scratch_folder.h"

namespace {

std::vector<char> Bytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Back buffers of every kind: noise (which hardly compresses), flat colour,
// a few large shapes, the alpha byte set at random (the file keeps only red,
// green and blue), a pitch wider than the picture.
std::vector<uint32_t> Picture(std::mt19937& random, int kind, int pitch) {
  std::vector<uint32_t> pixels(static_cast<size_t>(pitch) * 240);
  for (int y = 0; y < 240; ++y) {
    for (int x = 0; x < pitch; ++x) {
      uint32_t noise = static_cast<uint32_t>(random());
      uint32_t shape = ((x / 40 + y / 30) % 3) * 0x00405060u | 0xFF000000u;
      uint32_t pixel = kind == 0   ? noise
                       : kind == 1 ? 0xFF6496FFu
                       : kind == 2 ? shape
                                   : (noise & 0xFF000000u) | (shape & 0xFFFFFF);
      pixels[static_cast<size_t>(y) * pitch + x] = pixel;
    }
  }
  return pixels;
}

// The surface's colours as RGB rows.
std::vector<uint8_t> Colours(const Surface& surface) {
  std::vector<uint8_t> rgb;
  for (int y = 0; y < surface.height; ++y) {
    for (int x = 0; x < surface.width; ++x) {
      uint32_t pixel = surface.pixels[static_cast<size_t>(y) * surface.pitch + x];
      rgb.insert(rgb.end(),
                 {static_cast<uint8_t>(pixel >> 16), static_cast<uint8_t>(pixel >> 8), static_cast<uint8_t>(pixel)});
    }
  }
  return rgb;
}

// A PNG file decoded by libpng as RGB rows; empty when it cannot be read.
std::vector<uint8_t> Decoded(const std::string& path, int* width, int* height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  *width = static_cast<int>(image.width);
  *height = static_cast<int>(image.height);
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) rgb.clear();
  png_image_free(&image);
  return rgb;
}

class PictureWriter : public testing::Test {
 protected:
  void SetUp() override { headless::pictureWriteError.clear(); }
  void TearDown() override {
    headless::FinishPictures();
    headless::pictureWriteError.clear();
  }
  ScratchFolder folder_;
};

TEST_F(PictureWriter, FilesDecodeToTheColoursOfTheirBackBuffers) {
  std::mt19937 random(12);
  std::vector<std::vector<uint32_t>> pictures;
  std::vector<Surface> surfaces;
  for (int k = 0; k < 48; ++k) {
    int pitch = k % 5 == 4 ? 336 : 320;
    pictures.push_back(Picture(random, k % 4, pitch));
    surfaces.push_back(Surface{pictures.back().data(), 320, 240, pitch, k % 3 == 0});
  }
  for (size_t k = 0; k < surfaces.size(); ++k) {
    headless::WritePicture(folder_.File("frame-" + std::to_string(k) + ".png"), surfaces[k]);
  }
  headless::FinishPictures();
  EXPECT_EQ(headless::pictureWriteError, "");
  for (size_t k = 0; k < surfaces.size(); ++k) {
    int width = 0, height = 0;
    std::vector<uint8_t> decoded = Decoded(folder_.File("frame-" + std::to_string(k) + ".png"), &width, &height);
    ASSERT_FALSE(decoded.empty()) << "picture " << k;
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);
    ASSERT_EQ(decoded, Colours(surfaces[k])) << "picture " << k;
  }
}

// The pictures before the one whose folder is missing are written; the
// reason is the system's, as libpng gives it.
TEST_F(PictureWriter, AFolderThatCannotTakeThePictureIsReportedAtOnce) {
  std::vector<uint32_t> pixels(320 * 240, 0xFF102030u);
  Surface surface{pixels.data(), 320, 240, 320, false};
  for (int k = 0; k < 5; ++k) headless::WritePicture(folder_.File(std::to_string(k) + ".png"), surface);
  std::string missing = folder_.File("missing/5.png");
  headless::WritePicture(missing, surface);
  EXPECT_EQ(headless::pictureWriteError, "cannot write " + missing + ": No such file or directory");
  for (int k = 0; k < 5; ++k) EXPECT_FALSE(Bytes(folder_.File(std::to_string(k) + ".png")).empty()) << k;
}

// Writes twenty pictures into `folder` under a file size limit of 16 bytes
// and exits with 0 when the first was reported and no file is left.
[[noreturn]] void WriteUnderASizeLimit(const std::string& folder) {
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit{16, 16};
  setrlimit(RLIMIT_FSIZE, &limit);
  std::vector<uint32_t> pixels(320 * 240, 0xFF102030u);
  Surface surface{pixels.data(), 320, 240, 320, false};
  for (int k = 0; k < 20; ++k) headless::WritePicture(folder + "/" + std::to_string(k) + ".png", surface);
  headless::FinishPictures();
  bool reported = headless::pictureWriteError == "cannot write " + folder + "/0.png: File too large";
  bool nothingKept = std::filesystem::is_empty(folder);
  std::exit(reported && nothingKept ? 0 : 1);
}

// A file size limit makes every write past a few bytes fail, as a full disk
// would: the first picture is reported, and neither it nor any later one is
// left behind. Run in a process of its own, which the limit stays in.
TEST_F(PictureWriter, APictureThatCannotBeWrittenInFullEndsTheWriting) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(WriteUnderASizeLimit(folder_.Path().string()), testing::ExitedWithCode(0), "");
}

}  // namespace
