#!/usr/bin/env bash
# End-to-end run of the real zorbena in its own Xvfb, driven with xdotool,
# its window compared with zorbena-replay's frames of the same inputs and its
# sound taken from SDL's disk audio driver.
#
#   e2e.sh ZORBENA ZORBENA_REPLAY E2E_PROBE SCENARIO [WINDOW_CLASS]
#
# SCENARIO is one of
#   title       Return in the dialog; the title with its prompt, the main
#               window's WM_CLASS (WINDOW_CLASS), Esc: an installed game's
#               first look
#   window      START clicked in the dialog; title, its click sound, a throw,
#               F2/F1 between the two window modes, Esc
#   focus       Return in the dialog; a throw frozen while another window has
#               the focus; closed with WM_DELETE_WINDOW
#   fullscreen  F1/F2 through all three modes and back on a 16:9 screen, under
#               a least window manager
#   desktop WM MODE
#               the live desktop under window manager WM (small: e2e_probe's,
#               openbox: Debian's), started in dialog choice MODE (0 full
#               screen, 1 the small window, 2 START alone): the focus taken
#               away and given back once and twenty times in quick succession
#               on the title, aiming, charging and in flight; a window over
#               the inactive game and over the active one at rest; the
#               pointer resting while the window
#               appears, moves or returns; F1/F2 across all modes after that
#   endings WM  the table of ways out (Esc, the close request, SIGTERM) at
#               every point of play in every starting mode, F1 held down and
#               hammered, each game ending within a second with exit code 0;
#               the cells alternate between the two window managers
#   screen WxH  full screen on a display of that size: the picture 4:3,
#               centred, black bars, each game pixel the same size, and the
#               pointer reaching the game where the letterbox maps it
#   record      a game recorded with --record through the title, three
#               throws of different powers, X, F2/F1 and a focus change:
#               its replay's last frame is the window's resting picture and
#               shows the same heads-up line; --play shows it again and ends
#               with it
#   record_ends a recording whose game does not end with Esc: Esc in the
#               dialog leaves an earlier recording as it was; the display
#               lost mid-game ends the game with exit code 1 and a recording
#               finished up to the last frame that ran
#   zoom        a 3840x2160 desktop at 2x (Xft.dpi 192), no window manager:
#               the dialog clicked at its zoomed START, the 640x480 mode a
#               1280x960 window and the 320x240 mode a 640x480 one, centred,
#               each showing the replay's frames at twice their size, the
#               pointer reaching the game's own client pixels; GDK_SCALE=1
#               and --zoom 3 over the desktop's scale
#   kiosk       full screen with no window manager at all: the dialog's full
#               screen covering the display at 4:3, Alt+Enter out to the
#               640x480 window and in again, F1, Alt+Enter in and out of the
#               320x240 window, each window back at its size and place;
#               recorded, the recording has the F1/F2 steps and no Return,
#               and its replay ends on the window's picture
#   alt_enter WM
#               the same Alt+Enter steps from the 640x480 window under window
#               manager WM
#   pad         a game played with a pad alone (SDL's virtual joystick,
#               preloaded from beside E2E_PROBE) and recorded: the dialog
#               stepped through and START pressed, the title's press, the
#               stick aiming, throws by A and by the right trigger, the pad
#               pulled out mid-charge and plugged in again, X for new bricks;
#               the replay's last frame is the window's resting picture
#   input_method
#               a desktop typing Japanese: an input method on the session's
#               D-Bus (input_method.py, IBus's stand-in, which keeps the
#               printable keys for its own text) that the game connects to;
#               Z, X and the space bar still reach the game, and it sends
#               the input method none of its keys; recorded, the replay's
#               last frame is the window's resting picture
# The programs find the game's data themselves (zorbena(6), FILES).
set -euo pipefail

game=$(realpath "$1")
replay=$(realpath "$2")
probe=$(realpath "$3")
scenario=$4
window_class=${5:-}

readonly press_frame=160
readonly hold_spread=6   # frames either side of the measured hold

# For lib.sh: how messages begin, the work folder, and the background
# processes stopped on exit, in this order.
e2e_label=e2e
e2e_run=$scenario
e2e_kept="e2e: pictures and logs"
e2e_folder=zorbena-e2e
decoy_pid="" maps_pid="" wm_pid="" input_method_pid="" bus_pid=""
stop_background() {
  stop "$decoy_pid"; stop "$maps_pid"; stop "$game_pid"; stop "$input_method_pid"; stop "$bus_pid"
  stop "$wm_pid"; stop "$xvfb_pid"
}
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$(realpath "$0")")/lib.sh"
start_work
need_tools Xvfb xdotool xprop xwininfo xrdb openbox

# --- the X server -----------------------------------------------------------

# Xvfb with a screen of SIZE, $screen_width x $screen_height.
start_screen() {
  local size=$1
  start_xvfb "$size"
  # The game's windows belong on this X server, not on the Wayland desktop
  # the tests may be started from (the game prefers Wayland).
  unset WAYLAND_DISPLAY
  screen_width=${size%x*}
  screen_height=${size#*x}
  step "Xvfb $size on $DISPLAY"
}

# Full screen is asked of the window manager where one runs (the game
# covers the display itself where none does): e2e_probe's is the least that
# does it.
start_wm() {
  wm=${1:-small}
  case $wm in
    small)
      "$probe" wm >"$work/wm.out" 2>&1 &
      wm_pid=$!
      poll 30 grep -q ready "$work/wm.out" || fail "the window manager did not start: $(cat "$work/wm.out")"
      step "window manager with _NET_WM_STATE_FULLSCREEN"
      ;;
    openbox)
      HOME="$work" openbox --sm-disable >"$work/wm.out" 2>&1 &
      wm_pid=$!
      poll 30 wm_running || fail "openbox did not start: $(cat "$work/wm.out")"
      step "openbox"
      ;;
    *) fail "unknown window manager $wm" ;;
  esac
}

wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# --- windows ----------------------------------------------------------------

# Sets $x $y $width $height of a window (its client area: no window manager).
geometry() {
  local info
  info=$(xwininfo -id "$1")
  x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
  y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
  width=$(sed -n 's/.*Width: *//p' <<<"$info")
  height=$(sed -n 's/.*Height: *//p' <<<"$info")
}

has_size() {
  geometry "$1"
  [ "$width x $height" = "$2" ]
}

# lib.sh's focus_to for a window manager with a focus policy: it is asked
# to activate the window. The small one has none, so the focus is set
# directly.
focus_to() {
  if [ "${wm:-small}" = openbox ]; then
    xdotool windowactivate "$@" 2>/dev/null || true
  else
    xdotool windowfocus "$@" 2>/dev/null || true
  fi
}

# --- the game ---------------------------------------------------------------

# Starts the game with these arguments, its sound into $audio.
launch_game() {
  audio="$work/audio.raw"
  spawn_game SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$audio" "$game" "$@" >"$work/game.log" 2>&1
}

# Arguments go to the game; every map of a window is logged in $work/maps.
start_game() {
  if [ -z "$maps_pid" ]; then
    "$probe" watch-maps >"$work/maps" 2>&1 &
    maps_pid=$!
    poll 10 grep -q ready "$work/maps" || fail "cannot watch the windows being mapped"
  fi
  launch_game "$@"
  dialog=$(wait_window "画面モードを選んで下さい")
  geometry "$dialog"
  step "dialog $dialog, ${width}x${height}"
  poll 10 give_focus "$dialog" || fail "the dialog never had the focus"
}

