#!/usr/bin/env bash
# End-to-end run of the real zorbena on SDL's Wayland driver. The test starts
# its own Xvfb and a Weston on it with Weston's X11 backend, whose seat takes
# keyboard and pointer from the X server (Weston's headless backend has no
# input devices, and SDL 2.26's Wayland driver crashes in SDL_Init without a
# seat). The games run with DISPLAY unset and SDL_VIDEODRIVER=wayland, so
# both their windows are Wayland windows, decorated by libdecor's plugin, and
# are driven with xdotool on Weston's output window. Weston places windows
# where it likes: the game's pictures are found inside grabs of the whole
# output and compared with zorbena-replay's frames of the same inputs.
#
#   wayland.sh ZORBENA ZORBENA_REPLAY E2E_PROBE
#
# START clicked in the dialog; the title; F1/F2 through all three modes and
# back (full screen covers the output); the pointer out of the window; the
# click on the prompt and the round's first aim; the decoration's close box
# ends the game. Then full screen chosen in the dialog; a game without its
# atlas, whose message box has nowhere to show; last, which display the game
# takes with DISPLAY set too, beside a Weston with a seat and one without.
# Exit status 77 (skipped) when weston is not installed. Run from the source
# root.
set -euo pipefail

game=$(realpath "$1")
replay=$(realpath "$2")
probe=$(realpath "$3")

# Weston's output: 16:9, so that full screen shows the picture at 3:1 with
# bars; the X screen is larger, so that the pointer can leave the output.
readonly output_width=1280 output_height=720
readonly screen_size=1600x900
readonly background=203040   # the desktop's colour (weston.ini)
readonly dialog_face=D4D0C8  # the dialog's face colour, which fills its client area
# libdecor's title bar above the client area, its close box at the right.
readonly close_box_dx=-16 close_box_dy=-12

# For lib.sh: how messages begin, the work folder, and the background
# processes stopped on exit, in this order.
e2e_label=e2e
e2e_run=wayland
e2e_kept="e2e (wayland): pictures and logs"
e2e_folder=zorbena-wayland
weston_pid="" seatless_pid=""
stop_background() { stop "$game_pid"; stop "$seatless_pid"; stop "$weston_pid"; stop "$xvfb_pid"; }
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$(realpath "$0")")/lib.sh"

if ! command -v weston >/dev/null; then
  step "SKIPPED: weston is not installed (scripts/setup.sh's test group installs it)"
  exit 77
fi

start_work

# lib.sh's fail, saying too whether the game still runs: a crash shows here
# first.
fail() {
  local status=0 game=""
  if [ -n "$game_pid" ] && ! kill -0 "$game_pid" 2>/dev/null; then
    wait "$game_pid" || status=$?
    game_pid=""
    game="; the game had ended with status $status; log: $(tail -n 20 "$work/game.log")"
  fi
  echo "$e2e_label FAILED ($e2e_run): $*$game" >&2
  exit 1
}

need_tools Xvfb xdotool xwininfo

# --- the compositor ----------------------------------------------------------

output_found() { output=$(xdotool search --class '^Weston Compositor$' 2>/dev/null | head -n1) && [ -n "$output" ]; }

# The desktop shell has drawn its background over the whole output.
desktop_ready() {
  [ "$("$probe" bounds "$output" "$background" 2>/dev/null)" = "0 0 $output_width $output_height" ]
}

# No panel, no screen lock, windows shown at once: the output shows the
# windows only. Weston's close animation stays as it is by default: the
# window it fades out keeps the keyboard focus's record, and it is the
# configure Weston then sends that window's toplevel when the main window
# takes the focus that SDL ran on a destroyed window (sdl_wayland.cpp).
start_weston() {
  cat >"$work/weston.ini" <<EOF
[core]
idle-time=0

[shell]
panel-position=none
locking=false
animation=none
startup-animation=none
focus-animation=none
background-color=0xff$background
EOF
  runtime="$work/runtime"
  mkdir -m 700 "$runtime"
  socket=zorbena-e2e
  XDG_RUNTIME_DIR="$runtime" weston --config="$work/weston.ini" --backend=x11-backend.so --use-pixman \
    --width=$output_width --height=$output_height --socket=$socket --log="$work/weston.log" \
    >"$work/weston.out" 2>&1 &
  weston_pid=$!
  poll 30 output_found || fail "Weston's output window did not appear: $(cat "$work/weston.out" "$work/weston.log")"
  poll 30 test -S "$runtime/$socket" || fail "Weston did not open $socket: $(cat "$work/weston.log")"
  poll 30 desktop_ready || fail "Weston's desktop did not come up"
  local info
  info=$(xwininfo -id "$output")
  output_x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
  output_y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
  step "Weston ${output_width}x${output_height} with the X11 backend, output window $output at ($output_x, $output_y)"
}

