#!/usr/bin/env python3
"""Refuses an include that runs back up the platform core's rooms.

The core's rooms are layered from the bottom up in the order CMakeLists.txt
gives (ZORBENA_PLATFORM_ROOMS); a room may include the headers at platform/'s
root, its own headers and those of the rooms below it, never one above it.
The build refuses such a call at link time; this says which include it is.
Prints each offending include and exits 1 when there is one."""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
INCLUDE = re.compile(r'^\s*#\s*include\s+"platform/([a-z0-9_]+)/')


def rooms_in_order():
    with open(os.path.join(ROOT, "CMakeLists.txt")) as file:
        found = re.search(r"set\(ZORBENA_PLATFORM_ROOMS ([a-z0-9_ ]+)\)", file.read())
    if not found:
        sys.exit("check_layers: no ZORBENA_PLATFORM_ROOMS in CMakeLists.txt")
    return found.group(1).split()


def main():
    rooms = rooms_in_order()
    level = {room: index for index, room in enumerate(rooms)}
    problems = []
    for room in rooms:
        folder = os.path.join(ROOT, "platform", room)
        for name in sorted(os.listdir(folder)):
            if not name.endswith((".cpp", ".h")):
                continue
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8") as file:
                for number, line in enumerate(file, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    target = match.group(1)
                    if target not in level:
                        problems.append("%s:%d: platform/%s is no room of the core: %s"
                                        % (os.path.relpath(path, ROOT), number, target, line.strip()))
                    elif level[target] > level[room]:
                        problems.append("%s:%d: the room %s includes %s, which stands above it (%s)"
                                        % (os.path.relpath(path, ROOT), number, room, target, " < ".join(rooms)))
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