# Waits for the game to end and checks its exit code.
expect_exit() {
  local code=$1
  poll 30 eval '! kill -0 "$game_pid" 2>/dev/null' || fail "the game did not end"
  local status=0
  wait "$game_pid" || status=$?
  game_pid=""
  [ "$status" -eq "$code" ] || fail "exit code $status, wanted $code; log: $(cat "$work/game.log")"
  step "exit code $status"
}

# The main window after the dialog, with the calendar second it was made in
# bracketed by $seed_from..$seed_to (its creation seeds the random generator).
take_main_window() {
  main=$(wait_window " - ゾルベナ - ")
  seed_to=$(date +%s)
  poll 10 has_size "$main" "640 x 480" || fail "main window is ${width}x${height}, not 640x480"
  poll 10 give_focus "$main" || fail "the main window never had the focus"
  step "main window $main 640x480, name \" - ゾルベナ - \", seed in $seed_from..$seed_to"
}

# --- replays ----------------------------------------------------------------

throw_script() {
  local seed=$1 hold=$2 frames=$3
  cat <<EOF
seed $seed
mode 2
frames $frames
0 move $aim_x $aim_y
$prompt_frame ldown
$((prompt_frame + 1)) lup
$press_frame ldown
$((press_frame + hold)) lup
EOF
}

