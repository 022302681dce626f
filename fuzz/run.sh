#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) in fuzz-build/ and runs each for the given number of seconds
# (default 60): the WAV loader seeded with the test corpus and the game's own
# sounds, the BMP loader with its seed corpus and the game's atlas, the
# replay script reader with a recording of a game and a script of every
# event, the page's text data (res/text.bin) with the font engine over it,
# seeded with small bakes. New inputs go to fuzz-build/corpus,
# fuzz-build/bmp_corpus, fuzz-build/script_corpus and fuzz-build/text_corpus,
# crashes to fuzz-build/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
out=fuzz-build
mkdir -p "$out/corpus" "$out/bmp_corpus" "$out/script_corpus" "$out/text_corpus"

# The fuzzers' own clang build: every library instrumented for the fuzzer's
# coverage and built under the sanitizers; fuzz/CMakeLists.txt links each
# fuzzer with the libraries of what it loads.
cmake -S . -B "$out" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS=-O1 -DZORBENA_SANITIZE=ON -DZORBENA_FUZZERS=ON -DZORBENA_WERROR=ON >/dev/null
cmake --build "$out" --target fuzzers -j "${ZORBENA_JOBS:-$(nproc)}"
fuzzers=$out/fuzz

# Inputs are kept small so that the runs go to the chunk structure rather
# than to copying samples.
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 "$fuzzers/wav_fuzzer" \
  -max_total_time="$seconds" -max_len=8192 -artifact_prefix="$out/" \
  "$out/corpus" tests/audio/corpus res

# Images up to 64 KiB: enough for every header form and small pictures of
# every depth, while dimensions in the headers can still claim any size.
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 "$fuzzers/bmp_fuzzer" \
  -max_total_time="$seconds" -max_len=65536 -artifact_prefix="$out/" \
  "$out/bmp_corpus" fuzz/bmp_corpus

# Recordings of a few seconds to a minute: long enough for every kind of
# line many times over, short enough for many cuts and mutations a second.
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 "$fuzzers/script_fuzzer" \
  -max_total_time="$seconds" -max_len=16384 -artifact_prefix="$out/" \
  "$out/script_corpus" fuzz/script_corpus

# Bakes of a few faces and glyphs: every field of the format many times a
# second (a real bake holds hundreds of glyphs' masks).
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 "$fuzzers/text_fuzzer" \
  -max_total_time="$seconds" -max_len=16384 -artifact_prefix="$out/" \
  "$out/text_corpus" fuzz/text_corpus
