#!/usr/bin/env python3
"""`cmake --install` into a scratch prefix, and what a desktop finds there.

    installed_layout.py --build DIR --source DIR --app-id ID --version VERSION

Checks the files under the prefix, the desktop entry and the metainfo with
their validators, the man pages (groff without warnings, the options the
same as --help gives), the theme icons against the window icon's pixels,
the installed zorbena-replay finding its data from another folder, and the
version in debian/changelog.
"""

import argparse
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree
import zlib

ICON_SIZES = [16, 32, 48, 64, 128, 256]
DATA_FILES = ["image.bmp", "gon1.wav", "gon2.wav", "gon3.wav", "gon4.wav"]


class Checks:
    def __init__(self):
        self.failures = 0

    def check(self, label, condition, detail=""):
        print(f"{'ok' if condition else 'FAIL'}: {label}")
        if not condition:
            self.failures += 1
            if detail:
                print("    " + str(detail).replace("\n", "\n    "))
        return condition


def read_png(path):
    """(width, height, rows of (r, g, b, a)) of an 8-bit RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    at, idat = 8, b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert (depth, colour, interlace) == (8, 6, 0), "not 8-bit RGBA without interlace"
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw, stride, rows, previous = zlib.decompress(idat), width * 4, [], bytes(width * 4)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - 4] if i >= 4 else 0
            up, up_left = previous[i], previous[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - up_left
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - up_left)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else up_left)) & 0xFF
        rows.append([tuple(line[x * 4:x * 4 + 4]) for x in range(width)])
        previous = bytes(line)
    return width, height, rows


def window_icons(source):
    """The window icon's pictures from res/icon_pixels.inc: {size: rows of (r, g, b, a)}."""
    with open(os.path.join(source, "res", "icon_pixels.inc")) as f:
        text = f.read()
    icons = {}
    for size, body in re.findall(r"kIcon(\d+)Pixels\[[^]]*\] = \{(.*?)\};", text, re.S):
        size = int(size)
        words = [int(word, 16) for word in re.findall(r"0x([0-9A-Fa-f]{8})", body)]
        icons[size] = [[(w >> 16 & 0xFF, w >> 8 & 0xFF, w & 0xFF, w >> 24) for w in words[y * size:(y + 1) * size]]
                       for y in range(size)]
    return icons


def run(command, **options):
    return subprocess.run(command, capture_output=True, text=True, timeout=120, **options)


def help_options(help_text):
    """{option with its argument: description} from --help."""
    return {m.group(1): " ".join(m.group(2).split())
            for m in re.finditer(r"^  (--[a-z-]+(?: [A-Z]+)?)\s{2,}(.*)$", help_text, re.M)}


def man_options(man_text):
    """{option with its argument: description} from the OPTIONS section of a man page."""
    section = re.search(r"^\.SH OPTIONS\n(.*?)^\.SH ", man_text, re.S | re.M).group(1)
    options = {}
    for entry in section.split(".TP\n")[1:]:
        head, _, body = entry.partition("\n")
        words = re.sub(r'^\.BI? ', "", head).replace("\\-", "-").replace('"', "").split()
        option = words[0] + (" " + words[1].upper() if len(words) > 1 else "")
        options[option] = " ".join(" ".join(line for line in body.splitlines() if not line.startswith(".")).split())
    return options