# Renders the throw of SEED held HOLD frames until it has rested for two
# seconds; sets $throw_dir, $rest_ref (its last frame) and $throw_rest (the
# first frame with nothing moving).
render_throw() {
  local seed=$1 hold=$2
  throw_dir="$work/throw-$seed-$hold"
  local frames=$((press_frame + hold + 3000))
  throw_script "$seed" "$hold" "$frames" >"$throw_dir.state.replay"
  # The frame on which the round is back to aiming (or out of bricks at rest).
  local rest
  rest=$("$replay" --state "$throw_dir.state.replay" | awk -v after=$((press_frame + hold)) '
    /^frame / { frame = $2 }
    /^stats / { moving = $4 }
    /^round / { if (frame > after && moving == 0 && !found) { print frame; found = 1 } }')
  [ -n "$rest" ] || fail "the replay of seed $seed hold $hold never rests"
  throw_rest=$rest
  frames=$((rest + 120))
  throw_script "$seed" "$hold" "$frames" >"$throw_dir.replay"
  render "$throw_dir.replay" "$throw_dir"
  rest_ref=$(frame_png "$throw_dir" $((frames - 1)))
  cmp -s "$rest_ref" "$(frame_png "$throw_dir" $((frames - 2)))" || fail "the replay $throw_dir does not hold still"
}

# --- checks -----------------------------------------------------------------

# The title with its prompt, the mouse at the title position.
check_title() {
  xdotool mousemove --window "$main" $title_x $title_y
  "$probe" wait-match "$main" 60000 "$work/title-shot.png" "$title_ref" >/dev/null ||
    fail "the title with its prompt never showed"
  step "title with the prompt equals replay frame $((prompt_frame + 1)) (2:1, blocks uniform)"
}

audio_reaches() { [ "$(stat -c %s "$audio")" -ge "$1" ]; }

# The click on the prompt plays res/gon1.wav: the disk audio is silent up to
# the click and loud after it.
check_click_sound() {
  local before
  before=$(stat -c %s "$audio")
  click
  # Half a second of 44.1 kHz 16-bit stereo after the click.
  poll 30 audio_reaches $((before + 88200)) || fail "the disk audio stopped growing"
  local quiet loud
  quiet=$("$probe" rms "$audio" 0 "$before")
  loud=$("$probe" rms "$audio" "$before" $((before + 88200)))
  step "sound RMS before the click ${quiet% *}, after ${loud% *}"
  [ "${quiet% *}" = "0.0" ] || fail "sound before the click (RMS ${quiet% *})"
  awk -v rms="${loud% *}" 'BEGIN { exit !(rms >= 300) }' || fail "no sound after the click (RMS ${loud% *})"
}

wait_aim() {
  xdotool mousemove --window "$main" $aim_x $aim_y
  "$probe" wait-match "$main" 60000 "$work/aim-shot.png" "$aim_ref" >/dev/null ||
    fail "the round's aim never showed"
  step "round aiming equals its replay"
}

# Holds the left button about SECONDS; sets $hold to the frames that took,
# from the middles of the two xdotool calls.
throw_brick() {
  local seconds=$1 down_from down_to up_from up_to
  down_from=$(now_ms)
  xdotool mousedown 1
  down_to=$(now_ms)
  sleep "$seconds"
  up_from=$(now_ms)
  xdotool mouseup 1
  up_to=$(now_ms)
  local held_ms=$(((up_from + up_to - down_from - down_to) / 2))
  hold=$(((held_ms * 60 + 500) / 1000))
  [ "$hold" -ge 1 ] || hold=1
  step "held ${seconds}s: about $held_ms ms, $hold frames"
}

# Finds the replay of the throw the window shows and waits until the window
# shows its resting picture. Real timing cannot fix the frames the button was
# held, nor the second the random generator was seeded with: replays of the
# seeds of the bracket and of holds near the measured one are tried, nearest
# first. A picture that holds still for a second (the window frozen without
# the focus, or bricks lying still while the round still counts them as
# moving) picks the hold whose replay has that frame. Until the first random
# draw the seeds give the same frames, so every seed of that hold whose
# replay has the picture stays a candidate; the window must then come to the
# last frame of one of them exactly. Sets $throw_dir, $rest_ref, $throw_rest.
check_rest() {
  local still=${1:-$work/still.png}
  [ -n "${1:-}" ] || "$probe" wait-still "$main" 1000 120000 "$still" || fail "the picture never held still"
  local candidates=("$hold") delta candidate seed
  for ((delta = 1; delta <= hold_spread; delta++)); do
    candidates+=($((hold - delta)) $((hold + delta)))
  done
  local rest_refs=() matched=()
  for candidate in "${candidates[@]}"; do
    [ "$candidate" -ge 1 ] || continue
    for ((seed = seed_from; seed <= seed_to; seed++)); do
      render_throw "$seed" "$candidate"
      "$probe" match "$still" "$throw_dir"/frame-*.png >"$throw_dir.shown" 2>/dev/null || continue
      step "the still picture is $(basename "$(head -n1 "$throw_dir.shown")") of the replay of seed $seed held $candidate frames"
      rest_refs+=("$rest_ref")
      matched+=("$throw_dir $rest_ref $throw_rest")
    done
    [ ${#rest_refs[@]} -eq 0 ] || break
  done
  [ ${#rest_refs[@]} -gt 0 ] ||
    fail "the still picture $still is no frame of the replays held $((hold - hold_spread))..$((hold + hold_spread)) frames"
  local shown
  shown=$("$probe" wait-match "$main" 120000 "$work/rest-shot.png" "${rest_refs[@]}") ||
    fail "the window never showed the resting picture of those replays"
  shown=$(head -n1 <<<"$shown")
  local entry
  for entry in "${matched[@]}"; do
    read -r throw_dir rest_ref throw_rest <<<"$entry"
    [ "$rest_ref" != "$shown" ] || break
  done
  step "resting picture equals the last frame of $(basename "$throw_dir")"
}

# A key to the game window; waits until the window has SIZE.
mode_key() {
  local key=$1 size=$2
  xdotool key "$key"
  poll 20 has_size "$main" "$size" || fail "after $key the window is ${width}x${height}, not $size"
}

# Mouse at the client pixel that reads as logical (LX, LY) in MODE, then the
# window must show REF.
expect_picture() {
  local mode=$1 lx=$2 ly=$3 ref=$4 what=$5
  geometry "$main"
  case $mode in
    2) xdotool mousemove --window "$main" $((lx * 2)) $((ly * 2)) ;;
    1) xdotool mousemove --window "$main" "$lx" "$ly" ;;
    0)
      [ "$x $y" = "0 0" ] || fail "$what: the full-screen window is at ($x, $y)"
      # The display the game believes in is the 320 x 240 picture; its client
      # origin sits at (3, 22) of it (docs/quirks.md), so logical (lx, ly) is
      # display pixel (lx + 3, ly + 22): the middle of that pixel's block.
      local scale=$((height / 240 < width / 320 ? height / 240 : width / 320))
      local left=$(((width - 320 * scale) / 2)) top=$(((height - 240 * scale) / 2))
      xdotool mousemove $((x + left + (lx + 3) * scale + scale / 2)) $((y + top + (ly + 22) * scale + scale / 2))
      ;;
  esac
  "$probe" wait-match "$main" 30000 "$work/$what.png" "$ref" >/dev/null || fail "$what: the picture is wrong"
  step "$what: ${width}x${height} at ($x, $y), picture equals the replay"
}

full_screen_size() { echo "$screen_width x $screen_height"; }

# --- scenarios ----------------------------------------------------------------

scenario_window() {
  start_screen 1280x720
  render_title
  render_aim
  start_game
  # START's middle from the dialog layout: 90 x 115 units, START at (8, 64)
  # sized 72 x 16, so its middle is at 44/90 of the width and 72/115 of the height.
  seed_from=$(date +%s)
  xdotool mousemove --window "$dialog" $((width * 44 / 90)) $((height * 72 / 115))
  click
  take_main_window
  check_title
  check_click_sound
  wait_aim
  throw_brick 0.5
  check_rest
  mode_key F2 "320 x 240"
  expect_picture 1 $((aim_x / 2)) $((aim_y / 2)) "$rest_ref" "F2 to mode 1"
  mode_key F1 "640 x 480"
  expect_picture 2 $((aim_x / 2)) $((aim_y / 2)) "$rest_ref" "F1 to mode 2"
  xdotool key Escape
  expect_exit 0
}

scenario_focus() {
  start_screen 1280x1024
  render_title
  render_aim
  start_game
  seed_from=$(date +%s)
  xdotool key Return
  take_main_window
  check_title
  click
  wait_aim
  xdotool mousemove --window "$main" $aim_x $aim_y
  "$probe" decoy >"$work/decoy.id" &
  decoy_pid=$!
  poll 20 test -s "$work/decoy.id" || fail "the decoy window did not appear"
  local decoy
  decoy=$(cat "$work/decoy.id")
  give_focus "$main" || fail "the game lost the focus to the new window"
  throw_brick 0.6
  # Two frames more, so that the brick is surely in the air: the throw's own
  # frame still draws the brick in the hand, whose place follows the
  # thrower's animation counter, which runs from the round's start (which
  # real timing does not fix).
  local i
  for i in 1 2; do
    "$probe" grab "$main" "$work/after-release.png" || fail "cannot grab the window"
    "$probe" wait-change "$main" 10000 "$work/after-release.png" || fail "the frames stopped after the throw"
  done
  # Another window takes the focus.
  give_focus "$decoy" || fail "the decoy never had the focus"
  "$probe" wait-still "$main" 500 10000 "$work/frozen.png" || fail "the frames did not stop without the focus"
  "$probe" hold-still "$main" 2000 "$work/frozen.png" || fail "frames ran without the focus"
  step "without the focus the picture holds still"
  give_focus "$main" || fail "the game never had the focus back"
  "$probe" wait-change "$main" 10000 "$work/frozen.png" || fail "the frames did not go on with the focus back"
  step "with the focus back the frames go on"
  check_rest "$work/frozen.png"
  # The frames stopped in the air, not after the brick had landed for good.
  local frozen_frame
  frozen_frame=$(head -n1 "$throw_dir.shown" | sed 's/.*frame-0*\([0-9][0-9]*\)\.png/\1/')
  [ "$frozen_frame" -lt "$throw_rest" ] || fail "the picture froze only at rest (frame $frozen_frame)"
  "$probe" close "$main"
  expect_exit 0
}

# The title through the six mode keys, ten frames apart, the mouse moved
# after each to the client pixel that reads as the title position. Full
# screen has a 16-bit back buffer, so its pictures come from replays in that
# mode too. Sets mode_refs[i] to the picture after the i-th key.
mode_keys=(F1 F1 F1 F2 F2 F2)
mode_after=(0 1 2 1 0 2)
render_modes() {
  local script="$work/modes.replay" i frame
  {
    echo "mode 2"
    echo "frames $((prompt_frame + 2 + 10 * ${#mode_keys[@]}))"
    echo "0 move $title_x $title_y"
    for i in "${!mode_keys[@]}"; do
      frame=$((prompt_frame + 2 + 10 * i))
      echo "$frame keydown ${mode_keys[i]}"
      echo "$frame keyup ${mode_keys[i]}"
      if [ "${mode_after[i]}" -eq 2 ]; then
        echo "$frame move $title_x $title_y"
      else
        echo "$frame move $((title_x / 2)) $((title_y / 2))"
      fi
    done
  } >"$script"
  render "$script" "$work/modes"
  mode_refs=()
  for i in "${!mode_keys[@]}"; do
    mode_refs+=("$(frame_png "$work/modes" $((prompt_frame + 2 + 10 * i + 9)))")
  done
}

scenario_fullscreen() {
  start_screen 1280x720
  start_wm
  render_title
  render_modes
  start_game
  seed_from=$(date +%s)
  xdotool key Return
  take_main_window
  check_title
  local i size
  for i in "${!mode_keys[@]}"; do
    case ${mode_after[i]} in
      0) size=$(full_screen_size) ;;
      1) size="320 x 240" ;;
      2) size="640 x 480" ;;
    esac
    mode_key "${mode_keys[i]}" "$size"
    expect_picture "${mode_after[i]}" $((title_x / 2)) $((title_y / 2)) "${mode_refs[i]}" \
      "${mode_keys[i]} to mode ${mode_after[i]}"
  done
  xdotool key Escape
  expect_exit 0
}


# --- the live desktop ---------------------------------------------------------

# The client size of MODE's window.
mode_size() {
  case $1 in
    0) echo "$screen_width x $screen_height" ;;
    1) echo "320 x 240" ;;
    2) echo "640 x 480" ;;
  esac
}

# The 4:3 rectangle of the full-screen picture: $fit_left $fit_top $fit_width $fit_height.
full_screen_fit() {
  if [ $((screen_width * 240)) -gt $((screen_height * 320)) ]; then
    fit_height=$screen_height
    fit_width=$((screen_height * 320 / 240))
  else
    fit_width=$screen_width
    fit_height=$((screen_width * 240 / 320))
  fi
  fit_left=$(((screen_width - fit_width) / 2))
  fit_top=$(((screen_height - fit_height) / 2))
}