# A second Weston, headless: a Wayland display without a seat.
start_seatless_weston() {
  seatless_socket=zorbena-e2e-seatless
  XDG_RUNTIME_DIR="$runtime" weston --backend=headless-backend.so --socket=$seatless_socket \
    --log="$work/seatless.log" >"$work/seatless.out" 2>&1 &
  seatless_pid=$!
  poll 30 test -S "$runtime/$seatless_socket" || fail "the headless Weston did not start: $(cat "$work/seatless.log")"
  step "headless Weston, without a seat, on $seatless_socket"
}

# --- the pointer ------------------------------------------------------------------

# The X11 backend moves Weston's pointer by the motion between X events and
# sets it absolutely only when the X pointer enters the output window: the
# pointer goes out and in once, then moves inside.
enter_output() {
  xdotool mousemove "${screen_size%x*}" "${screen_size#*x}"
  sleep 0.1
  point 0 0
}

# The pointer to output pixel (X, Y).
point() { xdotool mousemove $((output_x + $1)) $((output_y + $2)); }

# --- the game ---------------------------------------------------------------------

# Starts the game with ARGS... as LAUNCH has it:
#   weston    on Weston's display alone: DISPLAY unset, SDL_VIDEODRIVER=wayland
#   desktop   as on a Wayland desktop with XWayland: Weston's display and the
#             X server, no driver chosen
#   seatless  a Weston without input devices and the X server, no driver chosen
# $game_path, when set, is its PATH.
start_game() {
  local launch=$1
  shift
  local wayland=$socket hidden=DISPLAY driver=(SDL_VIDEODRIVER=wayland)
  case $launch in
    weston) ;;
    desktop) hidden=SDL_VIDEODRIVER driver=() ;;
    seatless) wayland=$seatless_socket hidden=SDL_VIDEODRIVER driver=() ;;
  esac
  audio="$work/audio.raw"
  spawn_game -u "$hidden" PATH="${game_path:-$PATH}" XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$wayland" "${driver[@]}" \
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$audio" "$game" "$@" >"$work/game.log" 2>&1
}

game_ended() { ! kill -0 "$game_pid" 2>/dev/null; }

expect_exit() {
  local code=$1 why=$2
  poll 30 game_ended || fail "the game did not end: $why"
  local status=0
  wait "$game_pid" || status=$?
  game_pid=""
  [ "$status" -eq "$code" ] || fail "exit code $status, wanted $code; log: $(cat "$work/game.log")"
  step "exit code $status"
}

# The dialog's client area, in $dialog_x $dialog_y $dialog_width $dialog_height.
dialog_found() {
  game_ended && fail "the game ended before its dialog showed"
  local bounds
  bounds=$("$probe" bounds "$output" "$dialog_face" 2>/dev/null) || return 1
  read -r dialog_x dialog_y dialog_width dialog_height <<<"$bounds"
}

# --- replays ------------------------------------------------------------------------

# The mode after a mode key: F1 steps forwards, F2 backwards.
next_mode() {
  case $2 in
    F1) echo $((($1 + 1) % 3)) ;;
    F2) echo $((($1 + 2) % 3)) ;;
  esac
}

# The cursor position that reads as the title position in a mode.
title_move() { if [ "$1" -eq 2 ]; then echo "$title_x $title_y"; else echo "$((title_x / 2)) $((title_y / 2))"; fi; }

# The title from the dialog's choice MODE through KEYS..., ten frames apart,
# the mouse moved after each to the pixel that reads as the title position;
# full screen has a 16-bit back buffer, so its pictures come from the replay
# too. Sets walk_modes and walk_refs: [0] the title in MODE, [i + 1] the
# mode and picture after the i-th key.
render_walk() {
  local name=$1 mode=$2 i frame
  shift 2
  local keys=("$@")
  walk_modes=("$mode")
  {
    echo "mode $mode"
    echo "frames $((prompt_frame + 2 + 10 * ${#keys[@]}))"
    echo "0 move $(title_move "$mode")"
    for i in "${!keys[@]}"; do
      frame=$((prompt_frame + 2 + 10 * i))
      mode=$(next_mode "$mode" "${keys[i]}")
      walk_modes+=("$mode")
      echo "$frame keydown ${keys[i]}"
      echo "$frame keyup ${keys[i]}"
      echo "$frame move $(title_move "$mode")"
    done
  } >"$work/$name.replay"
  render "$work/$name.replay" "$work/$name"
  walk_refs=("$(frame_png "$work/$name" $((prompt_frame + 1)))")
  for i in "${!keys[@]}"; do
    walk_refs+=("$(frame_png "$work/$name" $((prompt_frame + 2 + 10 * i + 9)))")
  done
}

