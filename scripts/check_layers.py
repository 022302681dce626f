#!/usr/bin/env python3
"""Refuses an include that runs back up the platform core's rooms, and a
backend's include of the core past its contract.

The core's rooms are layered from the bottom up in the order CMakeLists.txt
gives (ZORBENA_PLATFORM_ROOMS); a room may include the headers at platform/'s
root, its own headers and those of the rooms below it, never one above it.
The build refuses such a call at link time; this says which include it is.
A backend (BACKENDS) may include the headers at platform/'s root, where
backend.h and backend_core.h are the whole contract with the core, and its
own headers: never a room's.
Prints each offending include and exits 1 when there is one.
  scripts/check_layers.py [TREE]   (TREE: the source tree, by default this one)"""
import os
import re
import sys

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
INCLUDE = re.compile(r'^\s*#\s*include\s+"platform/([a-z0-9_]+)/')
BACKENDS = ("sdl", "web", "headless")


def rooms_in_order():
    with open(os.path.join(ROOT, "CMakeLists.txt")) as file:
        found = re.search(r"set\(ZORBENA_PLATFORM_ROOMS ([a-z0-9_ ]+)\)", file.read())
    if not found:
        sys.exit("check_layers: no ZORBENA_PLATFORM_ROOMS in CMakeLists.txt")
    return found.group(1).split()


def includes(folder):
    """Each platform folder included by a source of `folder`: (path, line number, folder, line)."""
    for name in sorted(os.listdir(folder)):
        if not name.endswith((".cpp", ".h")):
            continue
        path = os.path.join(folder, name)
        with open(path, encoding="utf-8") as file:
            for number, line in enumerate(file, 1):
                match = INCLUDE.match(line)
                if match:
                    yield os.path.relpath(path, ROOT), number, match.group(1), line.strip()


def main():
    rooms = rooms_in_order()
    level = {room: index for index, room in enumerate(rooms)}
    problems = []
    for backend in BACKENDS:
        for path, number, target, line in includes(os.path.join(ROOT, "platform", backend)):
            if target != backend:
                problems.append("%s:%d: the backend %s includes platform/%s/, past its contract "
                                "(platform/backend.h, platform/backend_core.h): %s"
                                % (path, number, backend, target, line))
    for room in rooms:
        for path, number, target, line in includes(os.path.join(ROOT, "platform", room)):
            if target not in level:
                problems.append("%s:%d: platform/%s is no room of the core: %s" % (path, number, target, line))
            elif level[target] > level[room]:
                problems.append("%s:%d: the room %s includes %s, which stands above it (%s)"
                                % (path, number, room, target, " < ".join(rooms)))
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
