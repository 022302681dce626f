#!/usr/bin/env python3
"""Writes a replay script of long, seeded random play for zorbena-replay.

    make_soak_script.py [--frames N] [--seed S] [--output FILE]

The same frames and seed always give the same script. The play mixes throws
of every power and angle (the button held for 0 to 130 frames, the cursor
wandering over the whole client area and outside it), restarts with X, F1/F2
mode switches, lost devices recovered by deactivation and reactivation,
plain activation changes, the right button and the other keys the game reads,
held, repeated and released. The script ends by its frame count.
"""

import argparse
import random
import sys

GAME_KEYS = ["Up", "Down", "Left", "Right", "Return", "Z", "Space", "C", "V"]

# Cursor positions: the 640 x 480 client area of mode 2 and a margin around
# it, so that every mode sees positions inside and outside its client area.
X_RANGE = (-80, 720)
Y_RANGE = (-80, 560)


class Script:
    def __init__(self, frames, rng):
        self.frames = frames
        self.rng = rng
        self.events = []
        self.held_keys = set()

    def add(self, frame, text):
        self.events.append(f"{frame} {text}")

    def random_move(self, frame):
        x = self.rng.randint(*X_RANGE)
        y = self.rng.randint(*Y_RANGE)
        self.add(frame, f"move {x} {y}")

    # Each action starts at `frame` and returns the frame after it; the
    # caller keeps every action inside the script's frame count.

    def throw(self, frame):
        self.random_move(frame)
        self.add(frame, "ldown")
        hold = self.rng.randint(0, 130)
        for step in range(1, hold + 1):
            if self.rng.random() < 0.15:
                self.random_move(frame + step)
        self.add(frame + hold, "lup")
        return frame + hold + self.rng.randint(1, 400)

    def restart(self, frame):
        self.add(frame, "keydown X")
        up = frame + self.rng.randint(0, 20)
        self.add(up, "keyup X")
        return up + self.rng.randint(1, 120)

    def mode_switch(self, frame):
        key = self.rng.choice(["F1", "F2"])
        self.add(frame, f"keydown {key}")
        up = frame + self.rng.randint(0, 10)
        self.add(up, f"keyup {key}")
        return up + self.rng.randint(1, 60)

    def device_loss(self, frame):
        self.add(frame, "devicelost")
        away = frame + self.rng.randint(0, 90)
        self.add(away, "deactivate")
        back = away + self.rng.randint(0, 30)
        self.add(back, "activate")
        return back + self.rng.randint(1, 120)

    def activation_change(self, frame):
        self.add(frame, "deactivate")
        back = frame + self.rng.randint(0, 60)
        self.add(back, "activate")
        return back + self.rng.randint(1, 60)

    def game_key(self, frame):
        key = self.rng.choice(GAME_KEYS)
        if key in self.held_keys:
            if self.rng.random() < 0.5:
                self.add(frame, f"keyrepeat {key}")
            else:
                self.add(frame, f"keyup {key}")
                self.held_keys.discard(key)
        else:
            self.add(frame, f"keydown {key}")
            self.held_keys.add(key)
        return frame + self.rng.randint(0, 40)

    def right_click(self, frame):
        self.random_move(frame)
        self.add(frame, "rdown")
        up = frame + self.rng.randint(0, 30)
        self.add(up, "rup")
        return up + self.rng.randint(1, 30)

    def idle(self, frame):
        length = self.rng.randint(1, 300)
        for step in range(0, length, 7):
            self.random_move(frame + step)
        return frame + length


ACTIONS = [
    (Script.throw, 50),
    (Script.restart, 5),
    (Script.mode_switch, 6),
    (Script.device_loss, 2),
    (Script.activation_change, 4),
    (Script.game_key, 15),
    (Script.right_click, 5),
    (Script.idle, 8),
]
# The longest any action can run, so that the last one still ends in time.
LONGEST_ACTION = 600


def make_script(frames, seed):
    rng = random.Random(seed)
    script = Script(frames, rng)
    actions = [action for action, _ in ACTIONS]
    weights = [weight for _, weight in ACTIONS]
    frame = 0
    while frame + LONGEST_ACTION < frames:
        action = rng.choices(actions, weights)[0]
        frame = action(script, frame)
    lines = [
        f"# {frames} frames of seeded random play (make_soak_script.py --frames {frames} --seed {seed})",
        f"seed {seed}",
        "mode 2",
        f"frames {frames}",
    ]
    return "\n".join(lines + script.events) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--frames", type=int, default=216000, help="frames to run (default: an hour at 60 fps)")
    parser.add_argument("--seed", type=int, default=1, help="random seed, also the game's calendar time")
    parser.add_argument("--output", help="file to write (default: standard output)")
    args = parser.parse_args()
    if args.frames < 0 or not 0 <= args.seed < 2**32:
        parser.error("frames must not be negative and the seed must fit 32 bits")
    text = make_script(args.frames, args.seed)
    if args.output:
        with open(args.output, "w", encoding="utf-8") as output:
            output.write(text)
    else:
        sys.stdout.write(text)


if __name__ == "__main__":
    main()