# --- checks ---------------------------------------------------------------------------

# Finds the window showing REF at SCALE wherever Weston put it (the game's
# cursor anywhere), puts the pointer on the client pixel (CX, CY) and waits
# until the window shows REF exactly there. Sets $window_x $window_y, the
# window's client origin on the output.
expect_window() {
  local scale=$1 cx=$2 cy=$3 ref=$4 what=$5 found
  found=$("$probe" wait-find "$output" 60000 "$scale" 2 "$work/$what-found.png" "$ref") ||
    fail "$what: no ${scale}:1 window with the picture in Weston's output"
  read -r window_x window_y _ <<<"$found"
  point $((window_x + cx)) $((window_y + cy))
  found=$("$probe" wait-find "$output" 30000 "$scale" 0 "$work/$what.png" "$ref") ||
    fail "$what: the window at ($window_x, $window_y) never showed the picture exactly"
  [ "$(cut -d' ' -f1-2 <<<"$found")" = "$window_x $window_y" ] ||
    fail "$what: the picture moved from ($window_x, $window_y) to ${found% *}"
  step "$what: $((320 * scale))x$((240 * scale)) picture at ($window_x, $window_y) of the output equals the replay"
}

# Full screen covers the output: the picture at the largest whole scale,
# centred, black bars beside it. The pointer goes to the display pixel that
# reads as logical (LX, LY): the display the game believes in is the
# 320 x 240 picture, its client origin at (3, 22) of it (docs/quirks.md).
expect_full_screen() {
  local lx=$1 ly=$2 ref=$3 what=$4
  local scale=$((output_height / 240 < output_width / 320 ? output_height / 240 : output_width / 320))
  local left=$(((output_width - 320 * scale) / 2)) top=$(((output_height - 240 * scale) / 2))
  point $((left + (lx + 3) * scale + scale / 2)) $((top + (ly + 22) * scale + scale / 2))
  "$probe" wait-match "$output" 30000 "$work/$what.png" "$ref" >/dev/null ||
    fail "$what: the output does not show the full-screen picture"
  step "$what: the output shows the picture at $scale:1 with black bars"
}

# The title in MODE, the pointer on the pixel that reads as its title
# position; windows are found wherever Weston put them.
expect_mode() {
  local mode=$1 ref=$2 what=$3
  case $mode in
    0) expect_full_screen $((title_x / 2)) $((title_y / 2)) "$ref" "$what" ;;
    1) expect_window 1 $((title_x / 2)) $((title_y / 2)) "$ref" "$what" ;;
    2) expect_window 2 $title_x $title_y "$ref" "$what" ;;
  esac
}

# --- the runs -------------------------------------------------------------------------------

# Starts the game with ARGS... and answers its dialog with MODE: a click on
# the radio button of full screen for 0, none for 2, then a click on START.
start_and_choose() {
  local name=$1 mode=$2
  shift 2
  # The pointer rests in the output's corner, where no window can cover it.
  point $((output_width - 1)) $((output_height - 1))
  start_game weston "$@"
  poll 60 dialog_found || fail "$name: the dialog never showed in Weston's output; log: $(cat "$work/game.log")"
  step "$name: dialog client area ${dialog_width}x${dialog_height} at ($dialog_x, $dialog_y)"
  # Middles of controls from the dialog layout, 90 x 115 units: full
  # screen's radio button at (16, 40) sized 58 x 10, START at (8, 64) sized
  # 72 x 16, as in e2e.sh.
  if [ "$mode" -eq 0 ]; then
    point $((dialog_x + dialog_width * 45 / 90)) $((dialog_y + dialog_height * 45 / 115))
    click
  fi
  point $((dialog_x + dialog_width * 44 / 90)) $((dialog_y + dialog_height * 72 / 115))
  click
}

# Starts the game, answers its dialog with MODE and walks the title through
# KEYS... as render_walk had it.
play_walk() {
  local name=$1 mode=$2
  shift 2
  local keys=("$@") i
  render_walk "$name" "$mode" "${keys[@]}"
  start_and_choose "$name" "$mode"
  expect_mode "$mode" "${walk_refs[0]}" "$name: the title after START"
  for i in "${!keys[@]}"; do
    xdotool key "${keys[i]}"
    expect_mode "${walk_modes[i + 1]}" "${walk_refs[i + 1]}" "$name: ${keys[i]} to mode ${walk_modes[i + 1]}"
  done
}

# The game's dialog as a window of its own on the X server, in $x11_dialog.
x11_dialog_found() {
  game_ended && fail "the game ended before its dialog showed"
  local id
  for id in $(xdotool search --pid "$game_pid" 2>/dev/null); do
    xwininfo -id "$id" 2>/dev/null | grep -q "Map State: IsViewable" || continue
    x11_dialog=$id
    return 0
  done
  return 1
}