# The screen point, in $px $py, where the game reads logical (LX, LY) in
# MODE, from the place the window is to have: centred on the desktop with a
# 3-pixel border and a 19-pixel caption in the windows, the letterboxed
# 320 x 240 display in full screen, whose client origin is at (3, 22) of it
# (docs/quirks.md). The pointer can thus rest there before the window comes.
point_for() {
  local mode=$1 lx=$2 ly=$3
  if [ "$mode" = 0 ]; then
    full_screen_fit
    px=$((fit_left + ((lx + 3) * 2 + 1) * fit_width / 640))
    py=$((fit_top + ((ly + 22) * 2 + 1) * fit_height / 480))
    return
  fi
  local scale=$((mode == 2 ? 2 : 1))
  client_origin_for "$mode"
  px=$((origin_x + lx * scale + scale / 2))
  py=$((origin_y + ly * scale + scale / 2))
}

# The client origin, in $origin_x $origin_y, of MODE's centred window.
client_origin_for() {
  local scale=$(($1 == 2 ? 2 : 1))
  origin_x=$(((screen_width - 320 * scale - 6) / 2 + 3))
  origin_y=$(((screen_height - 240 * scale - 25) / 2 + 22))
}

rest_pointer_at() {
  point_for "$@"
  xdotool mousemove "$px" "$py"
}

# The window has MODE's size at MODE's place: (0, 0) in full screen, the
# client area centred in a window, whatever frame the window manager draws.
is_placed() {
  local mode=$1
  geometry "$main"
  [ "$width x $height" = "$(mode_size "$mode")" ] || return 1
  if [ "$mode" = 0 ]; then
    [ "$x $y" = "0 0" ]
  else
    client_origin_for "$mode"
    [ "$x $y" = "$origin_x $origin_y" ]
  fi
}

expect_placed() {
  poll 20 is_placed "$1" || fail "$2: the window is ${width}x${height} at ($x, $y), not mode $1's place"
}

# Replays of MODE: the title with its prompt and the round's first aim, the
# cursor at the title and aim positions. Sets $title_ref and $aim_ref.
render_mode_refs() {
  local mode=$1 scale=1
  [ "$mode" = 2 ] && scale=2
  cat >"$work/title-$mode.replay" <<EOF
mode $mode
frames $((prompt_frame + 2))
0 move $((title_x / 2 * scale)) $((title_y / 2 * scale))
EOF
  render "$work/title-$mode.replay" "$work/title-$mode"
  title_ref=$(frame_png "$work/title-$mode" $((prompt_frame + 1)))
  cat >"$work/aim-$mode.replay" <<EOF
mode $mode
frames $((round_frame + 4))
0 move $((aim_x / 2 * scale)) $((aim_y / 2 * scale))
$prompt_frame ldown
$((prompt_frame + 1)) lup
EOF
  render "$work/aim-$mode.replay" "$work/aim-$mode"
  aim_ref=$(frame_png "$work/aim-$mode" $((round_frame + 3)))
}

# The decoy stands off the screen: a window manager raises the focused
# window, even over a full-screen one.
start_decoy() {
  "$probe" decoy $((screen_width + 200)) $((screen_height + 200)) >"$work/decoy.id" &
  decoy_pid=$!
  poll 20 test -s "$work/decoy.id" || fail "the decoy window did not appear"
  decoy=$(cat "$work/decoy.id")
}

# The sizes of a window's icons (_NET_WM_ICON: width, height, the pixels,
# one image after another), as "32x32 16x16".
icon_sizes() {
  xprop -id "$1" -notype 32c _NET_WM_ICON 2>/dev/null | sed 's/^[^=]*= *//' | tr ',' '\n' | awk '
    NF { value[n++] = $1 }
    END { for (i = 0; i + 1 < n; i += 2 + value[i] * value[i + 1]) printf "%s%dx%d", (i ? " " : ""), value[i], value[i + 1] }'
}

expect_icons() {
  local sizes
  sizes=$(icon_sizes "$1")
  [ "$sizes" = "32x32 16x16" ] || fail "$2 has the icons \"$sizes\", not 32x32 and 16x16"
  step "$2 has its icon at 32x32 and 16x16"
}

# Both maps have reached the watcher's log (read trims the spaces around the
# main window's name).
maps_logged() {
  local id state name dialog=0 main=0
  while read -r id state name; do
    [ "$name" = "画面モードを選んで下さい" ] && dialog=1
    [ "$name" = "- ゾルベナ -" ] && main=1
  done < <(grep -v '^ready$' "$work/maps")
  [ "$dialog" = 1 ] && [ "$main" = 1 ]
}

# A task bar shows what it saw at the map: the icon must be there before.
# The watcher is a process of its own, which a busy machine may run late:
# its log is awaited rather than read at once.
expect_mapped_with_icons() {
  local id state name dialog_maps=0 main_maps=0
  poll 10 maps_logged || true
  while read -r id state name; do
    case $name in
      "画面モードを選んで下さい") dialog_maps=$((dialog_maps + 1)) ;;
      "- ゾルベナ -") main_maps=$((main_maps + 1)) ;;
      *) continue ;;
    esac
    [ "$state" = icon ] || fail "the window \"$name\" was mapped before it had its icon"
  done < <(grep -v '^ready$' "$work/maps")
  if [ "$dialog_maps" -eq 0 ] || [ "$main_maps" -eq 0 ]; then
    fail "the maps of the dialog and the main window went unseen"
  fi
  step "the dialog and the main window were mapped with their icons"
}

# The dialog's choice: a click on a radio button for modes 0 and 1, then
# Return for START, so that the pointer can rest where the main window will
# show the title position.
choose_mode() {
  local mode=$1
  case $mode in
    0) xdotool mousemove --window "$dialog" $((width * 45 / 90)) $((height * 45 / 115)) && click ;;
    1) xdotool mousemove --window "$dialog" $((width * 37 / 90)) $((height * 29 / 115)) && click ;;
  esac
  expect_icons "$dialog" "the dialog"
  rest_pointer_at "$mode" $((title_x / 2)) $((title_y / 2))
  seed_from=$(date +%s)
  xdotool key Return
  main=$(wait_window " - ゾルベナ - ")
  seed_to=$(date +%s)
  expect_placed "$mode" "the dialog's choice $mode"
  expect_icons "$main" "the main window"
  expect_mapped_with_icons
  poll 10 give_focus "$main" || fail "the main window never had the focus"
  step "main window $main in mode $mode"
}

# The focus to the decoy and back, once and then twenty times with no pause.
focus_away_and_back() {
  give_focus "$decoy" || fail "$1: the decoy never had the focus"
  give_focus "$main" || fail "$1: the game never had the focus back"
}

focus_storm() {
  local i
  for ((i = 0; i < 20; i++)); do
    focus_to "$decoy"
    focus_to "$main"
  done
  give_focus "$main" || fail "$1: the game never had the focus back after twenty changes"
}

expect_shows() {
  "$probe" wait-match "$main" "${3:-20000}" "$work/$2.png" "$1" >/dev/null || fail "$2: the picture is wrong"
  step "$2: the picture equals the replay"
}

expect_frames_run() {
  "$probe" grab "$main" "$work/$1-before.png" || fail "$1: cannot grab the window"
  "$probe" wait-change "$main" 10000 "$work/$1-before.png" || fail "$1: the frames stopped"
  step "$1: the frames run"
}

