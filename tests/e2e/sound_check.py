#!/usr/bin/env python3
"""Recorder and analyser of the sound-server end-to-end test (sound_server.sh).

    sound_check.py record RAW TIMES COMMAND...
        Runs COMMAND (parec writing a monitor as raw 16-bit stereo to its
        standard output), copies what it writes to RAW and appends to TIMES,
        for every read, the wall clock in nanoseconds and the bytes received
        so far: a sample cannot have been captured after the read that
        brought it, which places every sample in wall-clock time. SIGTERM or
        SIGINT ends COMMAND, then the recorder.

    sound_check.py expect --res DIR --replay BIN --aim X Y --work DIR
                          --seeds FROM TO --hold FRAMES
        Runs the replays of the throws the game may have made (every seed
        of the bracket, holds near the measured one), keeps their sound calls
        after the release in WORK/candidates.json and prints how many
        milliseconds after the release the last of their sounds has ended.

    sound_check.py heard RAW
        Succeeds when the raw 16-bit stereo recording RAW holds a sound:
        a sample far louder than the rounding SDL adds to silence.

    sound_check.py analyse --res DIR --replay BIN --aim X Y --work DIR
                           --recording RAW --times TIMES
                           --click-ns T0 T1 --release-ns T0 T1
        Rebuilds the recording from the game's WAV files: wherever it departs
        from what the sounds found so far explain, a sound must start there,
        and the slots and sample that explain the longest stretch after it
        are taken. A departure no start explains (a gap of silence, a sound
        cut short, noise) fails the check. The first start is the title
        click's sound, the anchor: frame N of a replay is at the anchor plus
        (N - click frame) / 60 s. Of the candidates, released a couple of
        frames either side of the time xdotool measured (T0, T1: the wall
        clock before and after its call), the one that explains the starts
        best is replayed with exactly those inputs; every sound call of it
        must have started within --tolerance-ms of its frame, every start
        must belong to a call, and the click's sound must be heard within a
        frame and the tolerance of the press.
"""

import argparse
import array
import json
import os
import signal
import subprocess
import sys
import time
import wave

CLICK_FRAME = 102  # the first frame of the title prompt: the replays click there
FRAME_RATE = 60
SLOTS = 4  # res/gon1.wav ... res/gon4.wav in slots 0..3, on mixer channels 0..3
# The game's samples reach the recording converted to float and back by SDL
# (x * 32767 / 32768, rounded or truncated): a sample may differ by one for
# each sound playing.
TOLERANCE = 4
LEAD = 3  # a sound's first samples are within the tolerance of silence
PROBE = 256  # samples a candidate start must explain before longer ones are compared
SILENT_RUN = 16  # samples of silence that make a gap
CANDIDATE_RELEASE = CLICK_FRAME + 200  # any frame of the round: the sounds follow the release
RUN_AFTER_RELEASE = FRAME_RATE * 20  # frames each candidate runs after its release


# --- recording ---------------------------------------------------------------

def record(raw_path, times_path, command):
    child = subprocess.Popen(command, stdout=subprocess.PIPE)

    def stop(signum, frame):
        child.terminate()

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    total = 0
    with open(raw_path, "wb") as raw, open(times_path, "w", encoding="ascii") as times:
        while True:
            try:
                data = os.read(child.stdout.fileno(), 65536)
            except InterruptedError:
                continue
            if not data:
                break
            now = time.time_ns()
            raw.write(data)
            total += len(data)
            times.write(f"{now} {total}\n")
    child.wait()
    return 0


# --- inputs ------------------------------------------------------------------

