#!/usr/bin/env python3
"""Runs zorbena-replay with one asset missing or broken and checks the result.

    bad_assets.py --replay BIN --png-stats BIN --res DIR CASE...

CASE is one of: atlas, wav, font (each runs all its variants) or all.

Each run reads its data (--data) from a fresh folder holding a copy of the
game's res/ with one file removed or replaced (truncated, random bytes, a wrong
header, sizes far beyond the file, a FIFO without a writer, a folder), on the
play of bad_assets.replay (title, throws, a restart, two mode switches across
full screen and a lost device: three device resets). It must end cleanly, and:
- atlas: the trace is the intact run's plus the line `message "res/image.bmp"`
  before the first frame and right after every `reset`; the pictures hold
  only text (without fonts as well: every picture is black);
- a WAV: the trace is the intact run's (the sound calls are still made);
- fonts (none installed, or no Japanese one): the trace is the intact run's
  (`text` lines stay, PrintText is still called); with no font at all the
  pictures without text lines are the intact run's and with the atlas gone
  too every picture is black.
"""

import argparse
import concurrent.futures
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "bad_assets.replay")
ATLAS_MESSAGE = 'message "res/image.bmp"'
WAVS = [f"gon{n}.wav" for n in range(1, 5)]
# Stand-ins for a file's contents: a FIFO that no one writes to, a folder.
FIFO = object()
FOLDER = object()
# Far beyond any run's length: a run that has not ended by then hangs.
RUN_TIMEOUT_SECONDS = 900


def bmp_header(width, height, bits=24):
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, 0, 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 54 + 64, 0, 0, 54) + info


def riff_wav(format_tag=1, data_size=None, samples=b"\0\0" * 32):
    fmt = struct.pack("<HHIIHH", format_tag, 1, 22050, 44100, 2, 16)
    size = len(samples) if data_size is None else data_size
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", size) + samples
    return b"RIFF" + struct.pack("<I", len(body)) + body


