# shellcheck shell=bash
# What the end-to-end scripts (e2e.sh, wayland.sh, sound_server.sh) share,
# sourced by each once it has read its arguments. The script sets first:
#
#   e2e_label   the words each message begins with: "e2e", "sound test"
#   e2e_run     the run the messages name in parentheses: the scenario
#   e2e_kept    how the line on a failed run's kept work folder begins
#   e2e_folder  the work folder's name in /tmp, before its random part
#   stop_background  a function that stops the script's background
#               processes on exit, each with stop, $game_pid and $xvfb_pid
#               among them
#
# It provides start_work (the work folder $work and the trap that stops the
# background processes and removes the folder, or keeps it on a failure),
# step, fail, need_tools, stop, now_ms, poll, start_xvfb, the game's X11
# windows by name (window_name, find_named, wait_window), the focus
# (has_focus, focus_to, give_focus), spawn_game, click, render,
# frame_png, and the replays of the title and the round's first aim
# (render_title, render_title_at, render_aim) with the positions and frames they use. A script may define fail or focus_to again after sourcing it.
# shellcheck disable=SC2154,SC2034 # e2e_* and $replay are the sourcing script's; $xvfb_pid and the *_ref set here are its too

# Client positions (mode 2 window pixels) where the mouse rests.
readonly title_x=200 title_y=300 # the title: logical (100, 150)
readonly aim_x=500 aim_y=200     # the aim: logical (250, 100), up and to the right
# Frames of a replay whose title is clicked on the first frame of the prompt:
# fade 0..51, prompt from 102, fade away 103..153, the round from 154.
readonly prompt_frame=102
readonly round_frame=154

step() { echo "$e2e_label ($e2e_run): $*"; }

fail() {
  echo "$e2e_label FAILED ($e2e_run): $*" >&2
  exit 1
}

# Stops the background process PID, if any.
stop() {
  local pid=$1
  [ -n "$pid" ] || return 0
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

e2e_cleanup() {
  local status=$?
  stop_background
  # 77: a run skipped, with nothing to look at.
  if [ "$status" -eq 0 ] || [ "$status" -eq 77 ]; then
    rm -rf "$work"
  else
    echo "$e2e_kept kept in $work" >&2
  fi
}

start_work() {
  work=$(mktemp -d "/tmp/$e2e_folder.XXXXXX")
  game_pid=""
  xvfb_pid=""
  trap e2e_cleanup EXIT
}

need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh installs it)"
  done
}

now_ms() { date +%s%3N; }

# Polls COMMAND... every 50 ms until it succeeds or SECONDS pass.
poll() {
  local seconds=$1
  shift
  local deadline=$(($(now_ms) + seconds * 1000))
  until "$@"; do
    [ "$(now_ms)" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

# --- the X server -----------------------------------------------------------

# An X server of the run's own with a screen of SIZE (WxH), on $DISPLAY.
start_xvfb() {
  local size=$1
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  poll 30 grep -q '[0-9]' "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  DISPLAY=":$(head -n1 "$work/display")"
  export DISPLAY
  # On X11 the game zooms its windows by GDK_SCALE: the run's own display
  # decides the scale, not the desktop the tests were started from.
  unset GDK_SCALE
}

# --- the game's windows -----------------------------------------------------

window_name() { xprop -id "$1" _NET_WM_NAME 2>/dev/null | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p'; }

# The viewable window of the game whose _NET_WM_NAME is NAME, in $found.
find_named() {
  local name=$1 id
  found=""
  for id in $(xdotool search --pid "$game_pid" 2>/dev/null); do
    xwininfo -id "$id" 2>/dev/null | grep -q "Map State: IsViewable" || continue
    if [ "$(window_name "$id")" = "$name" ]; then
      found=$id
      return 0
    fi
  done
  return 1
}

wait_window() {
  poll 60 find_named "$1" || fail "no window named \"$1\" appeared"
  echo "$found"
}

has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }

# The focus set directly; e2e.sh asks a window manager with a focus policy
# to activate the window instead.
focus_to() { xdotool windowfocus "$@" 2>/dev/null || true; }

# The focus to WINDOW; false if it has not come within ten seconds.
give_focus() {
  local window=$1
  has_focus "$window" && return 0
  focus_to --sync "$window"
  poll 10 has_focus "$window"
}

# --- the game ---------------------------------------------------------------

# Starts env's COMMAND... (VAR=VALUE words, then the game and its arguments)
# in the background as $game_pid. Under the sanitizers the leak check stays
# off for the game alone: the X11, D-Bus and Mesa libraries that SDL loads
# keep memory to the end of the process (some from modules already
# unloaded, so no suppression can name them); the game's own code is
# leak-checked by the headless tests.
spawn_game() {
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" env "$@" &
  game_pid=$!
}

# A press long enough for a frame to see it: a press and release between two
# frames is no click (the release clears the flag before the frame runs).
click() {
  xdotool mousedown 1
  sleep 0.15
  xdotool mouseup 1
}

# --- replays ----------------------------------------------------------------

# Renders SCRIPT's frames into DIR, its trace into DIR.trace; ARGS... go to
# zorbena-replay.
render() {
  local script=$1 dir=$2
  shift 2
  mkdir -p "$dir"
  "$replay" "$@" --png "$dir" "$script" >"$dir.trace" || fail "zorbena-replay failed on $script"
}

frame_png() { printf '%s/frame-%06d.png' "$1" "$2"; }

# The title with the prompt as NAME, the cursor at mode 2 client pixel
# (X, Y); sets $title_ref. ARGS... go to zorbena-replay.
render_title_at() {
  local name=$1 x=$2 y=$3
  shift 3
  cat >"$work/$name.replay" <<EOF
mode 2
frames $((prompt_frame + 2))
0 move $x $y
EOF
  render "$work/$name.replay" "$work/$name" "$@"
  title_ref=$(frame_png "$work/$name" $((prompt_frame + 1)))
}

# The title with the prompt, the cursor at the title position.
render_title() { render_title_at title "$title_x" "$title_y"; }

# The round's first aim, the cursor at the aim position; sets $aim_ref.
render_aim() {
  cat >"$work/aim.replay" <<EOF
mode 2
frames $((round_frame + 4))
0 move $aim_x $aim_y
$prompt_frame ldown
$((prompt_frame + 1)) lup
EOF
  render "$work/aim.replay" "$work/aim"
  aim_ref=$(frame_png "$work/aim" $((round_frame + 3)))
}
