#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for the given number of seconds
# (default 60), seeded with the test corpus and the game's own sounds. New
# inputs go to fuzz-build/corpus, crashes to fuzz-build/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
out=fuzz-build
mkdir -p "$out/corpus"

sources=(
  fuzz/wav_fuzzer.cpp audio/sound.cpp
  platform/mmio.cpp platform/dsound.cpp platform/fault.cpp platform/recorder.cpp platform/sjis.cpp
  platform/headless/audio.cpp platform/headless/headless.cpp
)
clang++ -std=c++20 -g -O1 -Wall -Wextra -ffp-contract=off -I. \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer \
  "${sources[@]}" -o "$out/wav_fuzzer"

# Inputs are kept small so that the runs go to the chunk structure rather
# than to copying samples.
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 "$out/wav_fuzzer" \
  -max_total_time="$seconds" -max_len=8192 -artifact_prefix="$out/" \
  "$out/corpus" tests/audio/corpus res