def breakages(original, kind):
    """(variant name, new contents or None for a missing file)."""
    noise = random.Random(len(original)).randbytes(4096)
    variants = [
        ("missing", None),
        ("empty", b""),
        ("truncated", original[: len(original) // 3]),
        ("random bytes", noise),
        ("a FIFO without a writer", FIFO),
        ("a folder", FOLDER),
    ]
    if kind == "bmp":
        variants += [
            ("wrong header", b"MB" + original[2:]),
            ("huge size, short data", bmp_header(16384, 16384, 32) + bytes(64)),
            ("width beyond any pitch", bmp_header(0x7FFFFFFF, 1, 32) + bytes(64)),
            ("most negative height", bmp_header(4, -0x80000000) + bytes(64)),
        ]
    else:
        variants += [
            ("wrong header", b"RIFX" + original[4:]),
            ("not PCM", riff_wav(format_tag=2)),
            ("data size beyond the file", riff_wav(data_size=0xFFFFFFF0)),
            ("chunk sizes beyond the file", original[:4] + b"\xff\xff\xff\xff" + original[8:]),
        ]
    return variants


class Runner:
    def __init__(self, args, scratch):
        self.args = args
        self.scratch = scratch
        self.failures = []
        self.pool = concurrent.futures.ThreadPoolExecutor(max_workers=min(4, os.cpu_count() or 1))

    def run(self, replace=None, env=None, pictures=False):
        """Runs the play with res/NAME replaced as `replace` says ({name: bytes,
        FIFO, FOLDER or None}); returns (trace, {frame file: (lit, hash)} or None)."""
        work = tempfile.mkdtemp(prefix="run-", dir=self.scratch)
        shutil.copytree(self.args.res, os.path.join(work, "res"))
        for name, contents in (replace or {}).items():
            path = os.path.join(work, "res", name)
            os.remove(path)
            if contents is FIFO:
                os.mkfifo(path)
            elif contents is FOLDER:
                os.mkdir(path)
            elif contents is not None:
                with open(path, "wb") as broken:
                    broken.write(contents)
        command = [self.args.replay, "--data", work, SCRIPT]
        png_dir = os.path.join(work, "png")
        if pictures:
            os.mkdir(png_dir)
            command[1:1] = ["--png", png_dir]
        try:
            done = subprocess.run(command, cwd=work, env={**os.environ, **(env or {})}, capture_output=True,
                                  timeout=RUN_TIMEOUT_SECONDS)
        except subprocess.TimeoutExpired:
            raise RuntimeError(f"no end after {RUN_TIMEOUT_SECONDS} s with {sorted(replace or {})} replaced")
        trace = done.stdout.decode("utf-8", "replace")
        if done.returncode != 0 or not trace.endswith("exit 0\n"):
            raise RuntimeError(f"exit {done.returncode}: {done.stderr.decode('utf-8', 'replace')[-2000:]}")
        stats = self.pictures(png_dir) if pictures else None
        shutil.rmtree(work)
        return trace, stats

    def run_all(self, runs):
        """Runs each (replace, env, pictures) at once, a few in parallel."""
        return list(self.pool.map(lambda run: self.run(*run), runs))

    def pictures(self, png_dir):
        out = subprocess.run([self.args.png_stats, png_dir], capture_output=True, text=True, check=True).stdout
        return {name: (int(lit), digest) for name, lit, digest in (line.split() for line in out.splitlines())}

    def check(self, label, condition, detail=""):
        print(f"{'ok  ' if condition else 'FAIL'} {label}{': ' + detail if detail and not condition else ''}")
        if not condition:
            self.failures.append(label)


def frames_with_text(trace):
    """Frame picture names whose frame draws visible text (alpha above 0)."""
    drawn, frame = set(), None
    for line in trace.splitlines():
        words = line.split(" ")
        if words[0] == "frame":
            frame = int(words[1])
        elif words[0] == "text" and int(words[3], 16) >> 24:
            drawn.add(f"frame-{frame:06d}.png")
    return drawn


def without_atlas_messages(trace):
    return "".join(line + "\n" for line in trace.splitlines() if line != ATLAS_MESSAGE)


def atlas_messages_in_place(trace):
    """True when the atlas message stands once before the first frame and
    once right after each reset, and nowhere else."""
    lines = trace.splitlines()
    first_frame = lines.index("frame 0")
    expected = {i + 1 for i, line in enumerate(lines) if line == "reset"}
    before = [i for i in range(first_frame) if lines[i] == ATLAS_MESSAGE]
    found = {i for i, line in enumerate(lines) if line == ATLAS_MESSAGE}
    return len(before) == 1 and found == expected | set(before)


def font_config(scratch, name, font_dirs):
    """A fontconfig configuration, NAME.conf, that knows only `font_dirs`."""
    path = os.path.join(scratch, f"{name}.conf")
    dirs = "".join(f"<dir>{d}</dir>" for d in font_dirs)
    with open(path, "w", encoding="utf-8") as conf:
        conf.write(f'<?xml version="1.0"?><fontconfig>{dirs}'
                   f"<cachedir>{os.path.join(scratch, 'fontcache')}</cachedir></fontconfig>\n")
    return {"FONTCONFIG_FILE": path}


def check_atlas(runner, intact, intact_pictures, no_fonts):
    with open(os.path.join(runner.args.res, "image.bmp"), "rb") as atlas:
        original = atlas.read()
    resets = intact.count("\nreset\n")
    text_frames = frames_with_text(intact)
    variants = breakages(original, "bmp")
    results = runner.run_all([({"image.bmp": contents}, None, True) for _, contents in variants])
    for (variant, _), (trace, pictures) in zip(variants, results):
        label = f"atlas {variant}"
        runner.check(f"{label}: the trace is the intact one plus the messages", without_atlas_messages(trace) == intact)
        runner.check(f"{label}: the message at start-up and after each of the {resets} resets",
                     atlas_messages_in_place(trace) and trace.count(ATLAS_MESSAGE) == resets + 1)
        blank_without_text = all(lit == 0 for name, (lit, _) in pictures.items() if name not in text_frames)
        runner.check(f"{label}: frames without text are black", blank_without_text)
        runner.check(f"{label}: text is still drawn", any(pictures[name][0] > 0 for name in text_frames))
        runner.check(f"{label}: one picture per frame", pictures.keys() == intact_pictures.keys())
    trace, pictures = runner.run({"image.bmp": None}, env=no_fonts, pictures=True)
    runner.check("atlas missing, no fonts: every picture is black", all(lit == 0 for lit, _ in pictures.values()))


def check_wavs(runner, intact):
    # Every breakage on the first sound, the two plainest on the others (they
    # all go through the same loader), and all of them missing at once.
    cases = []
    for name in WAVS:
        with open(os.path.join(runner.args.res, name), "rb") as sound:
            variants = breakages(sound.read(), "wav")
        if name != WAVS[0]:
            variants = [variant for variant in variants if variant[0] in ("missing", "random bytes")]
        cases += [(f"{name} {variant}", {name: contents}) for variant, contents in variants]
    cases.append(("all WAVs missing", {name: None for name in WAVS}))
    results = runner.run_all([(replace, None, False) for _, replace in cases])
    for (label, _), (trace, _) in zip(cases, results):
        runner.check(f"{label}: the trace is the intact one", trace == intact)


def check_fonts(runner, intact, intact_pictures, no_fonts, latin_fonts):
    text_frames = frames_with_text(intact)
    trace, pictures = runner.run(env=no_fonts, pictures=True)
    runner.check("no fonts: the trace is the intact one", trace == intact)
    same_without_text = all(pictures[name] == intact_pictures[name] for name in intact_pictures
                            if name not in text_frames)
    runner.check("no fonts: frames without text are the intact ones", same_without_text)
    differ = [name for name in text_frames if pictures[name] != intact_pictures[name]]
    runner.check("no fonts: frames with text lack it", len(differ) == len(text_frames),
                 f"{len(text_frames) - len(differ)} of {len(text_frames)} text frames unchanged")
    if latin_fonts:
        trace, _ = runner.run(env=latin_fonts)
        runner.check("no Japanese font: the trace is the intact one", trace == intact)
    else:
        print("skip no Japanese font: no Latin-only font directory found")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--replay", required=True)
    parser.add_argument("--png-stats", required=True)
    parser.add_argument("--res", required=True, help="the game's res/ directory")
    parser.add_argument("cases", nargs="+", choices=["atlas", "wav", "font", "all"])
    args = parser.parse_args()
    # The runs change directory: every path is taken from here.
    for name in ("replay", "png_stats", "res"):
        setattr(args, name, os.path.abspath(getattr(args, name)))
    cases = {"atlas", "wav", "font"} if "all" in args.cases else set(args.cases)
    with tempfile.TemporaryDirectory(prefix="zorbena-bad-assets-") as scratch:
        runner = Runner(args, scratch)
        empty = os.path.join(scratch, "no-fonts")
        os.mkdir(empty)
        no_fonts = font_config(scratch, "no-fonts", [empty])
        latin_dir = "/usr/share/fonts/truetype/dejavu"
        latin_fonts = font_config(scratch, "latin-fonts", [latin_dir]) if os.path.isdir(latin_dir) else None
        try:
            intact, intact_pictures = runner.run(pictures=True)
            if "atlas" in cases:
                check_atlas(runner, intact, intact_pictures, no_fonts)
            if "wav" in cases:
                check_wavs(runner, intact)
            if "font" in cases:
                check_fonts(runner, intact, intact_pictures, no_fonts, latin_fonts)
        except RuntimeError as error:
            print(f"FAIL a run: {error}")
            return 1
        finally:
            runner.pool.shutdown()
    if runner.failures:
        print(f"{len(runner.failures)} checks failed")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
