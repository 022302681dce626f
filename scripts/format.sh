#!/usr/bin/env bash
# Formats the project's own C++ sources with .clang-format (clang-format 14);
# with --check, changes nothing and fails where a file is not formatted.
# Third-party and generated files are not in git or not C++ sources here.
#   scripts/format.sh [--check]
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t sources < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = --check ]; then
  clang-format-14 --dry-run -Werror "${sources[@]}"
else
  clang-format-14 -i "${sources[@]}"
fi
