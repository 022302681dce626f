#!/usr/bin/env bash
# The game installed with `cmake --install` into a scratch prefix, started
# from another folder under Xvfb: its title must be the installed
# zorbena-replay's picture and its window of the desktop entry's class.
#
#   installed_title.sh BUILD_DIR E2E_SH E2E_PROBE WINDOW_CLASS
set -euo pipefail
build=$(realpath "$1")
e2e=$(realpath "$2")
probe=$(realpath "$3")
window_class=$4

work=$(mktemp -d /tmp/zorbena-installed.XXXXXX)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" || {
  cat "$work/install.log" >&2
  exit 1
}
mkdir "$work/elsewhere"
cd "$work/elsewhere"
# No XDG folder holds data: the prefix's share/zorbena must be found.
env -u ZORBENA_DATA XDG_DATA_HOME="$work/elsewhere" XDG_DATA_DIRS="$work/elsewhere" \
  bash "$e2e" "$work/prefix/bin/zorbena" "$work/prefix/bin/zorbena-replay" "$probe" title "$window_class"
