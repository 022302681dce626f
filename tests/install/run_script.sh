#!/usr/bin/env bash
# ./run as a newcomer meets it, in a scratch copy of the tree without a
# build folder: it builds and starts the game (--version here), and every
# program the README runs from ./build/ is there afterwards and runs.
#
#   run_script.sh SOURCE_DIR
set -euo pipefail
source_dir=$(realpath "$1")

work=$(mktemp -d /tmp/zorbena-run.XXXXXX)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "run script FAILED: $*" >&2
  exit 1
}

tar -C "$source_dir" --exclude='./build*' --exclude='./fuzz-build*' --exclude='./obj-*' --exclude=./.git -cf - . |
  tar -C "$work" -xf -
cd "$work"
ZORBENA_JOBS=${ZORBENA_JOBS:-2} ./run --version >"$work/run.log" 2>&1 || fail "./run: $(tail -n 20 "$work/run.log")"
# The build's progress comes first; the game's answer last.
version=$(tail -n 1 "$work/run.log")
[[ $version == "zorbena "* ]] || fail "./run --version ended with \"$version\""
echo "run script: ./run built and started $version"

mapfile -t programs < <(grep -oE '\./build/[A-Za-z0-9_-]+' README.md | sort -u)
[ ${#programs[@]} -gt 0 ] || fail "the README names no program in ./build/"
for program in "${programs[@]}"; do
  [ -x "$program" ] || fail "the README runs $program, which ./run did not build"
  "$program" --version >/dev/null || fail "$program --version failed"
  echo "run script: $program is there"
done
