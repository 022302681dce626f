#!/usr/bin/env python3
"""The page in a real browser: headless Chromium loads it from a local static
server and plays as a player would; the canvas' pictures must equal
zorbena-replay's pictures of the same input, pixel for pixel.

  web_test.py play PAGE REPLAY CHROMIUM DIALOG_PICTURE
      the dialog on the canvas against the desktop's painting of it
      (DIALOG_PICTURE writes that as a PPM); START in the dialog, the title's click, a throw; every 15th frame's
      canvas against `zorbena-replay --png` of the script the page kept of
      that play; the page's console without errors or warnings; the canvas
      shown crisp at 2:1.
  web_test.py fullscreen PAGE REPLAY CHROMIUM DIALOG_PICTURE
      the same from the dialog's full-screen choice: the canvas in the
      browser's full screen from the title's click on, the picture at 4:3
      with bars, the mouse mapped onto the 320 x 240 picture.
  web_test.py recording PAGE REPLAY CHROMIUM RECORDING
      RECORDING chosen in the page's file input: the page starts again and
      shows it from the dialog on, every 15th frame against `zorbena-replay
      --png` of it; then a broken script gets the desktop's message.
  web_test.py missing_atlas PAGE REPLAY CHROMIUM PACKAGER
      the page with a data package without res/image.bmp: the line under the
      canvas is the message the game shows on the desktop (the replay's
      `message` line for a data folder without it).
"""
import base64
import contextlib
import functools
import http.server
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cdp import Browser  # noqa: E402

WIDTH, HEIGHT = 320, 240
CAPTURE_EVERY = 15


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


@contextlib.contextmanager
def serve(folder):
    handler = functools.partial(QuietHandler, directory=folder)
    handler.extensions_map = dict(QuietHandler.extensions_map, **{".wasm": "application/wasm"})
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    try:
        yield "http://127.0.0.1:%d/index.html" % server.server_address[1]
    finally:
        server.shutdown()
        server.server_close()


