// png_stats DIR: for every frame-NNNNNN.png in DIR, in name order, prints
// "NAME LIT HASH": the number of pixels that are not black and a hash of
// all pixels (FNV-1a over the RGB bytes), so that scripts can tell empty,
// drawn and identical pictures apart. Exit status 1 when a file cannot be
// read.
#include <png.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: png_stats DIR\n");
    return 2;
  }
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(argv[1])) {
    if (entry.path().extension() == ".png") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  for (const auto& path : files) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
      std::fprintf(stderr, "png_stats: cannot read %s\n", path.c_str());
      return 1;
    }
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
      std::fprintf(stderr, "png_stats: cannot decode %s\n", path.c_str());
      return 1;
    }
    uint64_t lit = 0;
    uint64_t hash = 0xcbf29ce484222325u;
    for (size_t i = 0; i < rgb.size(); i += 3) {
      lit += (rgb[i] | rgb[i + 1] | rgb[i + 2]) != 0;
      for (size_t c = 0; c < 3; ++c) hash = (hash ^ rgb[i + c]) * 0x100000001b3u;
    }
    std::printf("%s %" PRIu64 " %016" PRIx64 "\n", path.filename().c_str(), lit, hash);
  }
  return 0;
}
