#!/usr/bin/env python3
"""Soak runs of zorbena-replay on seeded random play, watching its memory.

    run_soak.py --replay BIN compare SHORT LONG [--margin-kb K]
        Runs SHORT and then LONG frames of the same play and fails unless both
        end cleanly and the long run's peak resident size is at most K
        kilobytes above the short run's.

    run_soak.py --replay BIN watch FRAMES
        Runs FRAMES frames once, samples the resident size every second and
        prints it each minute, then the frame rate, the size after the first
        minute and at the end, and the total time. Fails when the run does
        not end cleanly or the end size is more than --margin-kb above the
        size after the first minute.

The trace (with --state) goes to /dev/null; a sanitizer build stops with a
non-zero status at its first error, which fails the run.
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import make_soak_script  # noqa: E402


def write_script(directory, frames, seed):
    path = os.path.join(directory, f"soak-{frames}.replay")
    with open(path, "w", encoding="utf-8") as script:
        script.write(make_soak_script.make_script(frames, seed))
    return path


# AddressSanitizer keeps freed blocks in a quarantine (256 MiB by default),
# which fills over many minutes of play and looks like growth. Even a small
# one does when the game's frees are mostly small blocks (the trace's
# strings): those fill the allocator's small size classes, whose pages stay
# resident, and a longer run fills more of them. Without a quarantine the
# resident size is what the game itself holds.
ASAN_QUARANTINE = "quarantine_size_mb=0"


def start(replay, script):
    asan = os.environ.get("ASAN_OPTIONS", "")
    env = {**os.environ, "ASAN_OPTIONS": f"{asan}:{ASAN_QUARANTINE}" if asan else ASAN_QUARANTINE}
    return subprocess.Popen([replay, "--state", script], stdout=subprocess.DEVNULL, env=env)


def resident_kb(pid):
    try:
        with open(f"/proc/{pid}/status", encoding="ascii") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def peak_run(replay, script):
    """Runs to the end; returns (exit status, peak resident kB, seconds)."""
    began = time.monotonic()
    process = start(replay, script)
    _, status, usage = os.wait4(process.pid, 0)
    process.returncode = os.waitstatus_to_exitcode(status)
    return process.returncode, usage.ru_maxrss, time.monotonic() - began


def compare(args, directory):
    results = {}
    for frames in (args.short, args.long):
        code, peak, seconds = peak_run(args.replay, write_script(directory, frames, args.seed))
        print(f"{frames} frames: exit {code}, peak RSS {peak} kB, {seconds:.1f} s, {frames / seconds:.0f} frames/s")
        if code != 0:
            print(f"FAIL: the {frames}-frame run exited with {code}")
            return 1
        results[frames] = peak
    growth = results[args.long] - results[args.short]
    print(f"growth {growth} kB (allowed {args.margin_kb} kB)")
    if growth > args.margin_kb:
        print("FAIL: the peak resident size grows with the length of play")
        return 1
    return 0


def watch(args, directory):
    script = write_script(directory, args.frames, args.seed)
    began = time.monotonic()
    process = start(args.replay, script)
    samples = []  # (seconds since start, kB)
    while process.poll() is None:
        size = resident_kb(process.pid)
        elapsed = time.monotonic() - began
        if size is not None:
            samples.append((elapsed, size))
            if len(samples) % 60 == 0:
                print(f"{elapsed / 60:5.1f} min  RSS {size} kB", flush=True)
        time.sleep(1)
    total = time.monotonic() - began
    if not samples:
        print("FAIL: the run ended before its size could be read")
        return 1
    after_minute = next((size for elapsed, size in samples if elapsed >= 60), samples[-1][1])
    end = samples[-1][1]
    peak = max(size for _, size in samples)
    print(f"exit {process.returncode}; {args.frames} frames in {total:.0f} s = {args.frames / total:.0f} frames/s")
    print(f"RSS after 1 min {after_minute} kB, at the end {end} kB, peak {peak} kB, "
          f"end minus 1 min {end - after_minute} kB (allowed {args.margin_kb} kB)")
    if process.returncode != 0:
        print(f"FAIL: exit status {process.returncode}")
        return 1
    if end - after_minute > args.margin_kb:
        print("FAIL: the resident size grew during the run")
        return 1
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--replay", required=True, help="the zorbena-replay program")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--margin-kb", type=int, default=2048)
    commands = parser.add_subparsers(dest="command", required=True)
    compare_parser = commands.add_parser("compare")
    compare_parser.add_argument("short", type=int)
    compare_parser.add_argument("long", type=int)
    watch_parser = commands.add_parser("watch")
    watch_parser.add_argument("frames", type=int)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="zorbena-soak-") as directory:
        return compare(args, directory) if args.command == "compare" else watch(args, directory)


if __name__ == "__main__":
    sys.exit(main())
