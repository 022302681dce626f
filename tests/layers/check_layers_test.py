#!/usr/bin/env python3
"""scripts/check_layers.py on small trees: what it lets through and what it
refuses, each case one include added to a tree that passes."""
import os
import subprocess
import sys
import tempfile

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check_layers.py")
ROOMS = ("base", "text", "win32")
BACKENDS = ("sdl", "web", "headless")

# (what, file, included header, refused, the message's telling words)
CASES = [
    ("a room includes its own header", "platform/text/a.cpp", "platform/text/a.h", False, ""),
    ("a room includes a room below it", "platform/win32/a.cpp", "platform/base/a.h", False, ""),
    ("a room includes a root header", "platform/base/a.cpp", "platform/win32.h", False, ""),
    ("a room includes a room above it", "platform/base/a.cpp", "platform/win32/a.h", True, "stands above it"),
    ("a room includes a backend", "platform/win32/a.cpp", "platform/sdl/a.h", True, "no room of the core"),
    ("a backend includes its own header", "platform/sdl/a.cpp", "platform/sdl/a.h", False, ""),
    ("a backend includes the contract", "platform/web/a.cpp", "platform/backend_core.h", False, ""),
    ("a backend includes a room", "platform/headless/a.h", "platform/win32/a.h", True, "past its contract"),
    ("a backend includes the lowest room", "platform/sdl/a.cpp", "platform/base/a.h", True, "past its contract"),
    ("a backend includes another backend", "platform/web/a.cpp", "platform/sdl/a.h", True, "past its contract"),
]


def make_tree(root):
    with open(os.path.join(root, "CMakeLists.txt"), "w") as file:
        file.write("set(ZORBENA_PLATFORM_ROOMS %s)\n" % " ".join(ROOMS))
    for folder in ROOMS + BACKENDS:
        os.makedirs(os.path.join(root, "platform", folder))
        for name in ("a.h", "a.cpp"):
            with open(os.path.join(root, "platform", folder, name), "w") as file:
                file.write('#include "platform/win32.h"\n')


def check(root):
    run = subprocess.run([sys.executable, CHECKER, root], capture_output=True, text=True)
    return run.returncode, run.stdout


def main():
    failures = []
    with tempfile.TemporaryDirectory() as root:
        make_tree(root)
        status, output = check(root)
        if status != 0:
            failures.append("the tree without any case is refused: %s" % output)
        for what, path, header, refused, words in CASES:
            target = os.path.join(root, path)
            with open(target) as file:
                before = file.read()
            with open(target, "a") as file:
                file.write('#include "%s"\n' % header)
            status, output = check(root)
            with open(target, "w") as file:
                file.write(before)
            if (status != 0) != refused:
                failures.append("%s: %s" % (what, "let through" if refused else "refused: " + output.strip()))
            elif refused and (words not in output or path + ":2:" not in output):
                failures.append("%s: refused without saying where or why: %s" % (what, output.strip()))
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
