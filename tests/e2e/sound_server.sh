#!/usr/bin/env bash
# The real zorbena's sound through a real sound server, and the game without
# any: each run has its own Xvfb and its own runtime folder, so no system or
# user sound daemon is seen or touched.
#
#   sound_server.sh ZORBENA ZORBENA_REPLAY E2E_PROBE PYTHON SCENARIO
#
# SCENARIO is one of
#   server     a PulseAudio server of the test's own with a null sink; the game
#              on SDL's pulseaudio driver; the sink's monitor recorded while the
#              title is clicked and a brick is thrown and bounces;
#              sound_check.py finds where every sound starts and compares that
#              with the frames of the replay of the same inputs, and that no
#              sound has a gap; the server's log tells of underruns
#   server_restart
#              the server of "server" killed while the game shows its title
#              and started again: the game says once that its sound device
#              is lost, then, at the title click's sound, that it is back,
#              and the sink's monitor hears the click and the throw's sounds
#   no_server  no PulseAudio, no PipeWire, no ALSA device that works, in the
#              set-ups of $silent_setups: the game reaches the title and the
#              round, answers clicks, ends with exit code 0 on Esc and writes
#              on standard error one line saying it plays without sound,
#              and nothing else but PipeWire's library's own lines when
#              that driver is asked for by name
# Run from the source root (the game reads res/ from there).
set -euo pipefail

game=$(realpath "$1")
replay=$(realpath "$2")
probe=$(realpath "$3")
python=$4
scenario=$5
here=$(dirname "$(realpath "$0")")

# For lib.sh: how messages begin, the work folder, and the background
# processes stopped on exit, in this order.
e2e_label="sound test"
e2e_run=$scenario
e2e_kept="sound test: recordings and logs"
e2e_folder=zorbena-sound
server_pid="" recorder_pid=""
stop_background() { stop "$game_pid"; stop "$recorder_pid"; stop "$server_pid"; stop "$xvfb_pid"; }
# shellcheck source=tests/e2e/lib.sh
source "$here/lib.sh"
start_work
need_tools Xvfb xdotool xprop xwininfo pulseaudio pactl parec

now_ns() { date +%s%N; }

# --- a sound world of our own -------------------------------------------------

# Every client of this test (the game, pactl, parec) finds its server, cookie
# and configuration here and nowhere else: no autospawn, no user or system
# daemon, no PipeWire socket.
runtime="$work/runtime"
mkdir -m 700 "$runtime" "$work/home"
export XDG_RUNTIME_DIR="$runtime"
export PIPEWIRE_RUNTIME_DIR="$runtime"
export PULSE_SERVER="unix:$runtime/pulse/native"
export PULSE_COOKIE="$work/pulse-cookie"
export PULSE_CLIENTCONFIG="$work/client.conf"
echo "autospawn = no" >"$PULSE_CLIENTCONFIG"
readonly sink=zorbena_test
readonly rate=44100

# PulseAudio with nothing but a null sink in the game's own format (no
# resampling between the game and the recording) and the socket above. The
# debug log names every underrun of a stream. Where the test may, the
# server's sink thread runs real-time and its others at a raised priority,
# as a desktop's sound server does, so that a busy machine does not make the
# sink itself late (the sink's lateness would show as the game's underruns).
start_server() {
  local priority=(--realtime=no --high-priority=no)
  [ "$(id -u)" -ne 0 ] || priority=(--realtime=yes --high-priority=yes)
  # A restarted server finds the folder of the one before.
  [ -d "$runtime/pulse" ] || mkdir -m 700 "$runtime/pulse"
  cat >"$work/server.pa" <<EOF
load-module module-native-protocol-unix socket=$runtime/pulse/native auth-anonymous=1
load-module module-null-sink sink_name=$sink rate=$rate channels=2 format=s16le
set-default-sink $sink
EOF
  HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
    pulseaudio -n -F "$work/server.pa" --daemonize=no --system=no --use-pid-file=no --exit-idle-time=-1 \
    "${priority[@]}" --log-target="file:$work/pulse.log" --log-level=debug --log-time=true \
    >"$work/pulse.out" 2>&1 &
  server_pid=$!
  poll 30 pactl info >/dev/null 2>&1 || fail "PulseAudio did not start: $(cat "$work/pulse.out")"
  pactl list short sinks | grep -q "$sink" || fail "no null sink: $(pactl list short sinks)"
  # The log counts seconds from the server's start: a client of known wall
  # time ties the two clocks together.
  local before after
  before=$(now_ns)
  pactl info >/dev/null
  after=$(now_ns)
  local logged_ms
  logged_ms=$(awk -F'[(|]' '/Client authenticated/ { at = $2 } END { printf "%d", at * 1000 }' "$work/pulse.log")
  log_origin_ms=$(((before + after) / 2000000 - logged_ms))
  step "PulseAudio $(pactl info | sed -n 's/^Server Version: //p') on $PULSE_SERVER, null sink $sink"
}

