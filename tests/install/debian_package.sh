#!/usr/bin/env bash
# The Debian package built from this tree (dpkg-buildpackage -us -uc -b) in
# a scratch copy: lintian finds no error, its dependencies hold the shared
# libraries and the Japanese font, and the game unpacked into a scratch root
# and started from another folder under Xvfb shows the title of the packaged
# zorbena-replay, in a window of the desktop entry's class.
#
#   debian_package.sh SOURCE_DIR E2E_SH E2E_PROBE WINDOW_CLASS
set -euo pipefail
source_dir=$(realpath "$1")
e2e=$(realpath "$2")
probe=$(realpath "$3")
window_class=$4

work=$(mktemp -d /tmp/zorbena-deb.XXXXXX)
cleanup() {
  local status=$?
  if [ "$status" -eq 0 ]; then rm -rf "$work"; else echo "debian package: logs kept in $work" >&2; fi
}
trap cleanup EXIT

fail() {
  echo "debian package FAILED: $*" >&2
  exit 1
}

step() { echo "debian package: $*"; }

# The tree without build folders (dpkg-buildpackage writes beside it).
mkdir "$work/zorbena"
tar -C "$source_dir" --exclude='./build*' --exclude='./fuzz-build*' --exclude='./obj-*' --exclude=./.git -cf - . |
  tar -C "$work/zorbena" -xf -
(cd "$work/zorbena" && DEB_BUILD_OPTIONS="parallel=2" dpkg-buildpackage -us -uc -b) >"$work/build.log" 2>&1 ||
  fail "dpkg-buildpackage: $(tail -n 20 "$work/build.log")"
changes=$(ls "$work"/zorbena_*.changes)
deb=$(ls "$work"/zorbena_*.deb)
step "built $(basename "$deb")"

lintian --fail-on error "$changes" >"$work/lintian.log" 2>&1 || fail "lintian: $(cat "$work/lintian.log")"
step "lintian: no errors ($(grep -c '^[WIP]:' "$work/lintian.log" || true) other tags)"

depends=$(dpkg-deb -f "$deb" Depends)
for wanted in 'libsdl2-2\.0-0' 'libsdl2-mixer-2\.0-0' 'libfreetype6' 'libfontconfig1' 'libdeflate0' \
  'fonts-ipafont-gothic'; do
  grep -Eq "(^|, )$wanted( |,|$)" <<<"$depends" || fail "Depends lacks $wanted: $depends"
done
step "Depends: $depends"

root="$work/root"
dpkg-deb -x "$deb" "$root"
for file in usr/games/zorbena usr/games/zorbena-replay usr/share/zorbena/res/image.bmp \
  "usr/share/applications/$window_class.desktop" "usr/share/metainfo/$window_class.metainfo.xml" \
  "usr/share/icons/hicolor/256x256/apps/$window_class.png" usr/share/man/man6/zorbena.6.gz \
  usr/share/man/man1/zorbena-replay.1.gz; do
  [ -e "$root/$file" ] || fail "the package lacks /$file"
done

exec_line=$(grep '^Exec=' "$root/usr/share/applications/$window_class.desktop")
[ "$exec_line" = "Exec=/usr/games/zorbena" ] || fail "the desktop entry's $exec_line is not the packaged game's path"

mkdir "$work/elsewhere"
cd "$work/elsewhere"
env -u ZORBENA_DATA XDG_DATA_HOME="$work/elsewhere" XDG_DATA_DIRS="$work/elsewhere" \
  bash "$e2e" "$root/usr/games/zorbena" "$root/usr/games/zorbena-replay" "$probe" title "$window_class"