# Keys from a resting picture through all three modes and back; the
# pointer rests beforehand where the new mode reads the aim position. Each
# mode's picture must equal the one it showed on its first visit (the full
# screen's back buffer is 5-6-5, so the windows share one picture and full
# screen has its own).
cycle_modes() {
  local mode=$1 key next kind
  declare -A seen=()
  # A still picture does not mean a still round: a fragment out of sight
  # can keep it in flight for seconds more (3.5 s in replays of this throw),
  # and its end would then change the picture mid-cycle. X ends the flight
  # on the spot and gives the round's first aim, which holds for good.
  xdotool keydown x
  sleep 0.15
  xdotool keyup x
  expect_shows "$aim_ref" "X after the throw"
  "$probe" grab "$main" "$work/rest.png" || fail "cannot grab the window"
  "$probe" frame "$work/rest.png" "$work/rest-frame-$mode.png" || fail "the resting picture"
  kind=$([ "$mode" = 0 ] && echo full || echo window)
  seen[$kind]="$work/rest-frame-$mode.png"
  for key in F1 F1 F1 F2 F2 F2; do
    if [ "$key" = F1 ]; then next=$(((mode + 1) % 3)); else next=$(((mode + 2) % 3)); fi
    rest_pointer_at "$next" $((aim_x / 2)) $((aim_y / 2))
    xdotool key "$key"
    expect_placed "$next" "$key to mode $next"
    kind=$([ "$next" = 0 ] && echo full || echo window)
    if [ -n "${seen[$kind]:-}" ]; then
      expect_shows "${seen[$kind]}" "$key-to-$next-from-$mode"
    else
      "$probe" wait-still "$main" 500 20000 "$work/rest-$next.png" || fail "$key to mode $next: no still picture"
      "$probe" frame "$work/rest-$next.png" "$work/rest-frame-$next.png" || fail "$key to mode $next"
      seen[$kind]="$work/rest-frame-$next.png"
      step "$key to mode $next: first picture of this kind taken"
    fi
    mode=$next
  done
}

scenario_desktop() {
  local mode=$1
  start_screen 1280x720
  start_wm "$wm"
  render_mode_refs "$mode"
  start_decoy
  start_game
  choose_mode "$mode"
  expect_shows "$title_ref" "title" 60000
  give_focus "$decoy" || fail "the decoy never had the focus"
  "$probe" cover "$main" 300 || fail "cannot cover the game"
  expect_shows "$title_ref" "title-repainted-while-inactive" 3000
  give_focus "$main" || fail "the game never had the focus back"
  expect_shows "$title_ref" "title-after-focus"
  # A title at rest shows nothing new, so what a cover took away comes back
  # by the window system's exposure alone.
  "$probe" cover "$main" 300 || fail "cannot cover the game"
  expect_shows "$title_ref" "title-shown-again-while-active" 3000
  focus_storm "title"
  expect_shows "$title_ref" "title-after-twenty-changes"
  rest_pointer_at "$mode" $((aim_x / 2)) $((aim_y / 2))
  click
  expect_shows "$aim_ref" "aiming" 60000
  focus_away_and_back "aiming"
  expect_shows "$aim_ref" "aiming-after-focus"
  focus_storm "aiming"
  expect_shows "$aim_ref" "aiming-after-twenty-changes"
  xdotool mousedown 1
  expect_frames_run "charging"
  focus_away_and_back "charging"
  expect_frames_run "charging-after-focus"
  focus_storm "charging"
  expect_frames_run "charging-after-twenty-changes"
  sleep 0.3
  xdotool mouseup 1
  expect_frames_run "flight"
  focus_away_and_back "flight"
  focus_storm "flight"
  cycle_modes "$mode"
  end_game escape
}

# Ends the game one way and checks it is gone within a second, exit code 0.
end_game() {
  local how=$1 from
  from=$(now_ms)
  case $how in
    escape) xdotool key Escape ;;
    close) "$probe" close "$main" || fail "cannot send the close request" ;;
    sigterm) kill -TERM "$game_pid" ;;
  esac
  poll 5 eval '! kill -0 "$game_pid" 2>/dev/null' || fail "the game did not end after $how"
  local took=$(($(now_ms) - from)) status=0
  wait "$game_pid" || status=$?
  game_pid=""
  [ "$status" -eq 0 ] || fail "$how: exit code $status; log: $(cat "$work/game.log")"
  # Its window may be gone before its device: what ends then is not a failure to tell.
  ! grep -q "the window cannot" "$work/game.log" || fail "$how: $(grep "the window cannot" "$work/game.log")"
  [ "$took" -le 1000 ] || fail "$how: the game took $took ms to end"
  step "$how: ended in $took ms, exit code 0"
}

# Plays up to POINT in MODE: title, aiming, charging, flight, away (full
# screen without the focus), f1-held (five seconds), f1-hammered (300
# presses as fast as they come).
play_to() {
  local mode=$1 point=$2
  start_game
  choose_mode "$mode"
  case $point in
    title) expect_shows "$title_ref" "title" 60000 ;;
    aiming | charging | flight)
      expect_shows "$title_ref" "title" 60000
      rest_pointer_at "$mode" $((aim_x / 2)) $((aim_y / 2))
      click
      expect_shows "$aim_ref" "aiming" 60000
      [ "$point" = aiming ] && return
      xdotool mousedown 1
      sleep 0.3
      [ "$point" = charging ] && return
      xdotool mouseup 1
      sleep 0.2
      ;;
    away)
      # Changes in quick succession that end away from the game: it may be
      # waiting for its lost device when the way out comes.
      local i
      for ((i = 0; i < 10; i++)); do
        focus_to "$main"
        focus_to "$decoy"
      done
      give_focus "$decoy" || fail "the decoy never had the focus"
      ;;
    f1-held)
      xdotool keydown F1
      sleep 5
      xdotool keyup F1
      ;;
    f1-hammered) xdotool key --delay 1 $(printf 'F1 %.0s' {1..300}) ;;
  esac
}

# MODE POINT WAY, alternating between the window managers by row.
ending_table=()
for ending_mode in 0 1 2; do
  for ending_point in title aiming charging flight; do
    for ending_way in escape close sigterm; do
      ending_table+=("$ending_mode $ending_point $ending_way")
    done
  done
done
ending_table+=("0 away sigterm" "0 away close" "2 f1-held escape" "0 f1-held escape" "2 f1-hammered escape")

scenario_endings() {
  start_screen 1280x720
  start_wm "$wm"
  local mode row=0 parity=0 point way
  [ "$wm" = openbox ] && parity=1
  for mode in 0 1 2; do render_mode_refs "$mode"; cp "$title_ref" "$work/title-ref-$mode.png"; cp "$aim_ref" "$work/aim-ref-$mode.png"; done
  start_decoy
  for entry in "${ending_table[@]}"; do
    read -r mode point way <<<"$entry"
    if [ $((row++ % 2)) -eq "$parity" ]; then
      title_ref="$work/title-ref-$mode.png"
      aim_ref="$work/aim-ref-$mode.png"
      step "--- mode $mode, $point, $way"
      play_to "$mode" "$point"
      end_game "$way"
      # The button held for the charge is still down for the server.
      [ "$point" != charging ] || xdotool mouseup 1
    fi
  done
}

