#!/usr/bin/env python3
"""The command lines of zorbena and zorbena-replay, as a table of cases.

    command_line.py --zorbena BIN --replay BIN --version VERSION --replays DIR

Every run is from a scratch folder without a display, so a case that gets
as far as a window fails with exit code 1 ("cannot open a display"): exit
code 2 shows a refusal came before any window. Standard error must be
exactly the lines a case names (regular expressions, one each).
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile

SEE_HELP = r" \(see {program} --help\)"


class Exact(str):
    """Standard output that must be this text exactly."""


class WrittenTo(str):
    """Standard output goes to this file; what reaches it is not checked."""


class Keeps(dict):
    """Files ({path: text}) that must hold the same text after the run."""


def cases(args, scratch):
    a_file = os.path.join(scratch, "a-file")
    with open(a_file, "w") as f:
        f.write("not a folder\n")
    empty = os.path.join(scratch, "empty")
    os.mkdir(empty)
    # A data folder as far as the search looks: res/, whatever it holds.
    with_res = os.path.join(scratch, "with-res")
    os.makedirs(os.path.join(with_res, "res"))
    nowhere = os.path.join(scratch, "nowhere")
    earlier = os.path.join(scratch, "earlier.replay")
    with open(earlier, "w") as f:
        f.write("seed 5\nmode 1\nframes 3\n0 ldown\n")
    # A FIFO without a reader: opened for writing, it would wait for one.
    fifo = os.path.join(scratch, "fifo.replay")
    os.mkfifo(fifo)
    # A play that loads the atlas and the sounds: its trace shows whether
    # they were found.
    script = os.path.join(args.replays, "close.replay")
    with open(os.path.join(args.replays, "close.trace")) as f:
        trace = f.read()
    # A trace far longer than the output's buffer: its writes fail mid-run.
    long_script = os.path.join(args.replays, "play_throws.replay")
    # The trace up to the frame whose picture failed, without the exit line.
    partial_trace = r"(?ms)displaymode 2\nframe 0\n(?!.*^exit ).*"
    bad_script = os.path.join(scratch, "bad.replay")
    with open(bad_script, "w") as f:
        f.write("frames 5\n3 jump\n")
    no_data_note = rf"{{program}}: ZORBENA_DATA={re.escape(nowhere)} cannot be read \(No such file or directory\); looking for the data elsewhere"
    # (name, program, arguments, extra environment, exit code, standard error
    # lines, standard output: a regular expression, or Exact text[, the
    # files it Keeps])
    return [
        ("version", "zorbena", ["--version"], {}, 0, [], rf"zorbena {re.escape(args.version)}\n"),
        ("help", "zorbena", ["--help"], {}, 0, [], r"Usage: zorbena \[--data DIR\] \[--zoom N\] \[--hold-free\] \[--record FILE \| --play FILE\]\n(.*\n)*.*--zoom N.*\n(.*\n)*.*--hold-free.*\n(.*\n)*"),
        ("short help", "zorbena", ["-h"], {}, 0, [], r"Usage: zorbena (.*\n)*"),
        ("help into a full device", "zorbena", ["--help"], {}, 1,
         [r"zorbena: cannot write the help: No space left on device"], WrittenTo("/dev/full")),
        ("version into a full device", "zorbena", ["--version"], {}, 1,
         [r"zorbena: cannot write the version: No space left on device"], WrittenTo("/dev/full")),
        ("a prefix of an option", "zorbena", ["--hel"], {}, 2, [r"zorbena: unknown option --hel" + SEE_HELP], ""),
        ("a prefix of an option with a value", "zorbena", ["--rec", "game.replay"], {}, 2,
         [r"zorbena: unknown option --rec" + SEE_HELP], ""),
        ("a value for a flag", "zorbena", ["--version=2"], {}, 2, [r"zorbena: --version takes no value" + SEE_HELP], ""),
        ("unknown long option", "zorbena", ["--frobnicate"], {}, 2, [r"zorbena: unknown option --frobnicate" + SEE_HELP], ""),
        ("unknown short option", "zorbena", ["-x"], {}, 2, [r"zorbena: unknown option -x" + SEE_HELP], ""),
        ("option after a valid one", "zorbena", ["--data", empty, "--full"], {}, 2, [r"zorbena: unknown option --full" + SEE_HELP], ""),
        ("stray argument", "zorbena", ["game.sav"], {}, 2, [r"zorbena: unexpected argument game\.sav" + SEE_HELP], ""),
        ("data without a folder", "zorbena", ["--data"], {}, 2, [r"zorbena: --data needs a folder" + SEE_HELP], ""),
        ("data folder missing", "zorbena", ["--data", nowhere], {}, 2,
         [rf"zorbena: cannot read the data folder {re.escape(nowhere)}: No such file or directory"], ""),
        ("data folder a file", "zorbena", [f"--data={a_file}"], {}, 2,
         [rf"zorbena: cannot read the data folder {re.escape(a_file)}: not a folder"], ""),
        ("data folder without res", "zorbena", ["--data", empty], {}, 2,
         [rf"zorbena: the data folder {re.escape(empty)} holds no readable res/ folder \(No such file or directory\)"], ""),
        ("data folder of an empty name", "zorbena", ["--data", ""], {}, 2,
         [r"zorbena: --data needs a folder, not an empty name" + SEE_HELP], ""),
        ("data folder with res goes on to the display", "zorbena", ["--data", with_res], {}, 1,
         [r"zorbena: cannot open a display.*"], ""),
        ("ZORBENA_DATA without res is passed over once", "zorbena", [], {"ZORBENA_DATA": empty}, 1,
         [rf"zorbena: ZORBENA_DATA={re.escape(empty)} holds no readable res/ folder \(No such file or directory\); looking for the data elsewhere",
          r"zorbena: cannot open a display.*"], ""),
        ("zoom without a number", "zorbena", ["--zoom"], {}, 2, [r"zorbena: --zoom needs a number" + SEE_HELP], ""),
        ("replay drawing threads past the most", "zorbena-replay", ["--drawing-threads", "9", script], {}, 2,
         [r"zorbena-replay: --drawing-threads needs a whole number from 0 to 8, not 9" + SEE_HELP], ""),
        ("replay drawing threads not a number", "zorbena-replay", ["--drawing-threads=two", script], {}, 2,
         [r"zorbena-replay: --drawing-threads needs a whole number from 0 to 8, not two" + SEE_HELP], ""),
        ("zoom past the largest", "zorbena", ["--zoom", "9"], {}, 2,
         [r"zorbena: --zoom needs a whole number from 1 to 8, not 9" + SEE_HELP], ""),
        ("zoom of none", "zorbena", ["--zoom=0"], {}, 2,
         [r"zorbena: --zoom needs a whole number from 1 to 8, not 0" + SEE_HELP], ""),
        ("zoom not a whole number", "zorbena", ["--zoom", "1.5"], {}, 2,
         [r"zorbena: --zoom needs a whole number from 1 to 8, not 1\.5" + SEE_HELP], ""),
        ("zoom goes on to the display", "zorbena", ["--zoom", "2"], {}, 1, [r"zorbena: cannot open a display.*"], ""),
        ("hold-free goes on to the display", "zorbena", ["--hold-free"], {}, 1, [r"zorbena: cannot open a display.*"], ""),
        ("hold-free takes no value", "zorbena", ["--hold-free=yes"], {}, 2,
         [r"zorbena: --hold-free takes no value" + SEE_HELP], ""),
        ("record without a file", "zorbena", ["--record"], {}, 2, [r"zorbena: --record needs a file" + SEE_HELP], ""),
        ("record into a missing folder", "zorbena", ["--record", os.path.join(nowhere, "game.replay")], {}, 2,
         [rf"zorbena: cannot create {re.escape(nowhere)}/game\.replay: No such file or directory"], ""),
        ("record goes on to the display", "zorbena", ["--record", os.path.join(scratch, "game.replay")], {}, 1,
         [r"zorbena: cannot open a display.*"], ""),
        ("record without a display keeps the earlier recording", "zorbena", ["--record", earlier], {}, 1,
         [r"zorbena: cannot open a display.*"], "", Keeps({earlier: "seed 5\nmode 1\nframes 3\n0 ldown\n"})),
        ("record into a FIFO", "zorbena", ["--record", fifo], {}, 2,
         [rf"zorbena: cannot record into {re.escape(fifo)}: not a regular file"], ""),
        ("record into a device", "zorbena", ["--record", "/dev/full"], {}, 2,
         [r"zorbena: cannot record into /dev/full: not a regular file"], ""),
        ("record into standard output", "zorbena", ["--record", "-"], {}, 2,
         [r"zorbena: --record needs a file, not standard output \(\./- names a file called -\)" + SEE_HELP], ""),
        ("record into a file named -", "zorbena", ["--record", "./-"], {}, 1, [r"zorbena: cannot open a display.*"], ""),
        ("record with an option for its file", "zorbena", ["--record", "--play", script], {}, 2,
         [r"zorbena: --record needs a file, not the option --play" + SEE_HELP], ""),
        ("record into an empty name", "zorbena", ["--record="], {}, 2,
         [r"zorbena: --record needs a file, not an empty name" + SEE_HELP], ""),
        ("play standard input", "zorbena", ["--play", "-"], {}, 2, [r"zorbena: standard input is empty"], ""),
        ("record and play together", "zorbena", ["--record", os.path.join(scratch, "other.replay"), "--play", script],
         {}, 2, [r"zorbena: --record and --play cannot go together" + SEE_HELP], ""),
        ("play a missing file", "zorbena", ["--play", nowhere], {}, 2,
         [rf"zorbena: cannot read {re.escape(nowhere)}: No such file or directory"], ""),
        ("play a bad script", "zorbena", ["--play", bad_script], {}, 2, [r"zorbena: line 2: unknown word 'jump'"], ""),
        ("play goes on to the display", "zorbena", ["--play", script], {}, 1, [r"zorbena: cannot open a display.*"], ""),
        ("ZORBENA_DATA nowhere is passed over once", "zorbena", [], {"ZORBENA_DATA": nowhere}, 1,
         [no_data_note, r"zorbena: cannot open a display.*"], ""),
        ("replay version", "zorbena-replay", ["--version"], {}, 0, [], rf"zorbena-replay {re.escape(args.version)}\n"),
        ("replay help", "zorbena-replay", ["--help"], {}, 0, [], r"Usage: zorbena-replay (.*\n)*"),
        ("replay short help", "zorbena-replay", ["-h"], {}, 0, [], r"Usage: zorbena-replay (.*\n)*"),
        ("replay help into a full device", "zorbena-replay", ["--help"], {}, 1,
         [r"zorbena-replay: cannot write the help: No space left on device"], WrittenTo("/dev/full")),
        ("replay a prefix of an option", "zorbena-replay", ["--sta", script], {}, 2,
         [r"zorbena-replay: unknown option --sta" + SEE_HELP], ""),
        ("replay png into an empty name", "zorbena-replay", ["--png", "", script], {}, 2,
         [r"zorbena-replay: --png needs a folder, not an empty name" + SEE_HELP], ""),
        ("replay png with an option for its folder", "zorbena-replay", ["--png", "--state", script], {}, 2,
         [r"zorbena-replay: --png needs a folder, not the option --state" + SEE_HELP], ""),
        ("replay pictures into an empty name", "zorbena-replay", ["--pictures=", script], {}, 2,
         [r"zorbena-replay: --pictures needs a file, not an empty name" + SEE_HELP], ""),
        ("replay data folder without res", "zorbena-replay", ["--data", empty, script], {}, 2,
         [rf"zorbena-replay: the data folder {re.escape(empty)} holds no readable res/ folder \(No such file or directory\)"], ""),
        ("replay a script named like an option", "zorbena-replay", ["--", "--state"], {}, 2,
         [r"zorbena-replay: cannot read --state: No such file or directory"], ""),
        ("replay unknown option", "zorbena-replay", ["--fast", script], {}, 2,
         [r"zorbena-replay: unknown option --fast" + SEE_HELP], ""),
        ("replay without a script", "zorbena-replay", ["--state"], {}, 2,
         [r"zorbena-replay: no script given" + SEE_HELP], ""),
        ("replay with two scripts", "zorbena-replay", [script, script], {}, 2,
         [rf"zorbena-replay: unexpected argument {re.escape(script)}" + SEE_HELP], ""),
        ("replay png without a folder", "zorbena-replay", [script, "--png"], {}, 2,
         [rf"zorbena-replay: unexpected argument --png" + SEE_HELP], ""),
        ("replay data folder missing", "zorbena-replay", ["--data", nowhere, script], {}, 2,
         [rf"zorbena-replay: cannot read the data folder {re.escape(nowhere)}: No such file or directory"], ""),
        ("replay ZORBENA_DATA nowhere is passed over once", "zorbena-replay", [script], {"ZORBENA_DATA": nowhere}, 0,
         [no_data_note], Exact(trace)),
        ("replay empty script", "zorbena-replay", [os.devnull], {}, 2,
         [rf"zorbena-replay: {re.escape(os.devnull)} is empty"], ""),
        ("replay folder as the script", "zorbena-replay", [empty], {}, 2,
         [rf"zorbena-replay: cannot read {re.escape(empty)}: Is a directory"], ""),
        ("replay missing script", "zorbena-replay", [nowhere], {}, 2,
         [rf"zorbena-replay: cannot read {re.escape(nowhere)}: No such file or directory"], ""),
        ("replay endless script", "zorbena-replay", ["/dev/zero"], {}, 2,
         [r"zorbena-replay: /dev/zero is larger than 16 MiB, the most a script may have"], ""),
        ("replay pictures into a missing folder", "zorbena-replay", ["--png", nowhere, script], {}, 1,
         [rf"zorbena-replay: cannot write {re.escape(nowhere)}/frame-000000\.png: No such file or directory"],
         partial_trace),
        ("replay pictures into a file", "zorbena-replay", ["--png", a_file, script], {}, 1,
         [rf"zorbena-replay: cannot write {re.escape(a_file)}/frame-000000\.png: Not a directory"], partial_trace),
        ("replay short trace into a full device", "zorbena-replay", [script], {}, 1,
         [r"zorbena-replay: cannot write the trace: No space left on device"], WrittenTo("/dev/full")),
        ("replay long trace into a full device", "zorbena-replay", [long_script], {}, 1,
         [r"zorbena-replay: cannot write the trace: No space left on device"], WrittenTo("/dev/full")),
    ]



def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--zorbena", required=True)
    parser.add_argument("--replay", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--replays", required=True)
    args = parser.parse_args()
    args.replays = os.path.abspath(args.replays)
    programs = {"zorbena": os.path.abspath(args.zorbena), "zorbena-replay": os.path.abspath(args.replay)}
    # No runtime folder either: the game must not let the Wayland client
    # library complain about it while SDL looks for a display.
    environment = {k: v for k, v in os.environ.items()
                   if k not in ("DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "ZORBENA_DATA")}
    failures = 0
    with tempfile.TemporaryDirectory(prefix="zorbena-command-line-") as scratch:
        for name, program, arguments, extra, status, errors, output, *kept in cases(args, scratch):
            with open(output if isinstance(output, WrittenTo) else os.devnull, "w") as target:
                done = subprocess.run([programs[program], *arguments], cwd=scratch,
                                      env={**environment, **extra}, stdin=subprocess.DEVNULL,
                                      stdout=target if isinstance(output, WrittenTo) else subprocess.PIPE,
                                      stderr=subprocess.PIPE, text=True, timeout=60)
            lines = done.stderr.splitlines()
            problems = []
            if done.returncode != status:
                problems.append(f"exit code {done.returncode}, wanted {status}")
            expected_errors = [line.format(program=program) for line in errors]
            if len(lines) != len(expected_errors) or not all(
                    re.fullmatch(pattern, line) for pattern, line in zip(expected_errors, lines)):
                problems.append(f"standard error {lines!r}, wanted {expected_errors!r}")
            if isinstance(output, Exact):
                if done.stdout != output:
                    problems.append("standard output is not the expected trace")
            elif isinstance(output, WrittenTo):
                pass
            elif not re.fullmatch(output, done.stdout):
                problems.append(f"standard output {done.stdout[:300]!r}")
            for path, text in (kept[0] if kept else Keeps()).items():
                with open(path) as f:
                    if f.read() != text:
                        problems.append(f"{path} was changed")
            leftovers = [name for name in os.listdir(scratch) if name.startswith(".")]
            if leftovers:
                problems.append(f"files left beside the recording: {leftovers}")
            print(f"{'FAIL' if problems else 'ok'}: {name}: {program} {' '.join(arguments)}")
            for problem in problems:
                print(f"    {problem}")
            failures += bool(problems)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
