// Little-endian byte output for the asset generators' file formats.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace binary {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

inline void Put32(Bytes& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

inline void PutTag(Bytes& out, const char (&tag)[5]) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(tag[i]));
}

// Writes the whole file or reports why not on standard error.
inline bool WriteFile(const std::string& path, const Bytes& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::perror(path.c_str());
    return false;
  }
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (std::fclose(f) != 0 || !ok) {
    std::fprintf(stderr, "%s: write failed\n", path.c_str());
    return false;
  }
  return true;
}

// The output folder from the command line (default res/), with a trailing slash.
inline std::string OutputFolder(int argc, char** argv) {
  std::string folder = argc > 1 ? argv[1] : "res/";
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace binary
