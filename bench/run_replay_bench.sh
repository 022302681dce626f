#!/usr/bin/env bash
# Times zorbena-replay as a whole process on a replay script (default
# bench/long_flight.replay), the trace going to /dev/null, and prints the
# median wall time of RUNS runs (after one warm-up), the frames per second it
# gives, the start-up time (a script of one frame) and the peak resident size;
# then, where the build has bench/software_peer (SDL2's own software renderer
# drawing the same trace), the peer's median and how many times faster the
# replay is.
#
#   bench/run_replay_bench.sh [BUILD_DIR [SCRIPT [RUNS]]]
#
# BUILD_DIR defaults to build-perf; run it from anywhere: it works in the
# project folder, where the game finds res/.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-perf}
script=${2:-bench/long_flight.replay}
runs=${3:-9}
replay=$build/zorbena-replay
[ -x "$replay" ] || { echo "no $replay: build the target zorbena-replay first" >&2; exit 1; }
frames=$(awk '$1 == "frames" { print $2; exit }' "$script")

# Median of RUNS wall times in nanoseconds of "$@".
median_ns() {
  "$@" >/dev/null
  local times=()
  for _ in $(seq "$runs"); do
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    times+=($((end - start)))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'
}

run_ns=$(median_ns "$replay" "$script")
echo "replay of $script: $frames frames, median $((run_ns / 1000000)) ms over $runs runs:" \
  "$(awk -v f="$frames" -v ns="$run_ns" 'BEGIN { printf "%.0f", f / (ns / 1e9) }') frames per second"

first_frame=$(mktemp)
trap 'rm -f "$first_frame"' EXIT
printf 'frames 1\n' >"$first_frame"
start_ns=$(median_ns "$replay" "$first_frame")
echo "start-up to the first presented frame: median $((start_ns / 1000)) us"

peak_kb=$(/usr/bin/time -f %M "$replay" "$script" 2>&1 >/dev/null | tail -n 1)
echo "peak resident size: $((peak_kb / 1024)) MiB"

peer=$build/bench/software_peer
if [ -x "$peer" ]; then
  trace=$(mktemp)
  trap 'rm -f "$first_frame" "$trace"' EXIT
  "$replay" "$script" >"$trace"
  peer_ns=$(median_ns "$peer" "$trace")
  echo "software peer drawing the same trace: median $((peer_ns / 1000000)) ms:" \
    "$(awk -v a="$peer_ns" -v b="$run_ns" 'BEGIN { printf "%.1f", a / b }') times the replay's time"
fi
