// Writes the window icon (res/icon_pixels.inc, as make_atlas drew it) as the
// PNG files of an icon theme: FOLDER/SIZExSIZE/apps/NAME.png for each SIZE.
// Each size is the largest of the icon's pictures that fits it a whole
// number of times, scaled up by repeating pixels, so the pixel art stays
// crisp and every icon shows exactly the window icon's pixels.
//   make_icons FOLDER NAME SIZE...
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

#include "res/icon_pixels.inc"

struct Picture {
  int size;
  const uint32_t* argb;  // 0xAARRGGBB, rows top to bottom
};

const Picture kPictures[] = {{32, kIcon32Pixels}, {16, kIcon16Pixels}};

const Picture* PictureFor(int size) {
  for (const Picture& picture : kPictures) {
    if (size % picture.size == 0) return &picture;
  }
  return nullptr;
}

bool WriteIcon(const std::string& path, const Picture& picture, int size) {
  const int scale = size / picture.size;
  std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const uint32_t c = picture.argb[(y / scale) * picture.size + x / scale];
      uint8_t* out = &rgba[(static_cast<size_t>(y) * size + x) * 4];
      out[0] = uint8_t(c >> 16);
      out[1] = uint8_t(c >> 8);
      out[2] = uint8_t(c);
      out[3] = uint8_t(c >> 24);
    }
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(size);
  image.height = png_uint_32(size);
  image.format = PNG_FORMAT_RGBA;
  if (!png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr)) {
    std::fprintf(stderr, "make_icons: %s: %s\n", path.c_str(), image.message);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: make_icons FOLDER NAME SIZE...\n");
    return 2;
  }
  const std::string folder = argv[1], name = argv[2];
  for (int i = 3; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    const Picture* picture = size > 0 ? PictureFor(size) : nullptr;
    if (!picture) {
      std::fprintf(stderr, "make_icons: no picture of the icon fits %s pixels\n", argv[i]);
      return 2;
    }
    const std::string sized = folder + "/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
    std::error_code error;
    std::filesystem::create_directories(sized, error);
    if (error) {
      std::fprintf(stderr, "make_icons: %s: %s\n", sized.c_str(), error.message().c_str());
      return 1;
    }
    if (!WriteIcon(sized + "/" + name + ".png", *picture, size)) return 1;
  }
  return 0;
}