def same_description(a, b):
    return a.lower() == b.lower()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--app-id", required=True)
    parser.add_argument("--version", required=True)
    args = parser.parse_args()
    checks = Checks()
    app = args.app_id
    with tempfile.TemporaryDirectory(prefix="zorbena-install-") as scratch:
        prefix = os.path.join(scratch, "prefix")
        done = run(["cmake", "--install", args.build, "--prefix", prefix])
        if not checks.check("cmake --install", done.returncode == 0, done.stdout + done.stderr):
            return 1
        share = os.path.join(prefix, "share")

        for program in ["zorbena", "zorbena-replay"]:
            path = os.path.join(prefix, "bin", program)
            checks.check(f"bin/{program} is an executable", os.access(path, os.X_OK))
        for name in DATA_FILES:
            installed = os.path.join(share, "zorbena", "res", name)
            with open(os.path.join(args.source, "res", name), "rb") as original:
                same = os.path.exists(installed) and open(installed, "rb").read() == original.read()
            checks.check(f"share/zorbena/res/{name} is res/{name}", same)

        desktop = os.path.join(share, "applications", f"{app}.desktop")
        done = run(["desktop-file-validate", desktop])
        checks.check("desktop-file-validate", done.returncode == 0 and not done.stdout.strip(),
                     done.stdout + done.stderr)
        entry = dict(re.findall(r"^([A-Za-z\[\]]+)=(.*)$", open(desktop, encoding="utf-8").read(), re.M))
        # The menu starts the game by its installed path: the prefix's bin
        # folder need not be on the desktop session's PATH.
        expected_entry = {"Exec": os.path.join(prefix, "bin", "zorbena"), "Icon": app, "StartupWMClass": app, "Categories": "Game;ArcadeGame;",
                          "Name[ja]": "ゾルベナ", "Type": "Application"}
        for key, value in expected_entry.items():
            checks.check(f"desktop entry {key}={value}", entry.get(key) == value, f"it is {entry.get(key)!r}")
        checks.check("desktop entry has a generic English name", bool(entry.get("GenericName")))

        metainfo = os.path.join(share, "metainfo", f"{app}.metainfo.xml")
        done = run(["appstreamcli", "validate", "--no-net", metainfo])
        checks.check("appstreamcli validate --no-net", done.returncode == 0, done.stdout + done.stderr)
        component = ElementTree.parse(metainfo).getroot()
        checks.check("metainfo id is the app id", component.findtext("id") == app)
        checks.check("metainfo launches the desktop entry", component.findtext("launchable") == f"{app}.desktop")
        checks.check("metainfo has a description", len(component.findall("description/p")) > 0)
        release = component.find("releases/release")
        checks.check("metainfo release is the version", release is not None and release.get("version") == args.version)
        # The pictures are published nowhere but in the source tree, so the
        # metainfo names none; the README's say what its text says of the arrow.
        addresses = re.findall(r"https?://[^<\s]*", open(metainfo, encoding="utf-8").read())
        checks.check("metainfo names no address", not addresses, addresses)
        readme = open(os.path.join(args.source, "README.md"), encoding="utf-8").read()
        pictures = re.findall(r"^!\[(.*)\]\(docs/(.*\.png)\)$", readme, re.M)
        aiming = [caption for caption, name in pictures if name == "screenshot-aiming.png"]
        checks.check("the README's aiming picture says the arrow goes from blue to red",
                     len(aiming) == 1 and "from blue to red" in aiming[0] and "blue to red" in readme.split("## How to play")[1],
                     pictures)
        for name in {name for _, name in pictures}:
            checks.check(f"docs/{name} exists", os.path.exists(os.path.join(args.source, "docs", name)))

        icons = window_icons(args.source)
        for size in ICON_SIZES:
            path = os.path.join(share, "icons", "hicolor", f"{size}x{size}", "apps", f"{app}.png")
            if not checks.check(f"icon {size}x{size} installed", os.path.exists(path)):
                continue
            width, height, rows = read_png(path)
            picture = max((s for s in icons if size % s == 0), default=None)
            scale = size // picture if picture else 1
            same = picture and (width, height) == (size, size) and all(
                rows[y][x] == icons[picture][y // scale][x // scale] for y in range(size) for x in range(size))
            checks.check(f"icon {size}x{size} is the {picture}x{picture} window icon scaled {scale}:1", same)

        for program, page in [("zorbena", "man6/zorbena.6"), ("zorbena-replay", "man1/zorbena-replay.1")]:
            path = os.path.join(share, "man", page)
            if not checks.check(f"man page {page} installed", os.path.exists(path)):
                continue
            rendered = run(["man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", path],
                           env={**os.environ, "LC_ALL": "C.UTF-8", "MANROFFSEQ": "", "MANWIDTH": "80"})
            checks.check(f"{page} renders without warnings", rendered.returncode == 0 and not rendered.stderr,
                         rendered.stderr)
            from_help = help_options(run([os.path.join(prefix, "bin", program), "--help"]).stdout)
            from_man = man_options(open(path, encoding="utf-8").read())
            agree = from_help.keys() == from_man.keys() and all(
                same_description(from_help[o], from_man[o]) for o in from_help)
            checks.check(f"{program} --help and its man page give the same options", agree and from_help,
                         f"--help: {from_help}\nman: {from_man}")

        # From another folder, with no XDG folder holding data: only the
        # prefix's share/zorbena can give the atlas and the sounds.
        elsewhere = os.path.join(scratch, "elsewhere")
        os.mkdir(elsewhere)
        environment = {k: v for k, v in os.environ.items() if k != "ZORBENA_DATA"}
        environment.update(XDG_DATA_HOME=elsewhere, XDG_DATA_DIRS=elsewhere)
        script = os.path.join(os.path.abspath(args.source), "tests", "replays", "close.replay")
        done = run([os.path.join(prefix, "bin", "zorbena-replay"), script], cwd=elsewhere, env=environment)
        with open(script.replace(".replay", ".trace")) as f:
            expected = f.read()
        checks.check("the installed zorbena-replay finds its data from another folder",
                     done.returncode == 0 and done.stdout == expected and not done.stderr, done.stderr)
        shutil.rmtree(os.path.join(share, "zorbena"))
        done = run([os.path.join(prefix, "bin", "zorbena-replay"), script], cwd=elsewhere, env=environment)
        checks.check("without share/zorbena it says so and plays with the assets missing",
                     done.returncode == 0 and 'message "res/image.bmp"' in done.stdout and
                     done.stderr.count("no data folder found") == 1, done.stderr)

    changelog = open(os.path.join(args.source, "debian", "changelog"), encoding="utf-8").readline()
    checks.check("debian/changelog is at the version", re.match(rf"zorbena \({re.escape(args.version)}\)", changelog),
                 changelog)
    print(f"{checks.failures} checks failed" if checks.failures else "all checks passed")
    return 1 if checks.failures else 0


if __name__ == "__main__":
    sys.exit(main())
