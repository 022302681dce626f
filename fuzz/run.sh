#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for the given number of seconds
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

flags=(-std=c++20 -g -O1 -Wall -Wextra -ffp-contract=off -I.
       -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
       -DZORBENA_DATA_FROM_BINDIR='"../share/zorbena"')

# Whole rooms where a fuzzer draws on most of one, so that a room split into
# more files needs no change here.
raster=(platform/raster/*.cpp)
trace=(platform/testing/recorder.cpp platform/testing/trace_output.cpp platform/testing/float_text.cpp
       platform/testing/trace_memo.cpp)
# The headless world, with the device's drawing it waits for and the
# pictures' hashes it collects when it is reset.
headless=(platform/headless/headless.cpp platform/headless/picture_hasher.cpp platform/headless/picture_hash.cpp
          platform/d3d/frame_drawing.cpp "${raster[@]}")

sources=(
  fuzz/wav_fuzzer.cpp audio/sound.cpp
  platform/sound/mmio.cpp platform/base/data_folder.cpp platform/sound/dsound.cpp platform/testing/fault.cpp "${trace[@]}" platform/testing/script_recorder.cpp platform/testing/recording_file.cpp platform/testing/script_keys.cpp platform/text/sjis.cpp
  platform/headless/audio.cpp "${headless[@]}"
)
clang++ "${flags[@]}" -pthread "${sources[@]}" -o "$out/wav_fuzzer"

# The texture loader on a headless software device, with the sprite object
# and rasterizer that draw what it loads.
bmp_sources=(
  fuzz/bmp_fuzzer.cpp
  platform/d3d/d3dx9_texture.cpp platform/d3d/bmp_reader.cpp platform/base/data_folder.cpp platform/d3d/d3dx9_sprite.cpp platform/d3d/direct3d9.cpp
  platform/testing/fault.cpp platform/testing/script_recorder.cpp platform/testing/recording_file.cpp platform/testing/script_keys.cpp
  platform/headless/headless_present.cpp platform/headless/picture_writer.cpp "${headless[@]}"
)
clang++ "${flags[@]}" -pthread $(pkg-config --cflags libpng libdeflate) "${bmp_sources[@]}" \
  $(pkg-config --libs libpng libdeflate) -o "$out/bmp_fuzzer"

# The script reader, which zorbena --play and zorbena-replay take recordings with.
clang++ "${flags[@]}" fuzz/script_fuzzer.cpp replay/script.cpp platform/testing/script_keys.cpp -o "$out/script_fuzzer"

# The page's text data and the font engine that lays out and draws its faces.
text_sources=(
  fuzz/text_fuzzer.cpp platform/text/baked_text.cpp platform/text/font_engine.cpp "${raster[@]}"
)
clang++ "${flags[@]}" "${text_sources[@]}" -o "$out/text_fuzzer"

# Inputs are kept small so that the runs go to the chunk structure rather
# than to copying samples.
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 "$out/wav_fuzzer" \
  -max_total_time="$seconds" -max_len=8192 -artifact_prefix="$out/" \
  "$out/corpus" tests/audio/corpus res

# Images up to 64 KiB: enough for every header form and small pictures of
# every depth, while dimensions in the headers can still claim any size.
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 "$out/bmp_fuzzer" \
  -max_total_time="$seconds" -max_len=65536 -artifact_prefix="$out/" \
  "$out/bmp_corpus" fuzz/bmp_corpus

# Recordings of a few seconds to a minute: long enough for every kind of
# line many times over, short enough for many cuts and mutations a second.
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 "$out/script_fuzzer" \
  -max_total_time="$seconds" -max_len=16384 -artifact_prefix="$out/" \
  "$out/script_corpus" fuzz/script_corpus

# Bakes of a few faces and glyphs: every field of the format many times a
# second (a real bake holds hundreds of glyphs' masks).
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 "$out/text_fuzzer" \
  -max_total_time="$seconds" -max_len=16384 -artifact_prefix="$out/" \
  "$out/text_corpus" fuzz/text_corpus