start_recorder() {
  "$python" "$here/sound_check.py" record "$work/monitor.raw" "$work/monitor.times" \
    parec --device="$sink.monitor" --format=s16le --rate=$rate --channels=2 --raw --latency-msec=5 \
    2>"$work/recorder.log" &
  recorder_pid=$!
  poll 30 test -s "$work/monitor.raw" || fail "the monitor records nothing: $(cat "$work/recorder.log")"
  step "recording $sink.monitor"
}

# The server's stream of the game, once it is there.
game_stream() { pactl list sink-inputs | grep -q "application.process.id = \"$game_pid\""; }

# The underruns of the game's stream the server logged between two wall
# clock times (ns).
underruns_between() {
  local from_ms=$(($1 / 1000000 - log_origin_ms)) to_ms=$(($2 / 1000000 - log_origin_ms))
  awk -F'[(|]' -v from="$from_ms" -v to="$to_ms" \
    '/underrun of / && $2 * 1000 >= from && $2 * 1000 <= to' "$work/pulse.log"
}

# --- the game ------------------------------------------------------------------

# Starts the game with the environment VAR=VALUE... and takes it through the
# dialog (Return: START, the 640 x 480 window) to its main window. Sets
# $main, and $seed_from..$seed_to around the calendar second the main window
# was made in (it seeds the random generator).
start_game() {
  spawn_game "$@" "$game" >"$work/game.out" 2>"$work/game.err"
  local dialog
  dialog=$(wait_window "画面モードを選んで下さい")
  give_focus "$dialog" || fail "the dialog never had the focus"
  seed_from=$(date +%s)
  xdotool key Return
  main=$(wait_window " - ゾルベナ - ")
  seed_to=$(date +%s)
  give_focus "$main" || fail "the main window never had the focus"
  step "main window $main, seed in $seed_from..$seed_to"
}

expect_exit() {
  poll 30 eval '! kill -0 "$game_pid" 2>/dev/null' || fail "the game did not end"
  local status=0
  wait "$game_pid" || status=$?
  game_pid=""
  [ "$status" -eq 0 ] || fail "exit code $status; standard error: $(cat "$work/game.err")"
  step "exit code 0"
}

# --- pictures ----------------------------------------------------------------

# Waits until the window shows REF; the picture it took is in SHOT.
wait_picture() {
  local ref=$1 shot=$2 what=$3
  "$probe" wait-match "$main" 60000 "$shot" "$ref" >/dev/null || fail "$what never showed"
  step "$what equals its replay"
}

# Presses the left button for SECONDS; sets ${press[@]} and ${release[@]} to
# the wall clock (ns) before and after each xdotool call.
press_for() {
  local seconds=$1
  press=("$(now_ns)")
  xdotool mousedown 1
  press+=("$(now_ns)")
  sleep "$seconds"
  release=("$(now_ns)")
  xdotool mouseup 1
  release+=("$(now_ns)")
}