def read_recording(path):
    samples = array.array("h")
    with open(path, "rb") as raw:
        data = raw.read()
    samples.frombytes(data[: len(data) // 4 * 4])
    if sys.byteorder != "little":
        samples.byteswap()
    return samples[0::2], samples[1::2]


def read_times(path):
    reads = []
    with open(path, encoding="ascii") as times:
        for line in times:
            wall, total = line.split()
            reads.append((int(wall), int(total) // 4))
    return reads


def read_template(path, rate):
    with wave.open(path, "rb") as sound:
        if sound.getnchannels() != 1 or sound.getsampwidth() != 2 or sound.getframerate() != rate:
            raise SystemExit(f"{path}: not 16-bit mono at {rate} Hz")
        samples = array.array("h", sound.readframes(sound.getnframes()))
    if sys.byteorder != "little":
        samples.byteswap()
    return [round(x * 32767 / 32768) for x in samples]


def sound_calls(trace_text):
    """(frame, slot) of every sound call of a trace."""
    calls = []
    frame = -1
    for line in trace_text.splitlines():
        if line.startswith("frame "):
            frame = int(line.split()[1])
        elif line.startswith("sound "):
            calls.append((frame, int(line.split()[1])))
    return calls


# --- rebuilding the recording --------------------------------------------------

def clamp(value):
    return -32768 if value < -32768 else 32767 if value > 32767 else value


class Rebuild:
    """The recording as the starts found so far explain it: each slot plays
    its sound from its last start, mixed in channel order with SDL_mixer's
    clamping after each channel."""

    def __init__(self, length, templates):
        self.length = length
        self.templates = templates
        self.channels = [array.array("i", bytes(4 * length)) for _ in templates]
        self.ends = [0] * len(templates)

    def mix(self, begin, end, override=None):
        """Samples begin..end; `override` maps a slot to the start it would
        have instead of its own."""
        out = [0] * (end - begin)
        for slot, channel in enumerate(self.channels):
            if override and slot in override:
                start = override[slot]
                template = self.templates[slot]
                own = channel[begin:min(end, start)] if begin < start else []
                lo, hi = max(begin, start) - start, min(end - start, len(template))
                part = list(own) + template[lo:hi] if hi > lo else list(own)
                part += [0] * (end - begin - len(part))
            else:
                part = channel[begin:end]
            out = [clamp(a + b) for a, b in zip(out, part)]
        return out

    def start(self, slot, at):
        template = self.templates[slot]
        end = min(self.length, at + len(template))
        channel = self.channels[slot]
        channel[at:end] = array.array("i", template[: end - at])
        # A start cuts the slot's previous sound short.
        if self.ends[slot] > end:
            channel[end:self.ends[slot]] = array.array("i", bytes(4 * (self.ends[slot] - end)))
        self.ends[slot] = end


def first_departure(samples, rebuild, begin, end, override=None, chunk=4096):
    """The first sample in begin..end farther than the tolerance from the
    rebuild, or `end`, and the summed distance up to it."""
    distance = 0
    for lo in range(begin, end, chunk):
        hi = min(end, lo + chunk)
        expected = rebuild.mix(lo, hi, override)
        got = samples[lo:hi]
        for k in range(hi - lo):
            d = got[k] - expected[k]
            if d > TOLERANCE or d < -TOLERANCE:
                return lo + k, distance
            distance += abs(d)
    return end, distance


def find_starts(samples, templates):
    """Starts (sample, slot) of the sounds in the recording, and the first
    departure no start explains (or None)."""
    rebuild = Rebuild(len(samples), templates)
    starts = []
    position = 0
    while True:
        at, _ = first_departure(samples, rebuild, position, len(samples))
        if at == len(samples):
            return starts, None
        # Any set of slots may start in the same mixer block.
        choices = []
        for slots in range(1, 1 << len(templates)):
            for start in range(max(position, at - LEAD), at + 1):
                choices.append({slot: start for slot in range(len(templates)) if slots >> slot & 1})
        probe_end = min(len(samples), at + PROBE)
        best, best_key = None, None
        for choice in choices:
            reach, distance = first_departure(samples, rebuild, min(choice.values()), probe_end, choice)
            key = (reach, -len(choice), -distance)
            if best_key is None or key > best_key:
                best, best_key = choice, key
        if best_key[0] < probe_end:
            return starts, departure(samples, rebuild, at)
        for slot, start in sorted(best.items()):
            rebuild.start(slot, start)
            starts.append((start, slot))
        position = at


def departure(samples, rebuild, at):
    silent = 0
    while at + silent < len(samples) and abs(samples[at + silent]) <= TOLERANCE:
        silent += 1
    expected = rebuild.mix(at, min(len(samples), at + max(silent, 1)))
    loudest = max(abs(x) for x in expected)
    return {"at": at, "silent": silent, "expected_peak": loudest, "got": samples[at], "expected": expected[0]}


# --- calls and starts --------------------------------------------------------

def match(calls, starts, anchor, rate, tolerance, until):
    """The start of each call (or None) and the starts no call explains, for
    the calls heard before sample `until` (past a dropout nothing is judged).

    Per slot, calls and starts are aligned in order: a call takes the next
    start or shares its predecessor's (a sound restarted within one mixer
    block is heard once, from the later call), only within the tolerance
    of its frame; fewest calls and starts left over first, then the least
    summed distance from the frames."""
    window = tolerance * rate / 1000
    calls = [(frame, slot) for frame, slot in calls if anchor + (frame - CLICK_FRAME) * rate / FRAME_RATE < until]
    predicted = [anchor + (frame - CLICK_FRAME) * rate / FRAME_RATE for frame, _ in calls]
    heard = [None] * len(calls)
    unexplained = []
    for slot in range(SLOTS):
        mine = [i for i, (_, s) in enumerate(calls) if s == slot]
        theirs = [start for start, s in starts if s == slot]
        assigned, left = align([predicted[i] for i in mine], theirs, window)
        for i, start in zip(mine, assigned):
            heard[i] = start
        unexplained += [(start, slot) for start in left]
    results = [(frame, slot, predicted[i], heard[i]) for i, (frame, slot) in enumerate(calls)]
    return results, sorted(unexplained)


def align(predicted, starts, window):
    """Monotone alignment of predicted times with starts (see match): the
    start of each prediction or None, and the starts left over."""
    leftover = 10 * window  # costs more than any distance within the window
    infinite = float("inf")
    m, k = len(predicted), len(starts)
    # best[i][j]: calls :i and starts :j settled, at the least cost, by `how`.
    # taken[i][j]: the same with call i-1 on start j-1, the start new or
    # `again` the one call i-2 has.
    best = [[infinite] * (k + 1) for _ in range(m + 1)]
    how = [[None] * (k + 1) for _ in range(m + 1)]
    taken = [[infinite] * (k + 1) for _ in range(m + 1)]
    again = [[False] * (k + 1) for _ in range(m + 1)]
    best[0][0] = 0
    for i in range(m + 1):
        for j in range(k + 1):
            if i > 0 and j > 0 and abs(starts[j - 1] - predicted[i - 1]) <= window:
                fresh, shared = best[i - 1][j - 1], taken[i - 1][j]
                taken[i][j] = abs(starts[j - 1] - predicted[i - 1]) + min(fresh, shared)
                again[i][j] = shared < fresh
            if i == 0 and j == 0:
                continue
            options = [(taken[i][j], "take")]
            if i > 0:
                options.append((best[i - 1][j] + leftover, "miss"))
            if j > 0:
                options.append((best[i][j - 1] + leftover, "left"))
            best[i][j], how[i][j] = min(options)
    heard, left = [None] * m, []
    i, j, on_taken = m, k, False
    while i > 0 or j > 0:
        if on_taken or how[i][j] == "take":
            heard[i - 1] = starts[j - 1]
            on_taken = again[i][j]
            i, j = (i - 1, j) if on_taken else (i - 1, j - 1)
        elif how[i][j] == "miss":
            i -= 1
        else:
            left.append(starts[j - 1])
            j -= 1
    return heard, left


def score(results, unexplained):
    missing = sum(1 for *_, start in results if start is None)
    distance = sum(abs(start - predicted) for _, _, predicted, start in results if start is not None)
    return (missing + len(unexplained), distance)


def replay_script(seed, hold, release, frames, aim):
    return (f"seed {seed}\nmode 2\nframes {frames}\n0 move {aim[0]} {aim[1]}\n"
            f"{CLICK_FRAME} ldown\n{CLICK_FRAME + 1} lup\n{release - hold} ldown\n{release} lup\n")


def run_replay(replay, script, path):
    with open(path, "w", encoding="utf-8") as out:
        out.write(script)
    done = subprocess.run([replay, path], capture_output=True, text=True, check=False)
    if done.returncode != 0:
        raise SystemExit(f"zorbena-replay failed on {path}: {done.stderr.strip()}")
    return sound_calls(done.stdout)


def templates_of(res, rate):
    return [read_template(os.path.join(res, f"gon{slot + 1}.wav"), rate) for slot in range(SLOTS)]


def expect(args):
    """Runs the replays of every seed and hold the throw may have had, keeps
    their sounds after the release in WORK/candidates.json and prints how
    many milliseconds after the release the last of them has ended."""
    templates = templates_of(args.res, args.rate)
    release = CANDIDATE_RELEASE
    candidates = []
    latest = 0.0
    for seed in range(args.seeds[0], args.seeds[1] + 1):
        for hold in range(max(1, args.hold - args.hold_spread), args.hold + args.hold_spread + 1):
            script = replay_script(seed, hold, release, release + RUN_AFTER_RELEASE, args.aim)
            calls = run_replay(args.replay, script, os.path.join(args.work, f"throw-{seed}-{hold}.replay"))
            after = [(frame - release, slot) for frame, slot in calls if frame > CLICK_FRAME]
            if after and after[-1][0] > RUN_AFTER_RELEASE - FRAME_RATE * 5:
                raise SystemExit(f"the throw of seed {seed} held {hold} frames still sounds "
                                 f"{after[-1][0] / FRAME_RATE:.0f} s after the release")
            for frame, slot in after:
                latest = max(latest, frame / FRAME_RATE + len(templates[slot]) / args.rate)
            candidates.append({"seed": seed, "hold": hold, "sounds": after})
    with open(os.path.join(args.work, "candidates.json"), "w", encoding="utf-8") as out:
        json.dump(candidates, out)
    print(round(latest * 1000))
    return 0


def wall_of(sample, reads, rate):
    """Latest wall-clock time (ns) the sample can have been captured at."""
    return min(wall - (received - sample) * 1e9 / rate for wall, received in reads if received > sample)


def analyse(args):
    rate = args.rate
    left, right = read_recording(args.recording)
    if left != right:
        differ = next(i for i in range(len(left)) if left[i] != right[i])
        return fail([f"left and right differ from {differ / rate:.3f} s: the game's mono sounds are not what was recorded"])
    starts, gone = find_starts(left, templates_of(args.res, rate))
    problems = []
    if gone:
        problems.append(
            f"at {gone['at'] / rate:.3f} s the recording departs from the sounds started before: "
            f"sample {gone['got']}, expected {gone['expected']}; "
            + (f"{gone['silent']} samples ({gone['silent'] * 1000 / rate:.1f} ms) of silence where the sounds "
               f"reach {gone['expected_peak']} (a dropout)" if gone["silent"] >= SILENT_RUN else "not silence"))
    if not starts:
        return fail(problems + ["no sound in the recording"])
    anchor, anchor_slot = starts[0]
    judged = gone["at"] if gone else len(left)
    if anchor_slot != 0:
        problems.append(f"the first sound is slot {anchor_slot}, not the title click's slot 0")
    print(f"recording {len(left) / rate:.2f} s; {len(starts)} sound starts; the click's at {anchor / rate:.3f} s")

    # The release, frames after the click, as far as real timing tells.
    measured = (sum(args.release_ns) - sum(args.click_ns)) / 2 / 1e9 * FRAME_RATE
    with open(os.path.join(args.work, "candidates.json"), encoding="utf-8") as candidates_file:
        candidates = json.load(candidates_file)
    best = None
    for candidate in candidates:
        for after_click in range(round(measured) - args.release_spread, round(measured) + args.release_spread + 1):
            release = CLICK_FRAME + after_click
            calls = [(CLICK_FRAME, 0)] + [(release + frame, slot) for frame, slot in candidate["sounds"]]
            fit = score(*match(calls, starts, anchor, rate, args.tolerance_ms, judged))
            if best is None or fit < best[0]:
                best = (fit, candidate, release)
    _, candidate, release = best
    seed, hold = candidate["seed"], candidate["hold"]
    last = candidate["sounds"][-1][0] if candidate["sounds"] else 0
    script = replay_script(seed, hold, release, release + last + FRAME_RATE, args.aim)
    calls = run_replay(args.replay, script, os.path.join(args.work, "sound.replay"))
    results, unexplained = match(calls, starts, anchor, rate, args.tolerance_ms, judged)
    print(f"replay: seed {seed}, held {hold} frames, released on frame {release} "
          f"({release - CLICK_FRAME} frames after the click; measured {measured:.1f}); {len(calls)} sound calls")

    print("  frame slot  predicted s  started s  late ms")
    worst = 0.0
    for frame, slot, predicted, start in results:
        if start is None:
            print(f"  {frame:5d} {slot:4d}  {predicted / rate:11.3f}  {'-':>9}  {'-':>7}")
            problems.append(f"the sound of frame {frame} (slot {slot}) did not start within "
                            f"{args.tolerance_ms} ms of {predicted / rate:.3f} s")
            continue
        late = (start - predicted) * 1000 / rate
        worst = max(worst, abs(late))
        print(f"  {frame:5d} {slot:4d}  {predicted / rate:11.3f}  {start / rate:9.3f}  {late:7.1f}")
    for start, slot in unexplained:
        problems.append(f"a sound of slot {slot} at {start / rate:.3f} s belongs to no call of the replay")
    print(f"largest distance of a sound from its frame, the click's taken as exact: {worst:.1f} ms")

    # The click against the press, in wall-clock time: heard once the sink
    # has played what its monitor shows.
    reads = read_times(args.times)
    heard = wall_of(anchor, reads, rate) + args.sink_latency_us * 1000
    after_first = (heard - args.click_ns[0]) / 1e6
    after_last = (heard - args.click_ns[1]) / 1e6
    frame_ms = 1000 / FRAME_RATE
    print(f"the click's sound was heard {after_last:.1f}..{after_first:.1f} ms after the press "
          f"(the sink plays {args.sink_latency_us / 1000:.1f} ms after its monitor; "
          f"the click's frame began within {frame_ms:.1f} ms of the press)")
    if after_first < 0:
        problems.append(f"the click's sound came {-after_first:.1f} ms before the press: the clocks disagree")
    if after_last > frame_ms + args.tolerance_ms:
        problems.append(f"the click's sound came {after_last:.1f} ms after the press, more than a frame "
                        f"and {args.tolerance_ms} ms")
    return fail(problems) if problems else 0


def fail(problems):
    for problem in problems:
        print(f"sound check FAILED: {problem}", file=sys.stderr)
    return 1


HEARD = 1000  # a sample above this is a sound, not silence nor rounding


def heard(raw_path):
    left, right = read_recording(raw_path)
    return 0 if any(abs(x) > HEARD for x in left) or any(abs(x) > HEARD for x in right) else 1


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "heard":
        return heard(sys.argv[2])
    if len(sys.argv) > 1 and sys.argv[1] == "record":
        if len(sys.argv) < 5:
            raise SystemExit("usage: sound_check.py record RAW TIMES COMMAND...")
        return record(sys.argv[2], sys.argv[3], sys.argv[4:])
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    commands = parser.add_subparsers(dest="command", required=True)
    throw = argparse.ArgumentParser(add_help=False)
    throw.add_argument("--res", required=True)
    throw.add_argument("--rate", type=int, default=44100)
    throw.add_argument("--replay", required=True)
    throw.add_argument("--aim", type=int, nargs=2, required=True)
    throw.add_argument("--work", required=True)
    planned = commands.add_parser("expect", parents=[throw])
    planned.add_argument("--seeds", type=int, nargs=2, required=True)
    planned.add_argument("--hold", type=int, required=True)
    planned.add_argument("--hold-spread", type=int, default=6)
    checked = commands.add_parser("analyse", parents=[throw])
    checked.add_argument("--recording", required=True)
    checked.add_argument("--times", required=True)
    checked.add_argument("--click-ns", type=int, nargs=2, required=True)
    checked.add_argument("--release-ns", type=int, nargs=2, required=True)
    checked.add_argument("--release-spread", type=int, default=2)
    checked.add_argument("--sink-latency-us", type=int, default=0)
    checked.add_argument("--tolerance-ms", type=float, default=50)
    args = parser.parse_args()
    return expect(args) if args.command == "expect" else analyse(args)


if __name__ == "__main__":
    sys.exit(main())
