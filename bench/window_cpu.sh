#!/usr/bin/env bash
# The real game's cost in a real window: CPU time per frame of the whole
# process, frames a second counted from the window's presents (the X server's
# damage reports), and late frames (a gap of more than 1.5 frames), on the
# title with its prompt and while aiming, in the 640 x 480 window and in full
# screen, under an Xvfb of its own (Mesa's software OpenGL is all it offers).
#
#   bench/window_cpu.sh BUILD_FOLDER [SECONDS]
#
# BUILD_FOLDER holds zorbena and tests/e2e/e2e_probe (built with
# BUILD_TESTING). Sound goes to SDL's dummy driver, so the figures are the
# picture's and the game's.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "$1")
seconds=${2:-10}
game=$build/zorbena
probe=$build/tests/e2e/e2e_probe
work=$(mktemp -d /tmp/zorbena-window-bench.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do grep -q '[0-9]' "$work/display" && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$work/display")"
"$probe" wm >"$work/wm.out" 2>&1 &
pids+=($!)
for _ in $(seq 100); do grep -q ready "$work/wm.out" && break; sleep 0.05; done

named() {
  local id
  for id in $(xdotool search --pid "$1" 2>/dev/null); do
    xprop -id "$id" _NET_WM_NAME 2>/dev/null | grep -q "$2" && xwininfo -id "$id" | grep -q IsViewable && echo "$id" && return
  done
}

wait_named() {
  local id=""
  for _ in $(seq 200); do
    id=$(named "$1" "$2")
    [ -n "$id" ] && break
    sleep 0.05
  done
  [ -n "$id" ] || { echo "no window $2" >&2; exit 1; }
  echo "$id"
}

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# Prints "WHAT: CPU ms a frame, frames a second, late frames, longest gap".
measure() {
  local what=$1 pid=$2 window=$3 before after counted
  before=$(cpu_ticks "$pid")
  counted=$("$probe" count-frames "$window" $((seconds * 1000)))
  after=$(cpu_ticks "$pid")
  read -r frames late longest <<<"$counted"
  awk -v what="$what" -v ticks=$((after - before)) -v hz="$(getconf CLK_TCK)" -v frames="$frames" \
      -v seconds="$seconds" -v late="$late" -v longest="$longest" 'BEGIN {
    printf "%-28s %6.2f ms CPU a frame  %5.1f frames/s  %d late  longest gap %s ms\n",
           what, frames ? ticks * 1000 / hz / frames : 0, frames / seconds, late, longest }'
}

# MODE: 2 (START alone) or 0 (full screen chosen in the dialog).
run() {
  local mode=$1 label=$2
  SDL_AUDIODRIVER=dummy "$game" >"$work/game.log" 2>&1 &
  local pid=$!
  pids+=("$pid")
  local dialog main
  dialog=$(wait_named "$pid" "画面モード")
  xdotool windowfocus --sync "$dialog"
  if [ "$mode" = 0 ]; then
    eval "$(xdotool getwindowgeometry --shell "$dialog")"
    xdotool mousemove --window "$dialog" $((WIDTH * 45 / 90)) $((HEIGHT * 45 / 115)) mousedown 1
    sleep 0.1
    xdotool mouseup 1
  fi
  xdotool key Return
  main=$(wait_named "$pid" "ゾルベナ")
  xdotool windowfocus "$main"
  xdotool mousemove --window "$main" 200 300
  sleep 3
  measure "$label, title" "$pid" "$main"
  xdotool mousedown 1
  sleep 0.15
  xdotool mouseup 1
  sleep 3
  measure "$label, aiming" "$pid" "$main"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
}

run 2 "640 x 480 window"
run 0 "full screen 1280 x 720"