# Waits for the title's prompt, the mouse at the title position.
wait_title() {
  xdotool mousemove --window "$main" $title_x $title_y
  wait_picture "$title_ref" "$work/title-shot.png" "the title with its prompt"
}

# Clicks the title (long enough for a frame to see the press), waits for the
# round's aim and throws a brick: the picture moves. Sets ${click_press[@]},
# ${release[@]} and $hold, the frames the button was held.
click_and_throw() {
  press_for 0.15
  click_press=("${press[@]}")
  xdotool mousemove --window "$main" $aim_x $aim_y
  wait_picture "$aim_ref" "$work/aim-shot.png" "the round's aim"
  press_for 0.5
  local held_ms=$(((release[0] + release[1] - press[0] - press[1]) / 2000000))
  hold=$(((held_ms * 60 + 500) / 1000))
  [ "$hold" -ge 1 ] || hold=1
  "$probe" wait-change "$main" 10000 "$work/aim-shot.png" || fail "the throw changed nothing"
  step "a brick thrown: held about $held_ms ms, $hold frames"
}

# --- scenarios ---------------------------------------------------------------

sink_latency_us() { pactl list sinks | sed -n 's/.*Latency: [0-9]* usec, configured \([0-9]*\) usec/\1/p' | head -n1; }

scenario_server() {
  start_server
  start_xvfb 1280x720
  render_title
  render_aim
  start_recorder
  start_game SDL_AUDIODRIVER=pulseaudio
  poll 20 game_stream || fail "the game has no stream on the server: $(pactl list sink-inputs)"
  local latency
  latency=$(sink_latency_us)
  step "the game plays into $sink: $(grep -o 'Final latency.*' "$work/pulse.log" | tail -n1); the sink $latency us"
  wait_title
  click_and_throw
  # Fragments bounce on outside the picture: the replays of the throws the
  # game may have made tell when the last sound has ended. They run at the
  # least priority, so as not to take the processor from the game's sound.
  local throw=(--res res --rate $rate --replay "$replay" --aim $aim_x $aim_y --work "$work")
  local quiet_ms
  quiet_ms=$(nice -n 19 "$python" "$here/sound_check.py" expect "${throw[@]}" --seeds "$seed_from" "$seed_to" --hold "$hold") ||
    fail "the replays of the throw failed"
  local wait_ms=$(((release[1] - $(now_ns)) / 1000000 + quiet_ms + 500))
  [ "$wait_ms" -ge 0 ] || wait_ms=0
  step "the last sound of the throw ends $quiet_ms ms after the release; waiting $wait_ms ms more"
  sleep "$((wait_ms / 1000)).$(printf '%03d' $((wait_ms % 1000)))"
  xdotool key Escape
  expect_exit
  # What the server still holds of the stream's end reaches the recording.
  sleep 0.3
  stop "$recorder_pid"
  recorder_pid=""
  [ ! -s "$work/game.err" ] || fail "standard error: $(cat "$work/game.err")"
  local analysis=(analyse "${throw[@]}" --recording "$work/monitor.raw" --times "$work/monitor.times"
    --click-ns "${click_press[@]}" --release-ns "${release[@]}" --sink-latency-us "$latency")
  echo "${analysis[*]}" >"$work/analysis.args"
  local heard=0
  "$python" "$here/sound_check.py" "${analysis[@]}" || heard=$?
  # The recording judges dropouts. The server also logs every underrun of
  # the stream, including the short ones it repairs before they are heard
  # (it rewinds the sink over what it had rendered ahead and renders again
  # with the late samples): a bare SDL_mixer client shows those too on a
  # busy machine. They are reported; one that was heard is a gap in the recording, which fails the analysis.
  local underruns
  underruns=$(underruns_between "${click_press[0]}" "$((release[1] + quiet_ms * 1000000))" | wc -l)
  [ "$heard" -eq 0 ] ||
    fail "the recorded sound is not the replay's; the server logged $underruns underruns while the sounds played"
  step "the server logged $underruns underruns of the game's stream while its sounds played, none heard"
}