# Full screen on a display of SIZE: the title through the letterbox, the
# pointer resting at the title position before the window comes.
scenario_screen() {
  start_screen "$1"
  start_wm small
  render_mode_refs 0
  start_game
  choose_mode 0
  expect_shows "$title_ref" "title on $1" 60000
  rest_pointer_at 0 $((aim_x / 2)) $((aim_y / 2))
  click
  expect_shows "$aim_ref" "aiming on $1" 60000
  end_game escape
}

# --- Alt+Enter and full screen without a window manager ---------------------

# The title's picture with the pointer resting at the title position, in a
# window ($window_title_ref) and in full screen ($full_title_ref, 5-6-5).
render_title_refs() {
  render_mode_refs 0
  full_title_ref=$title_ref
  render_mode_refs 2
  window_title_ref=$title_ref
}

# One step a row: the key (xdotool's name) and the mode it leads to.
toggle_steps=("alt+Return 0" "alt+Return 2" "F2 1" "alt+KP_Enter 0" "alt+Return 1")
kiosk_steps=("alt+Return 2" "alt+Return 0" "F1 1" "alt+Return 0" "alt+Return 1")

# Plays STEPS... from the title in MODE, the pointer resting at the title
# position of the mode to come before each key; then checks the recording:
# one F1 or F2 press for each step, no Return, and its replay's last frame
# the window's picture.
play_toggle_steps() {
  local mode=$1 entry key next ref
  shift
  for entry in "$@"; do
    read -r key next <<<"$entry"
    rest_pointer_at "$next" $((title_x / 2)) $((title_y / 2))
    xdotool key "$key"
    expect_placed "$next" "$key from mode $mode"
    ref=$([ "$next" = 0 ] && echo "$full_title_ref" || echo "$window_title_ref")
    expect_shows "$ref" "$key-from-$mode-to-$next"
    mode=$next
  done
  "$probe" grab "$main" "$work/last-shot.png" || fail "cannot grab the window"
  xdotool key Escape
  expect_exit 0
  local presses returns
  presses=$(grep -c '^[0-9]* keydown F[12]$' "$recording" || true)
  returns=$(grep -c 'Return' "$recording" || true)
  [ "$presses" -eq $# ] || fail "the recording has $presses F1/F2 presses, not $#: $(grep keydown "$recording")"
  [ "$returns" -eq 0 ] || fail "the recording has Return in it"
  expect_replay_ends_on "$work/last-shot.png" "$recording"
  step "recorded $# F1/F2 presses and no Return; the replay ends on the window's picture"
}

scenario_kiosk() {
  start_screen 1280x720
  render_title_refs
  recording="$work/kiosk.replay"
  start_game --record "$recording"
  choose_mode 0
  expect_shows "$full_title_ref" "full screen from the dialog" 60000
  play_toggle_steps 0 "${kiosk_steps[@]}"
}

scenario_alt_enter() {
  start_screen 1280x720
  start_wm "$wm"
  render_title_refs
  recording="$work/alt-enter.replay"
  start_game --record "$recording"
  choose_mode 2
  expect_shows "$window_title_ref" "the 640x480 window" 60000
  play_toggle_steps 2 "${toggle_steps[@]}"
}

# The client area of a window of WIDTH x HEIGHT game pixels centred on the
# 2x desktop (the game's 1920 x 1080) is twice as large at twice the place.
zoomed_at() {
  local w=${1% x *} h=${1#* x }
  geometry "$main"
  [ "$width x $height" = "$((w * 2)) x $((h * 2))" ] || return 1
  [ "$x $y" = "$((((1920 - w - 6) / 2 + 3) * 2)) $((((1080 - h - 25) / 2 + 22) * 2))" ]
}

# The game started as env's COMMAND... shows its dialog at SIZE; WHAT names
# the setting. The dialog's close box ends it.
dialog_at() {
  local what=$1 size=$2
  shift 2
  spawn_game SDL_AUDIODRIVER=dummy "$@" >"$work/game.log" 2>&1
  dialog=$(wait_window "画面モードを選んで下さい")
  poll 10 has_size "$dialog" "$size" || fail "with $what the dialog is ${width}x${height}, not $size"
  "$probe" close "$dialog" || fail "cannot close the dialog"
  expect_exit 0
  step "with $what the dialog is $size"
}

scenario_zoom() {
  start_screen 3840x2160
  echo "Xft.dpi: 192" | xrdb -nocpp -merge
  render_title
  start_game
  local dialog_width=$width dialog_height=$height
  # START's middle, 44/90 and 72/115 of the dialog, as in the window scenario.
  xdotool mousemove --window "$dialog" $((width * 44 / 90)) $((height * 72 / 115))
  click
  main=$(wait_window " - ゾルベナ - ")
  poll 10 zoomed_at "640 x 480" || fail "the 640x480 mode is ${width}x${height} at ($x, $y)"
  poll 10 give_focus "$main" || fail "the main window never had the focus"
  step "the 640x480 mode is a 1280x960 window at ($x, $y)"
  # The pointer at twice the client pixel that reads as the title position.
  xdotool mousemove --window "$main" $((title_x * 2)) $((title_y * 2))
  expect_shows "$title_ref" "the title at 2x, the cursor at the game's pixel" 60000
  xdotool key F2
  poll 10 zoomed_at "320 x 240" || fail "the 320x240 mode is ${width}x${height} at ($x, $y)"
  xdotool mousemove --window "$main" "$title_x" "$title_y"
  expect_shows "$title_ref" "the 320x240 mode a 640x480 window, the cursor at the game's pixel"
  xdotool key Escape
  expect_exit 0
  # The dialog at 1x and at 3x: half and one and a half times its size at 2x.
  dialog_at "GDK_SCALE=1" "$((dialog_width / 2)) x $((dialog_height / 2))" GDK_SCALE=1 "$game"
  dialog_at "--zoom 3" "$((dialog_width * 3 / 2)) x $((dialog_height * 3 / 2))" "$game" --zoom 3
}

# The heads-up line of a trace's last frame: "最大飛距離 44m 残りレンガ 7個".
last_heads_up() { grep '^text 8 8 ffffffff 1 ' "$1" | tail -n1 | sed 's/^text 8 8 ffffffff 1 "\(.*\)"$/\1/'; }

# The recorded game, one step a row: a mode key and the size the window
# takes ("full": the screen's), a throw held that many seconds, another
# window taking the focus for a second (from full screen the device is lost
# and reset), X held across frames (the round reads it from the keyboard
# state), the picture holding still.
record_table=("key F1 full" "throw 0.3" "focus" "key F2 640x480" "throw 0.7" "still" "hold X" "throw 0.5" "focus")

# Starts the game recording into RECORDING, takes START in the dialog and
# clicks the title's prompt: the round has begun.
start_recorded_round() {
  start_game --record "$1"
  seed_from=$(date +%s)
  xdotool key Return
  take_main_window
  xdotool mousemove --window "$main" $title_x $title_y
  # The prompt comes at frame 102; the round 52 frames after the click.
  sleep 2.5
  click
  sleep 1.5
}

# A key held long enough for a frame to see it, and let go as long.
hold_key() {
  xdotool keydown "$1"
  sleep 0.15
  xdotool keyup "$1"
  sleep 0.5
}

# Renders RECORDING; fails unless its last frame is the window's picture SHOT.
expect_replay_ends_on() {
  local shot=$1 recording=$2 frames
  frames=$(recorded_frames "$recording")
  render "$recording" "$work/replayed"
  "$probe" match "$shot" "$(frame_png "$work/replayed" $((frames - 1)))" >/dev/null ||
    fail "the window's picture $shot is not the replay's last frame"
}

# A game played for real, recorded, and its recording replayed and played.
# Real timing decides every frame here; the recording has to catch it.
scenario_record() {
  start_screen 1280x720
  start_wm small
  start_decoy
  local recording="$work/recorded.replay"
  start_recorded_round "$recording"
  local entry action value size frozen_shots=()
  for entry in "${record_table[@]}"; do
    read -r action value size <<<"$entry"
    case $action in
      key)
        [ "$size" = full ] && size=$(full_screen_size) || size=${size/x/ x }
        mode_key "$value" "$size"
        ;;
      throw)
        xdotool mousemove --window "$main" $aim_x $aim_y
        throw_brick "$value"
        sleep 0.3
        ;;
      # A window's picture held still without the focus must be one of the
      # replay's frames too.
      focus)
        give_focus "$decoy" || fail "the decoy never had the focus"
        sleep 1
        if has_size "$main" "640 x 480"; then
          "$probe" grab "$main" "$work/frozen-${#frozen_shots[@]}.png" || fail "cannot grab the window"
          frozen_shots+=("$work/frozen-${#frozen_shots[@]}.png")
        fi
        give_focus "$main" || fail "the game never had the focus back"
        "$probe" wait-still "$main" 1500 120000 "$work/still.png" || fail "the picture never held still"
        ;;
      still) "$probe" wait-still "$main" 1500 120000 "$work/still.png" || fail "the picture never held still" ;;
      hold) hold_key "$value" ;;
    esac
  done
  "$probe" grab "$main" "$work/rest-shot.png" || fail "cannot grab the window"
  xdotool key Escape
  expect_exit 0
  local frames
  frames=$(sed -n 's/^frames *\([0-9]*\) *$/\1/p' "$recording")
  local kinds
  kinds=$(awk '/^[0-9]/ { n[$2 ($2 ~ /^key/ ? " " $3 : "")]++ } END { for (w in n) printf "%s: %d, ", w, n[w] }' "$recording")
  step "recorded $frames frames; $kinds"
  local wanted
  for wanted in "deactivate" "activate" "keydown F1" "keydown F2" "keydown X" "keydown Escape"; do
    grep -q "^[0-9]* $wanted\$" "$recording" || fail "the recording has no $wanted"
  done
  [ "$(grep -c '^[0-9]* ldown$' "$recording")" -eq 4 ] || fail "the recording has not the four clicks"
  render "$recording" "$work/replayed"
  local last
  last=$(frame_png "$work/replayed" $((frames - 1)))
  "$probe" match "$work/rest-shot.png" "$last" >/dev/null ||
    fail "the window's resting picture is not the replay's last frame $last"
  # The window stopped on the frame before a deactivation of the recording.
  local shot deactivated last_before frame
  deactivated=$(sed -n 's/^\([0-9]*\) deactivate$/\1/p' "$recording")
  for shot in "${frozen_shots[@]}"; do
    "$probe" match "$shot" "$work/replayed"/frame-*.png >"$shot.frame" ||
      fail "the picture frozen without the focus, $shot, is no frame of the replay"
    last_before=""
    for frame in $deactivated; do
      grep -q "$(basename "$(frame_png "$work/replayed" $((frame - 1)))")" "$shot.frame" && last_before=$((frame - 1))
    done
    [ -n "$last_before" ] || fail "the picture frozen without the focus is not the frame before a deactivation"
    step "the picture frozen without the focus is frame $last_before of the replay, the last before its deactivation"
  done
  [ ${#frozen_shots[@]} -gt 0 ] || fail "no picture was taken without the focus"
  local heads_up
  heads_up=$(last_heads_up "$work/replayed.trace")
  [[ "$heads_up" =~ ^最大飛距離\ [1-9][0-9]*m\ 残りレンガ\ 9個$ ]] || fail "the replay's heads-up line is \"$heads_up\""
  step "the replay's last frame is the window's resting picture, heads-up \"$heads_up\""
  # The recording in a window of its own, the dialog answered as it was: it
  # shows the resting picture and ends by itself.
  launch_game --play "$recording"
  main=$(wait_window " - ゾルベナ - ")
  "$probe" wait-match "$main" 120000 "$work/played.png" "$last" >/dev/null ||
    fail "--play never showed the resting picture"
  expect_exit 0
  step "--play showed the resting picture and ended with the recording"
}

# The title of a game started from anywhere, its window classed as CLASS.
scenario_title() {
  start_screen 1280x720
  render_title
  start_game
  seed_from=$(date +%s)
  xdotool key Return
  take_main_window
  check_title
  local class
  class=$(xprop -id "$main" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "\(.*\)", "\(.*\)"$/\2/p')
  [ "$class" = "$window_class" ] || fail "the main window's class is \"$class\", not \"$window_class\""
  step "window class $class"
  xdotool key Escape
  expect_exit 0
}

# The frames the header of RECORDING counts, as it stands.
recorded_frames() { sed -n 's/^frames *\([0-9]*\) *$/\1/p' "$1"; }

recorded_at_least() { [ "$(recorded_frames "$1")" -ge "$2" ] 2>/dev/null; }

scenario_record_ends() {
  start_screen 1280x720
  local recording="$work/game.replay" earlier=$'seed 5\nmode 1\nframes 3\n'
  printf '%s' "$earlier" >"$recording"
  start_game --record "$recording"
  xdotool key Escape
  expect_exit 0
  [ "$(cat "$recording")" = "${earlier%$'\n'}" ] || fail "Esc in the dialog changed the earlier recording"
  ! compgen -G "$work/.game.replay.*" >/dev/null || fail "a temporary file was left: $(ls -A "$work")"
  step "Esc in the dialog left the earlier recording as it was"

  start_game --record "$recording"
  seed_from=$(date +%s)
  xdotool key Return
  take_main_window
  # The game's own word that it runs: the header brought up to date with a
  # second of frames.
  poll 30 recorded_at_least "$recording" 60 || fail "the recording never counted 60 frames"
  stop "$xvfb_pid"
  xvfb_pid=""
  expect_exit 1
  grep -q "^zorbena: the connection to the X display :[0-9]* was lost$" "$work/game.log" ||
    fail "no word of the lost display: $(cat "$work/game.log")"
  local last
  last=$(sed -n 's/^zorbena: the game was cut short; the recording ends after frame \([0-9]*\)$/\1/p' "$work/game.log")
  [ -n "$last" ] || fail "no word of where the recording ends: $(cat "$work/game.log")"
  [ "$(recorded_frames "$recording")" = $((last + 1)) ] ||
    fail "the header counts $(recorded_frames "$recording") frames, the game said it ran $((last + 1))"
  [ "$(tail -c 1 "$recording" | od -An -c | tr -d ' ')" = '\n' ] || fail "the recording ends inside a line"
  "$replay" "$recording" >"$work/replayed.trace" || fail "zorbena-replay refuses the recording"
  step "the display lost after frame $last: the recording finished with $((last + 1)) frames, and it replays"
}

# One command a line to the virtual pad (virtual_pad.cpp).
pad() { echo "$*" >"$pad_commands"; }

# A pad's button held long enough for a frame to see it, and let go as long.
pad_press() {
  pad button "$1" 1
  sleep "${2:-0.15}"
  pad button "$1" 0
  sleep 0.15
}

scenario_pad() {
  start_screen 1280x720
  start_wm small
  local recording="$work/pad.replay" shim
  shim="$(dirname "$probe")/libe2e_virtual_pad.so"
  [ -f "$shim" ] || fail "no virtual pad at $shim"
  pad_commands="$work/pad.fifo"
  mkfifo "$pad_commands"
  if [ -z "$maps_pid" ]; then
    "$probe" watch-maps >"$work/maps" 2>&1 &
    maps_pid=$!
    poll 10 grep -q ready "$work/maps" || fail "cannot watch the windows being mapped"
  fi
  # Under the sanitizers their runtime would refuse a library preloaded
  # before it; the leak check stays off for the game, as spawn_game has it.
  spawn_game SDL_AUDIODRIVER=dummy ZORBENA_E2E_PAD="$pad_commands" LD_PRELOAD="$shim" \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0:verify_asan_link_order=0" "$game" --record "$recording" \
    >"$work/game.log" 2>&1
  dialog=$(wait_window "画面モードを選んで下さい")
  # SDL hands a pad's input only to a program with the keyboard focus.
  poll 10 give_focus "$dialog" || fail "the dialog never had the focus"
  pad plug
  sleep 0.5
  # SDL's button numbers: 0 A, 2 X, 11 to 14 the d-pad; axes 0 and 1 the
  # left stick, 5 the right trigger. Down twice (to the radio buttons,
  # the window's checked), up twice (back to START), A.
  local press
  for press in 12 12 11 11; do pad_press "$press" 0.1; done
  seed_from=$(date +%s)
  pad_press 0
  take_main_window
  # The title's prompt comes at frame 102.
  sleep 2.5
  pad_press 0
  sleep 1.5
  # Aim up and right, then a throw held half a second.
  pad axis 0 20000
  pad axis 1 -16000
  sleep 0.6
  pad axis 0 0
  pad axis 1 0
  pad_press 0 0.5
  "$probe" wait-still "$main" 1500 120000 "$work/still.png" || fail "the picture never held still"
  # A charge by the trigger, ended by the pad pulled out.
  pad axis 5 32767
  sleep 0.4
  pad pull
  "$probe" wait-still "$main" 1500 120000 "$work/still.png" || fail "the picture never held still"
  pad plug
  sleep 0.5
  pad_press 2
  sleep 0.5
  pad axis 0 -32767
  sleep 0.3
  pad axis 0 0
  pad_press 0 0.3
  "$probe" wait-still "$main" 1500 120000 "$work/still.png" || fail "the picture never held still"
  "$probe" grab "$main" "$work/rest-shot.png" || fail "cannot grab the window"
  xdotool key Escape
  expect_exit 0
  local frames downs ups
  frames=$(recorded_frames "$recording")
  downs=$(grep -c '^[0-9]* ldown$' "$recording" || true)
  ups=$(grep -c '^[0-9]* lup$' "$recording" || true)
  [ "$downs $ups" = "4 4" ] || fail "the recording has $downs presses and $ups releases, not 4 and 4"
  grep -q '^[0-9]* keydown X$' "$recording" || fail "the recording has no X"
  [ "$(grep -c '^[0-9]* move ' "$recording")" -gt 10 ] || fail "the stick moved no cursor in the recording"
  step "recorded $frames frames: $downs presses and releases (one by pulling the pad), X, the stick's cursor"
  expect_replay_ends_on "$work/rest-shot.png" "$recording"
  step "the replay's last frame is the window's resting picture"
}

# A session bus of the run's own with IBus's stand-in on it, found as a
# desktop's programs find IBus: the session's address in the environment,
# the input method's in the file named by the machine's id and the display.
start_input_method() {
  local python machine_id
  for python in python3 /usr/bin/python3 ""; do
    [ -n "$python" ] || fail "no Python with jeepney (scripts/setup.sh installs python3-jeepney)"
    "$python" -c 'import jeepney' 2>/dev/null && break
  done
  machine_id=$(cat /var/lib/dbus/machine-id 2>/dev/null || cat /etc/machine-id 2>/dev/null || true)
  if [ -z "$machine_id" ]; then
    # Programs find IBus by the machine's id; without one no input method is
    # found and no key is at stake.
    step "skipped: no machine id (/etc/machine-id) to find an input method by"
    exit 77
  fi
  need_tools dbus-daemon
  dbus-daemon --session --fork --print-address=3 --print-pid=4 3>"$work/bus.address" 4>"$work/bus.pid"
  bus_pid=$(cat "$work/bus.pid")
  DBUS_SESSION_BUS_ADDRESS=$(cat "$work/bus.address")
  "$python" "$(dirname "$(realpath "$0")")/input_method.py" "$DBUS_SESSION_BUS_ADDRESS" "$work/input_method.log" \
    >"$work/input_method.out" 2>&1 &
  input_method_pid=$!
  poll 10 grep -qs ready "$work/input_method.out" || fail "the input method did not start: $(cat "$work/input_method.out")"
  export XDG_CONFIG_HOME="$work/config"
  mkdir -p "$XDG_CONFIG_HOME/ibus/bus"
  echo "IBUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS" >"$XDG_CONFIG_HOME/ibus/bus/$machine_id-unix-${DISPLAY#:}"
  export DBUS_SESSION_BUS_ADDRESS XMODIFIERS=@im=ibus
  unset SDL_IM_MODULE
  step "an input method on the session bus $DBUS_SESSION_BUS_ADDRESS"
}

scenario_input_method() {
  start_screen 1280x720
  start_wm small
  start_input_method
  local recording="$work/typed.replay"
  start_recorded_round "$recording"
  local key
  for key in z space x; do hold_key "$key"; done
  "$probe" wait-still "$main" 1500 120000 "$work/still.png" || fail "the picture never held still"
  "$probe" grab "$main" "$work/rest-shot.png" || fail "cannot grab the window"
  xdotool key Escape
  expect_exit 0
  grep -q '^context ' "$work/input_method.log" ||
    fail "the game never asked the input method for a context, so the keys were never at stake"
  ! grep '^key ' "$work/input_method.log" ||
    fail "the game sent the input method its keys (above); the ones it kept never reached the game"
  local wanted
  for wanted in Z Space X; do
    grep -q "^[0-9]* keydown $wanted\$" "$recording" || fail "the recording has no $wanted: the key never reached the game"
  done
  step "Z, the space bar and X reached the game, none of its keys the input method"
  expect_replay_ends_on "$work/rest-shot.png" "$recording"
  step "the replay's last frame is the window's resting picture"
}

case $scenario in
  title) scenario_title ;;
  window) scenario_window ;;
  focus) scenario_focus ;;
  fullscreen) scenario_fullscreen ;;
  desktop) wm=$5 scenario_desktop "$6" ;;
  endings) wm=$5 scenario_endings ;;
  screen) scenario_screen "$5" ;;
  record) scenario_record ;;
  record_ends) scenario_record_ends ;;
  zoom) scenario_zoom ;;
  kiosk) scenario_kiosk ;;
  alt_enter) wm=$5 scenario_alt_enter ;;
  pad) scenario_pad ;;
  input_method) scenario_input_method ;;
  *) fail "unknown scenario" ;;
esac
step "passed"