def read_png_rgb(path):
    """The RGB rows of an 8-bit RGB, non-interlaced PNG (as the replay writes)."""
    with open(path, "rb") as file:
        data = file.read()
    position, idat, header = 8, b"", None
    while position < len(data):
        length, kind = struct.unpack(">I4s", data[position:position + 8])
        chunk = data[position + 8:position + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", chunk)
        elif kind == b"IDAT":
            idat += chunk
        position += 12 + length
    width, height, depth, colour, _, _, interlace = header
    assert depth == 8 and colour == 2 and interlace == 0, "unexpected PNG format in " + path
    raw = zlib.decompress(idat)
    stride = width * 3
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - 3] if x >= 3 else 0
            up = previous[x]
            corner = previous[x - 3] if x >= 3 else 0
            if kind == 1:
                line[x] = (line[x] + left) & 255
            elif kind == 2:
                line[x] = (line[x] + up) & 255
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[x] = (line[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(bytes(line))
        previous = line
    return width, height, b"".join(rows)


def desktop_dialog(program):
    """The desktop's dialog picture: width, height, RGB rows."""
    data = subprocess.run([program], stdout=subprocess.PIPE, check=True).stdout
    magic, size, depth, pixels = data.split(b"\n", 3)
    assert magic == b"P6" and depth == b"255"
    width, height = (int(n) for n in size.split())
    return width, height, pixels


def first_difference(expected, actual, width):
    for i in range(0, len(expected), 3):
        if expected[i:i + 3] != actual[i:i + 3]:
            return "pixel (%d, %d): replay %s, page %s" % (
                i // 3 % width, i // 3 // width, expected[i:i + 3].hex(), actual[i:i + 3].hex())
    return None


# The page's frames, every CAPTURE_EVERY-th, as RGB in base64, caught the
# moment each is put on the canvas.
CAPTURE = """
(() => {
  const canvas = document.getElementById('canvas');
  // Read through a copy of the test's own, so that the page's canvas is
  // never read back.
  const copy = document.createElement('canvas');
  copy.width = 320;
  copy.height = 240;
  const context = copy.getContext('2d', {willReadFrequently: true});
  window.zorbenaTest = {captured: {}, lastFrame: -1};
  canvas.addEventListener('zorbenaframe', (event) => {
    const frame = event.detail;
    zorbenaTest.lastFrame = frame;
    if (frame % %EVERY% !== 0) return;
    context.drawImage(canvas, 0, 0);
    const rgba = context.getImageData(0, 0, copy.width, copy.height).data;
    let text = '';
    for (let i = 0; i < rgba.length; i += 4) text += String.fromCharCode(rgba[i], rgba[i + 1], rgba[i + 2]);
    zorbenaTest.captured[frame] = btoa(text);
  });
  return true;
})()
""".replace("%EVERY%", str(CAPTURE_EVERY))


def canvas_box(browser):
    return browser.evaluate(
        "(() => { const b = document.getElementById('canvas').getBoundingClientRect();"
        " return [b.left, b.top, b.width, b.height]; })()")


def wait_frame(browser, frame):
    browser.wait_for("window.zorbenaTest && zorbenaTest.lastFrame >= %d" % frame, what="frame %d" % frame)
    return browser.evaluate("zorbenaTest.lastFrame")


def picture_to_page(browser, x, y):
    """Page coordinates of picture pixel (x, y)'s middle: the picture fills
    the canvas' box at 4:3, centred (at 2:1 in a 640 x 480 window)."""
    left, top, width, height = canvas_box(browser)
    scale = min(width / WIDTH, height / HEIGHT)
    return (left + (width - WIDTH * scale) / 2 + (x + 0.5) * scale,
            top + (height - HEIGHT * scale) / 2 + (y + 0.5) * scale)


# The dialog's clicks for a mode, from its layout (90 x 115 units): the
# radio button of full screen at (45, 45), START's middle at (44, 72).
DIALOG_CLICKS = {2: [(44, 72)], 0: [(45, 45), (44, 72)]}


# The canvas' pixels now, as RGB in base64, through a copy of the test's own.
READ_CANVAS = """
(() => {
  const canvas = document.getElementById('canvas');
  const copy = document.createElement('canvas');
  copy.width = canvas.width;
  copy.height = canvas.height;
  const context = copy.getContext('2d', {willReadFrequently: true});
  context.drawImage(canvas, 0, 0);
  const rgba = context.getImageData(0, 0, copy.width, copy.height).data;
  let text = '';
  for (let i = 0; i < rgba.length; i += 4) text += String.fromCharCode(rgba[i], rgba[i + 1], rgba[i + 2]);
  return [copy.width, copy.height, btoa(text)];
})()
"""


def open_at_dialog(browser, url):
    """Loads the page and waits for the screen-mode dialog: it is on the
    canvas once the game runs (its canvas is the dialog's size, never the
    picture's)."""
    browser.call("Page.navigate", url=url)
    browser.wait_for("window.Module && Module.zorbena && document.getElementById('canvas').width !== 320",
                     what="the screen-mode dialog")


def play(page, replay, chromium, mode, dialog_picture):
    failures = []
    with serve(page) as url:
        browser = Browser(chromium)
        try:
            open_at_dialog(browser, url)
            dialog_width, dialog_height, dialog = browser.evaluate(READ_CANVAS)
            browser.evaluate(CAPTURE)
            left, top, width, height = canvas_box(browser)
            for x, y in DIALOG_CLICKS[mode]:
                browser.click(left + width * x // 90, top + height * y // 115)
            wait_frame(browser, 0)
            if mode == 2:
                left, top, width, height = canvas_box(browser)
                if (width, height) != (640, 480):
                    failures.append("the canvas is shown at %gx%g, not 640x480 (mode 2)" % (width, height))
            rendering = browser.evaluate("getComputedStyle(document.getElementById('canvas')).imageRendering")
            if rendering != "pixelated":
                failures.append("the canvas is not shown crisp: image-rendering " + str(rendering))
            # The title's prompt comes at about frame 100; a click (which
            # also grants the full screen the device asks for), then a throw.
            wait_frame(browser, 120)
            browser.click(*picture_to_page(browser, 160, 150))
            if mode == 0:
                browser.wait_for("document.fullscreenElement === document.getElementById('canvas')",
                                 what="the canvas in full screen")
            now = wait_frame(browser, 180)
            aim = picture_to_page(browser, 250, 50)
            browser.move(*aim)
            browser.press(*aim)
            wait_frame(browser, now + 48)
            browser.release(*aim)
            now = wait_frame(browser, now + 48 + 150)
            if mode == 2:
                # F2: a step back to the 320 x 240 window, shown 1:1; X: ten new bricks.
                browser.key("F2", "F2", 0x71)
                now = wait_frame(browser, now + 30)
                left, top, width, height = canvas_box(browser)
                if (width, height) != (320, 240):
                    failures.append("after F2 the canvas is shown at %gx%g, not 320x240" % (width, height))
                browser.key("x", "KeyX", 0x58)
                now = wait_frame(browser, now + 30)
                # The page's blur deactivates the game: no frame runs until its focus.
                browser.evaluate("window.dispatchEvent(new Event('blur'))")
                stopped = browser.evaluate("zorbenaTest.lastFrame")
                time.sleep(0.5)
                if browser.evaluate("zorbenaTest.lastFrame") > stopped + 1:
                    failures.append("frames ran while the page had no focus")
                browser.evaluate("window.dispatchEvent(new Event('focus'))")
                now = wait_frame(browser, now + 30)
            # One look at all of it, between two frames.
            script, captured, last, played, audio = browser.evaluate(
                "[Module.zorbena.recording(), zorbenaTest.captured, zorbenaTest.lastFrame, Module.zorbena.played,"
                " Module.zorbena.audio && Module.zorbena.audio.state]")
            problems = list(browser.problems)
        finally:
            browser.close()
    width, height, expected = desktop_dialog(dialog_picture)
    if (dialog_width, dialog_height) != (width, height):
        failures.append("the page's dialog is %dx%d, the desktop's %dx%d" % (dialog_width, dialog_height, width, height))
    elif base64.b64decode(dialog) != expected:
        failures.append("the page's dialog differs from the desktop's: " +
                        first_difference(expected, base64.b64decode(dialog), width))
    else:
        print("the page's dialog (%dx%d) is the desktop's, pixel for pixel" % (width, height))
    # The page's script is played as it stands: its header counts the
    # frames shown so far and names the dialog's choice.
    replay_script = script
    print("the page's script:\n" + replay_script)
    header = dict(line.split()[:2] for line in script.splitlines()[:3] if len(line.split()) >= 2)
    if header.get("frames") != str(last + 1) or header.get("mode") != str(mode):
        failures.append("the page's script has the header %s, not frames %d and mode %d" % (header, last + 1, mode))
    events = [line for line in script.splitlines() if re.match(r"\d", line)]
    if not any(" ldown" in line for line in events) or not played:
        failures.append("the page took no clicks or started no sound")
    if audio != "running":
        failures.append("the page's audio is %s after the clicks, not running" % audio)
    with tempfile.TemporaryDirectory(prefix="zorbena-web-") as scratch:
        script_path = os.path.join(scratch, "page.replay")
        with open(script_path, "w") as file:
            file.write(replay_script)
        trace = subprocess.run([replay, "--png", scratch, script_path], stdout=subprocess.PIPE, text=True)
        if trace.returncode != 0:
            failures.append("zorbena-replay refused the page's script")
        sounds = [int(line.split()[1]) for line in trace.stdout.splitlines() if line.startswith("sound ")]
        if played != sounds:
            failures.append("the page started the voices %s, the replay the slots %s" % (played, sounds))
        compared = 0
        for frame in sorted(int(f) for f in captured):
            if frame > last:
                continue
            width, height, expected = read_png_rgb(os.path.join(scratch, "frame-%06d.png" % frame))
            actual = base64.b64decode(captured[str(frame)])
            compared += 1
            if (width, height) != (WIDTH, HEIGHT) or expected != actual:
                failures.append("frame %d differs from the replay's: %s" % (
                    frame, first_difference(expected, actual, width) or "size"))
        print("compared %d frames of %d with the replay's pictures; sounds started: %s" % (compared, last + 1, played))
        missing = [f for f in range(0, last + 1, CAPTURE_EVERY) if str(f) not in captured]
        if missing:
            failures.append("frames %s were not shown" % missing)
    failures += problems
    return failures


def missing_atlas(page, replay, chromium, packager):
    failures = []
    with tempfile.TemporaryDirectory(prefix="zorbena-web-") as scratch:
        served = os.path.join(scratch, "page")
        shutil.copytree(page, served)
        data = os.path.join(scratch, "data")
        os.makedirs(os.path.join(data, "res"))
        for name in ("gon1.wav", "gon2.wav", "gon3.wav", "gon4.wav"):
            shutil.copy(os.path.join(os.path.dirname(os.path.abspath(replay)), "res", name), os.path.join(data, "res"))
        trace = subprocess.run([replay, "--data", data, "-"], input="frames 1\n", stdout=subprocess.PIPE, text=True)
        messages = [line for line in trace.stdout.splitlines() if line.startswith("message ")]
        expected = messages[0][len('message "'):-1] if messages else None
        if not expected:
            return ["the replay without the atlas showed no message"]
        shutil.copy(os.path.join(page, "..", "stage", "res", "text.bin"), os.path.join(data, "res"))
        subprocess.run([sys.executable, packager, os.path.join(served, "zorbena.data"), "--preload",
                        os.path.join(data, "res") + "@/res", "--js-output=" + os.path.join(served, "zorbena-data.js")],
                       check=True, env=dict(os.environ, NODE_PATH="/usr/share/nodejs"), stdout=subprocess.DEVNULL)
        with serve(served) as url:
            browser = Browser(chromium)
            try:
                open_at_dialog(browser, url)
                browser.key("Enter", "Enter", 13)
                line = browser.wait_for(
                    "document.getElementById('status').textContent",
                    what="the line under the canvas")
            finally:
                browser.close()
        print("the page's line: %r; the desktop's message: %r" % (line, expected))
        if line != expected:
            failures.append("the page's line %r is not the desktop's message %r" % (line, expected))
    return failures


def open_recording(page, replay, chromium, recording):
    """A recording chosen in the page: the page starts again and shows it
    from the dialog on; its frames against zorbena-replay --png of it, and
    the page's line when it ends. A file that is no script: the desktop's
    message on the page."""
    failures = []
    with tempfile.TemporaryDirectory(prefix="zorbena-web-") as scratch:
        trace = subprocess.run([replay, "--png", scratch, recording], stdout=subprocess.PIPE, text=True)
        if trace.returncode != 0:
            return ["zorbena-replay refused " + recording]
        frames = sum(1 for line in trace.stdout.splitlines() if line.startswith("frame "))
        broken = os.path.join(scratch, "broken.replay")
        with open(broken, "w") as file:
            file.write("frames 10\n3 move 1\n")
        refused = subprocess.run([replay, broken],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True).stderr.strip()
        with serve(page) as url:
            browser = Browser(chromium)
            try:
                browser.call("Page.addScriptToEvaluateOnNewDocument",
                             source="window.addEventListener('DOMContentLoaded', () => %s);" % CAPTURE)
                open_at_dialog(browser, url)
                browser.choose_file("#open-replay", recording)
                browser.wait_for("window.zorbenaTest && zorbenaTest.lastFrame === %d" % (frames - 1),
                                 what="the recording's last frame", timeout=120)
                captured, line = browser.evaluate(
                    "[zorbenaTest.captured, document.getElementById('status').textContent]")
                browser.wait_for("document.getElementById('status').textContent.indexOf('ended') >= 0",
                                 what="the end of the recording")
                browser.choose_file("#open-replay", broken)
                shown = browser.wait_for(
                    "document.getElementById('status').textContent.indexOf('line') >= 0 &&"
                    " document.getElementById('status').textContent", what="the refusal of a broken script")
                problems = [p for p in browser.problems if "broken.replay" not in p]
            finally:
                browser.close()
        print("the page's line while it played: %r" % line)
        if os.path.basename(recording) not in line:
            failures.append("the page does not say which recording it shows: %r" % line)
        compared = 0
        for frame in sorted(int(f) for f in captured):
            width, height, expected = read_png_rgb(os.path.join(scratch, "frame-%06d.png" % frame))
            compared += 1
            if expected != base64.b64decode(captured[str(frame)]):
                failures.append("frame %d of the recording differs from the replay's: %s" % (
                    frame, first_difference(expected, base64.b64decode(captured[str(frame)]), width)))
        print("compared %d frames of %d with the replay's pictures" % (compared, frames))
        if compared < frames // CAPTURE_EVERY:
            failures.append("only %d of the recording's frames were shown" % compared)
        desktop = refused.replace("zorbena-replay: ", "zorbena: ")
        print("a broken script: the page says %r, the desktop %r" % (shown, refused))
        if shown != desktop:
            failures.append("the page's refusal %r is not the desktop's %r" % (shown, desktop))
        failures += problems
    return failures


def main():
    scenario, page, replay, chromium = sys.argv[1:5]
    if scenario == "recording":
        failures = open_recording(page, replay, chromium, sys.argv[5])
    elif scenario == "play":
        failures = play(page, replay, chromium, 2, sys.argv[5])
    elif scenario == "fullscreen":
        failures = play(page, replay, chromium, 0, sys.argv[5])
    else:
        failures = missing_atlas(page, replay, chromium, sys.argv[5])
    for failure in failures:
        print("FAIL: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
