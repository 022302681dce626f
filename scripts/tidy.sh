#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy) over the project's own sources in a build
# folder's compile_commands.json; any finding fails. The tests get every
# check but the static analyzer's (clang-analyzer-*): over gtest's macros its
# path search costs about three times all the other checks together, and the
# tests run under AddressSanitizer + UndefinedBehaviorSanitizer, which find
# what it looks for where it happens.
#   scripts/tidy.sh BUILD_FOLDER [JOBS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: scripts/tidy.sh BUILD_FOLDER [JOBS]}
jobs=${2:-4}
# Every translation unit of the project; the generated ones stay in the build.
production="^$PWD/(app|audio|bench|gfx|input|platform|replay|res|scenes|shell|tools|world)/"
tests="^$PWD/tests/"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
failed=0
run-clang-tidy-14 -p "$build" -j "$jobs" -quiet "$production" >"$log" 2>&1 || failed=1
run-clang-tidy-14 -p "$build" -j "$jobs" -quiet -checks=-clang-analyzer-* "$tests" >>"$log" 2>&1 || failed=1
if [ "$failed" = 1 ]; then
  grep -E "(warning|error):" "$log" | grep -v "warnings generated" | sort -u >&2 || cat "$log" >&2
  echo "clang-tidy found the above" >&2
  exit 1
fi