# Which display the game takes when started as LAUNCH: WHERE its dialog
# shows (wayland: inside Weston's output, and the game has no X11 window;
# x11: as a window of its own on the X server), with LINE on standard error
# (- for no line of the game's own). The dialog is then closed.
expect_display_choice() {
  local launch=$1 where=$2 line=$3
  start_game "$launch"
  case $where in
    wayland)
      poll 60 dialog_found || fail "$launch: the dialog never showed in Weston's output"
      [ -z "$(xdotool search --pid "$game_pid" 2>/dev/null)" ] || fail "$launch: the game has X11 windows"
      xdotool key Escape
      ;;
    x11)
      poll 60 x11_dialog_found || fail "$launch: the dialog never showed on the X server"
      "$probe" close "$x11_dialog"
      ;;
  esac
  expect_exit 0 "$launch: closing the dialog did not end the game"
  if [ "$line" = - ]; then
    ! grep -q '^zorbena:' "$work/game.log" || fail "$launch: unexpected lines: $(grep '^zorbena:' "$work/game.log")"
    step "$launch: the dialog on $where"
  else
    grep -qxF "$line" "$work/game.log" || fail "$launch: not on standard error: $line; log: $(cat "$work/game.log")"
    step "$launch: the dialog on $where, \"$line\" on standard error"
  fi
}

# The pointer leaves the window: Wayland shows no program where the pointer
# is outside its windows, so the game's cursor stays where it was last seen.
expect_cursor_stays_outside() {
  local edge_x outside_x
  if [ "$window_x" -ge 40 ]; then
    edge_x=1 outside_x=$((window_x - 30))
  else
    edge_x=638 outside_x=$((window_x + 670))
  fi
  render_title_at edge $edge_x $title_y
  point $((window_x + edge_x)) $((window_y + title_y))
  "$probe" wait-find "$output" 30000 2 0 "$work/edge.png" "$title_ref" >/dev/null ||
    fail "the game's cursor did not come to the window's edge"
  point "$outside_x" $((window_y + title_y))
  "$probe" wait-still "$output" 500 30000 "$work/outside.png" || fail "the picture did not hold still"
  "$probe" wait-find "$output" 1000 2 0 "$work/outside.png" "$title_ref" >/dev/null ||
    fail "with the pointer outside the window the game's cursor moved from where it was last seen"
  step "with the pointer outside the window the game's cursor stays where it left"
}

start_xvfb "$screen_size"
step "Xvfb $screen_size on $DISPLAY"
start_weston
start_seatless_weston
render_aim
enter_output

# START as it comes: a 640 x 480 window; all three modes and back; the round
# begun by a click; the window's close box.
play_walk window 2 F1 F1 F1 F2 F2 F2
expect_cursor_stays_outside
point $((window_x + title_x)) $((window_y + title_y))
click
expect_window 2 $aim_x $aim_y "$aim_ref" "the round's aim after the click on the prompt"
point $((window_x + 640 + close_box_dx)) $((window_y + close_box_dy))
click
expect_exit 0 "the close box of the window's decoration (libdecor-0-plugin-1-cairo) did nothing"

# Full screen from the dialog: shown before the window ever had the focus;
# F1 to a window; Esc.
play_walk fullscreen 0 F1
xdotool key Escape
expect_exit 0 "Esc did not end the game"

# Without the atlas, and without zenity, whose boxes SDL borrows on Wayland:
# the message box's text on standard error, the game going on without its
# pictures.
no_atlas="$work/no-atlas"
mkdir -p "$no_atlas/res" "$work/no-tools"
cp res/gon*.wav "$no_atlas/res/"
render_title_at no-atlas $title_x $title_y --data "$no_atlas"
game_path="$work/no-tools" start_and_choose no-atlas 2 --data "$no_atlas"
expect_window 2 $title_x $title_y "$title_ref" "no-atlas: the title"
grep -qx "zorbena: res/image.bmp" "$work/game.log" || fail "no-atlas: the message box's text is not on standard error"
step "no-atlas: \"zorbena: res/image.bmp\" on standard error"
xdotool key Escape
expect_exit 0 "Esc did not end the game"

# Which display: on a Wayland desktop the game is a Wayland client although
# DISPLAY is set too; a Wayland display it cannot live on (no seat: SDL's
# driver would crash there) sends it to X11, saying so. Last, since the X11
# dialog takes the X server's focus from Weston's output.
expect_display_choice desktop wayland -
expect_display_choice seatless x11 \
  "zorbena: the Wayland display has no seat (no keyboard, no pointer); running through X11"
step "passed"
