// A replay script's text, read from a file (a pipe as well) or from standard
// input, bounded: the whole script is held in memory while it runs.
#pragma once

#include <cstddef>
#include <string>

namespace replay {

// The most a script may have: 16 MiB, some seventy hours of busy play.
constexpr size_t kLargestScript = size_t{16} << 20;

// Reads the script at `path` ("-": standard input) into `text`. False when
// it cannot be read, is empty or is larger than kLargestScript, with
// `problem` saying which ("cannot read PATH: why", "PATH is empty", ...).
bool ReadScriptFile(const std::string& path, std::string* text, std::string* problem);

}  // namespace replay
