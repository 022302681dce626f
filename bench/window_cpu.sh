#!/usr/bin/env bash
# The real game's cost in a real window: CPU time of the whole process per
# 1/60 s (the game's frame), pictures a second shown on the window (the X
# server's damage reports) and late ones (a gap of more than 1.5 frames), on
# the title with its prompt, while aiming, and while aiming with the pointer
# moving (the game's cursor moves every frame, so every frame shows a new
# picture), in the 640 x 480 window and in full screen, under an Xvfb of its
# own (Mesa's software OpenGL is all it offers). A frame whose picture did
# not change shows nothing, so at rest few pictures or none are counted: the
# moving pointer is what shows the frame rate and late frames.
#
#   bench/window_cpu.sh BUILD_FOLDER [SECONDS [SCREEN]]
#
# SCREEN is the display's size, and so full screen's (1280x720 unless given;
# 1920x1080 shows the picture at 1440 x 1080, not a whole scale).
# BUILD_FOLDER holds zorbena and tests/e2e/e2e_probe (built with
# BUILD_TESTING). Sound goes to SDL's dummy driver, so the figures are the
# picture's and the game's. WINDOW_BENCH_DISPLAY=N runs the X server as :N
# (on a machine where each user keeps to display numbers of their own)
# instead of the first free one.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "$1")
seconds=${2:-10}
screen=${3:-1280x720}
game=$build/zorbena
probe=$build/tests/e2e/e2e_probe

e2e_label="window bench"
e2e_run="window_cpu"
e2e_kept="window bench: logs"
e2e_folder="zorbena-window-bench"
wm_pid=""
stop_background() { stop "$game_pid"; stop "$wm_pid"; stop "$xvfb_pid"; }
# shellcheck source=tests/e2e/lib.sh
source tests/e2e/lib.sh
start_work
need_tools Xvfb xdotool xprop xwininfo

if [ -n "${WINDOW_BENCH_DISPLAY:-}" ]; then
  Xvfb ":$WINDOW_BENCH_DISPLAY" -screen 0 "${screen}x24" -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  export DISPLAY=":$WINDOW_BENCH_DISPLAY"
  unset GDK_SCALE
  poll 30 xwininfo -root >/dev/null 2>&1 || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
else
  start_xvfb "$screen"
fi
"$probe" wm >"$work/wm.out" 2>&1 &
wm_pid=$!
poll 30 grep -q ready "$work/wm.out" || fail "the window manager did not start: $(cat "$work/wm.out")"

# The CPU time of all the process's threads in nanoseconds (the scheduler's
# own count; /proc/PID/stat counts in ticks of 10 ms).
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{ sum += $1 } END { printf "%d", sum }'; }

# Prints "WHAT: CPU ms per 1/60 s, pictures shown a second, late ones,
# longest gap"; MOVING moves the pointer meanwhile.
measure() {
  local what=$1 pid=$2 window=$3 moving=${4:-} before after start end counted
  start=$(date +%s%N)
  before=$(cpu_ns "$pid")
  counted=$("$probe" count-frames "$window" $((seconds * 1000)) $moving)
  after=$(cpu_ns "$pid")
  end=$(date +%s%N)
  read -r frames late longest <<<"$counted"
  awk -v what="$what" -v ns=$((after - before)) -v wall=$((end - start)) -v frames="$frames" \
      -v seconds="$seconds" -v late="$late" -v longest="$longest" 'BEGIN {
    printf "%-40s %7.3f ms CPU a 1/60 s  %5.1f pictures/s shown  %d late  longest gap %s ms\n",
           what, ns / 1e6 / (wall / 1e9 * 60), frames / seconds, late, longest }'
}

# MODE: 2 (START alone) or 0 (full screen chosen in the dialog).
run() {
  local mode=$1 label=$2
  spawn_game SDL_AUDIODRIVER=dummy "$game" >"$work/game.log" 2>&1
  local dialog main
  dialog=$(wait_window "画面モードを選んで下さい")
  give_focus "$dialog" || fail "the dialog never had the focus"
  if [ "$mode" = 0 ]; then
    eval "$(xdotool getwindowgeometry --shell "$dialog")"
    xdotool mousemove --window "$dialog" $((WIDTH * 45 / 90)) $((HEIGHT * 45 / 115))
    click
  fi
  xdotool key Return
  main=$(wait_window " - ゾルベナ - ")
  give_focus "$main" || fail "the main window never had the focus"
  xdotool mousemove --window "$main" "$title_x" "$title_y"
  sleep 3
  measure "$label, title" "$game_pid" "$main"
  click
  sleep 3
  measure "$label, aiming" "$game_pid" "$main"
  # From left of the window's middle the strokes stay on the picture in every
  # mode (full screen's bars would hold the game's cursor at its edge).
  eval "$(xdotool getwindowgeometry --shell "$main")"
  xdotool mousemove --window "$main" $((WIDTH / 2 - 120)) $((HEIGHT / 2))
  sleep 0.5
  measure "$label, aiming, pointer moving" "$game_pid" "$main" moving
  stop "$game_pid"
  game_pid=""
}

run 2 "640 x 480 window"
run 0 "full screen ${screen/x/ x }"