readonly lost_line='^zorbena: the sound device is lost \(pulseaudio\); the sound comes back when it opens again$'
readonly back_line='^zorbena: the sound device is back$'

scenario_server_restart() {
  start_server
  start_xvfb 1280x720
  render_title
  render_aim
  start_game SDL_AUDIODRIVER=pulseaudio
  poll 20 game_stream || fail "the game has no stream on the server: $(pactl list sink-inputs)"
  wait_title
  kill -KILL "$server_pid"
  wait "$server_pid" 2>/dev/null || true
  server_pid=""
  poll 30 grep -Eq "$lost_line" "$work/game.err" ||
    fail "the game did not say that its sound device is lost: $(cat "$work/game.err")"
  step "the server killed; the game says: $(cat "$work/game.err")"
  start_server
  start_recorder
  click_and_throw
  poll 30 grep -Eq "$back_line" "$work/game.err" || fail "the sound did not come back: $(cat "$work/game.err")"
  poll 30 game_stream || fail "the game has no stream on the new server: $(pactl list sink-inputs)"
  poll 30 "$python" "$here/sound_check.py" heard "$work/monitor.raw" ||
    fail "the monitor heard nothing of the game after the server's restart"
  step "the game plays into the new server, and its sounds are heard"
  xdotool key Escape
  expect_exit
  if [ "$(grep -Ec "$lost_line" "$work/game.err")" -ne 1 ] || [ "$(grep -Ec "$back_line" "$work/game.err")" -ne 1 ] ||
    [ "$(wc -l <"$work/game.err")" -ne 2 ]; then
    fail "standard error: $(cat "$work/game.err")"
  fi
}

# Set-ups with no sound anywhere: NAME and the environment of the game.
# - auto: SDL tries its drivers in turn: PulseAudio (no server), then ALSA
#   on the machine's own configuration (its default device is PulseAudio's
#   when a server runs, else the first card);
# - auto-no-card: the same with an ALSA configuration whose device is a card
#   that does not exist, whatever the machine has;
# - pulseaudio, pipewire: the driver asked for by name, its server missing.
silent_setups=(
  "auto"
  "auto-no-card ALSA_CONFIG_PATH=$work/no-card.conf"
  "pulseaudio SDL_AUDIODRIVER=pulseaudio"
  "pipewire SDL_AUDIODRIVER=pipewire"
)
# The game says once that it plays without sound, and nothing else is
# written, but by PipeWire's client library (asked for by name) about its
# missing configuration: ALSA's library, which finds no card, is kept quiet.
readonly library_lines='^\[[WE]\]\[[0-9. ]*\] pw\.'
readonly no_sound_line='^zorbena: playing without sound: .'

scenario_no_server() {
  cat >"$work/no-card.conf" <<EOF
pcm.!default { type hw card 31 }
ctl.!default { type hw card 31 }
EOF
  start_xvfb 1280x720
  render_title
  render_aim
  local setup name environment unexpected
  for setup in "${silent_setups[@]}"; do
    read -r name environment <<<"$setup"
    step "-- $name"
    # shellcheck disable=SC2086 # the environment is words of VAR=VALUE
    start_game $environment
    wait_title
    click_and_throw
    xdotool key Escape
    expect_exit
    unexpected=$(grep -Ev "$library_lines|$no_sound_line" "$work/game.err" || true)
    [ -z "$unexpected" ] || fail "$name: standard error: $unexpected"
    [ "$(grep -Ec "$no_sound_line" "$work/game.err")" -eq 1 ] ||
      fail "$name: the game did not say once that it plays without sound: $(cat "$work/game.err")"
    step "$name: silent play; $(grep "$no_sound_line" "$work/game.err"), and $(grep -Ec "$library_lines" "$work/game.err" || true) lines from PipeWire's library"
  done
}

case $scenario in
  server) scenario_server ;;
  server_restart) scenario_server_restart ;;
  no_server) scenario_no_server ;;
  *) fail "unknown scenario" ;;
esac
step "passed"
