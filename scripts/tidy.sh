#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy) over the project's own sources in a build
# folder's compile_commands.json; any finding fails.
#   scripts/tidy.sh BUILD_FOLDER [JOBS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: scripts/tidy.sh BUILD_FOLDER [JOBS]}
jobs=${2:-4}
# Every translation unit of the project; the generated ones stay in the build.
sources="^$PWD/(app|audio|bench|gfx|input|platform|replay|res|scenes|shell|tests|tools|world)/"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! run-clang-tidy-14 -p "$build" -j "$jobs" -quiet "$sources" >"$log" 2>&1; then
  grep -E "(warning|error):" "$log" | grep -v "warnings generated" | sort -u >&2 || cat "$log" >&2
  echo "clang-tidy found the above" >&2
  exit 1
fi
