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
      the same from the dialog's full-screen choice: the page in the
      browser's full screen from the title's click on, the picture at 4:3
      with bars, the mouse mapped onto the 320 x 240 picture.
  web_test.py touch_upright PAGE REPLAY CHROMIUM DIALOG_PICTURE
      a phone upright (390 x 844 at 3 device pixels a pixel), touch only:
      the page laid out for it, START and the title tapped (a tap's press
      and release sent at once), a held drag throws, the phone turned
      mid-round and the picture fitted again, a throw with a second finger
      down meanwhile ended by a cancelled touch, the on-page X, the page
      hidden; each press at the client pixel touched; compared with the
      replay of the page's script as above.
  web_test.py touch_turned PAGE REPLAY CHROMIUM DIALOG_PICTURE
      a phone on its side (844 x 390), touch only, full screen chosen in the
      dialog: the picture at 320 x 240 and a line saying what to tap until
      the title's tap grants the browser's full screen, a held drag's
      throw, the page's display-mode control to the window and back.
  web_test.py pad PAGE REPLAY CHROMIUM DIALOG_PICTURE
      a gamepad alone, through a scripted navigator.getGamepads: the dialog
      stepped through and START pressed, the title's press, the stick
      aiming, a throw by A, a charge ended by the pad pulled out, X, and the
      page's hold-free box (kept by the browser) with a charge started by
      one press and thrown by the next; compared with the replay as above.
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
# Where the touch scenarios leave their screenshots, to be looked at; none if unset.
SCREENSHOTS = os.environ.get("ZORBENA_WEB_SCREENSHOTS")


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


@contextlib.contextmanager
def serve(folder, handler_class=QuietHandler):
    handler = functools.partial(handler_class, directory=folder)
    handler.extensions_map = dict(handler_class.extensions_map, **{".wasm": "application/wasm"})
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
            help_line = browser.evaluate("document.getElementById('help').textContent")
            if "mouse" not in help_line:
                failures.append("the instructions beside the mouse do not speak of it: %r" % help_line)
            # The title's prompt comes at about frame 100; a click (which
            # also grants the full screen the device asks for), then a throw.
            wait_frame(browser, 120)
            browser.click(*picture_to_page(browser, 160, 150))
            if mode == 0:
                browser.wait_for("document.fullscreenElement === document.documentElement",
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
                failures += frames_while_away(browser, "blur", "the page had no focus")
                now = wait_frame(browser, now + 30)
            # One look at all of it, between two frames.
            script, captured, last, played, audio = final_look(browser)
            problems = list(browser.problems)
        finally:
            browser.close()
    failures += compare_dialog(dialog_picture, dialog_width, dialog_height, dialog)
    failures += against_replay(replay, mode, script, captured, last, played, audio)[0]
    failures += problems
    return failures


def compare_dialog(dialog_picture, dialog_width, dialog_height, dialog):
    """The page's dialog pixels against the desktop's painting of it."""
    width, height, expected = desktop_dialog(dialog_picture)
    if (dialog_width, dialog_height) != (width, height):
        return ["the page's dialog is %dx%d, the desktop's %dx%d" % (dialog_width, dialog_height, width, height)]
    if base64.b64decode(dialog) != expected:
        return ["the page's dialog differs from the desktop's: " +
                first_difference(expected, base64.b64decode(dialog), width)]
    print("the page's dialog (%dx%d) is the desktop's, pixel for pixel" % (width, height))
    return []


def frames_while_away(browser, event, what):
    """The page's `event` deactivates the game: no frame runs in half a
    second, until its focus comes back (given here)."""
    browser.evaluate("window.dispatchEvent(new Event('%s'))" % event)
    stopped = browser.evaluate("zorbenaTest.lastFrame")
    time.sleep(0.5)
    ran = browser.evaluate("zorbenaTest.lastFrame") > stopped + 1
    browser.evaluate("window.dispatchEvent(new Event('focus'))")
    return ["frames ran while " + what] if ran else []


def final_look(browser):
    """The page's recording, its captured frames, its last frame, the events it
    played and its sound's state, in one look between two frames."""
    return browser.evaluate(
        "[Module.zorbena.recording(), zorbenaTest.captured, zorbenaTest.lastFrame, Module.zorbena.played,"
        " Module.zorbena.audio && Module.zorbena.audio.state]")


def against_replay(replay, mode, script, captured, last, played, audio):
    """The page's script played by zorbena-replay: its pictures against the
    page's captured frames, its sounds against the page's voices. The
    failures, the script's event lines and the replay's trace."""
    failures = []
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
    return failures, events, trace.stdout


# A phone held upright and turned: CSS pixels, device pixels a CSS pixel.
PORTRAIT, LANDSCAPE, PHONE_SCALE = (390, 844), (844, 390), 3
# The lowest turned screen the panel beside the picture must fit: a small phone.
SMALL_LANDSCAPE, SMALL_PHONE_SCALE = (568, 320), 2
# START's height in the dialog's units of 115 (res/resources.cpp), and the
# least a finger's target may be, in CSS pixels.
START_HEIGHT, FINGER = 16, 44


def element_box(browser, selector):
    return browser.evaluate(
        "(() => { const b = document.querySelector('%s').getBoundingClientRect();"
        " return [b.left, b.top, b.width, b.height]; })()" % selector)


def tap_element(browser, selector):
    left, top, width, height = element_box(browser, selector)
    browser.tap(left + width / 2, top + height / 2)


def drag_throw(browser, start, aim, hold_frames):
    """A finger down on the picture, slid to the aim, held, lifted: the
    frame it was lifted before."""
    browser.touch("touchStart", start)
    now = browser.evaluate("zorbenaTest.lastFrame")
    for step in range(1, 5):
        browser.touch("touchMove", (start[0] + (aim[0] - start[0]) * step / 4,
                                    start[1] + (aim[1] - start[1]) * step / 4))
    wait_frame(browser, now + hold_frames)
    browser.touch("touchEnd")
    return browser.evaluate("zorbenaTest.lastFrame")


def fitted_layout(browser, what, largest):
    """The page as a phone shows it: the picture inside the screen at 4:3,
    a whole number of device pixels a picture pixel, crisp, its touches the
    game's; when `largest`, no larger whole scale would fit beside the
    controls; the controls at hand, large enough for a finger, clear of the
    picture, the whole panel in sight; the instructions speaking of touch."""
    failures = []
    left, top, width, height = canvas_box(browser)
    screen_width, screen_height, ratio, room_width, room_height, style, help_line, panel_hidden = browser.evaluate(
        "(() => { const room = document.getElementById('room');"
        " const panel = document.getElementById('panel');"
        " const s = getComputedStyle(document.getElementById('canvas'));"
        " return [innerWidth, innerHeight, devicePixelRatio, room.clientWidth, room.clientHeight,"
        " [s.imageRendering, s.touchAction], document.getElementById('help').textContent,"
        " panel.scrollHeight - panel.clientHeight]; })()")
    print("%s: the picture at %gx%g+%g+%g in %dx%d" % (what, width, height, left, top, screen_width, screen_height))
    if left < 0 or top < 0 or left + width > screen_width + 0.5 or top + height > screen_height + 0.5:
        failures.append("%s: the picture %gx%g+%g+%g is not inside the %dx%d screen" % (
            what, width, height, left, top, screen_width, screen_height))
    pixels = width * ratio / WIDTH
    if abs(pixels - round(pixels)) > 0.01 or abs(height * ratio / HEIGHT - pixels) > 0.01 or round(pixels) < 1:
        failures.append("%s: the picture %gx%g is not a whole number of device pixels a pixel at 4:3" % (
            what, width, height))
    elif largest and (round(pixels) + 1) / ratio * WIDTH <= room_width and \
            (round(pixels) + 1) / ratio * HEIGHT <= room_height:
        failures.append("%s: the picture %gx%g would fit larger in its %dx%d room" % (
            what, width, height, room_width, room_height))
    if style != ["pixelated", "none"]:
        failures.append("%s: the canvas' image-rendering and touch-action are %s" % (what, style))
    if panel_hidden > 1:
        failures.append("%s: %d pixels of the panel beside the picture are scrolled out of sight" % (
            what, panel_hidden))
    if "mouse" in help_line or "finger" not in help_line:
        failures.append("%s: the instructions do not speak of touch: %r" % (what, help_line))
    for selector in ("#new-bricks", "#display-mode"):
        b_left, b_top, b_width, b_height = element_box(browser, selector)
        if b_width < FINGER or b_height < FINGER:
            failures.append("%s: %s is %gx%g, too small for a finger" % (what, selector, b_width, b_height))
        if b_left < 0 or b_top < 0 or b_left + b_width > screen_width or b_top + b_height > screen_height:
            failures.append("%s: %s is off the screen" % (what, selector))
        if b_left < left + width and left < b_left + b_width and b_top < top + height and top < b_top + b_height:
            failures.append("%s: %s lies over the picture" % (what, selector))
    return failures


def bricks_left(trace):
    """The heads-up line's bricks left, frame by frame."""
    counts, frame = {}, None
    for line in trace.splitlines():
        if line.startswith("frame "):
            frame = int(line.split()[1])
        match = re.search(r"残りレンガ (\d+)個", line)
        if match and frame is not None:
            counts[frame] = int(match.group(1))
    return counts


def frames_of(events, name):
    return [int(line.split()[0]) for line in events if line.split()[1:] == name.split()]


# A standard pad the page reads from navigator.getGamepads, its buttons and
# axes set by the test.
FAKE_PAD = """
(() => {
  const buttons = Array.from({length: 17}, () => ({pressed: false, touched: false, value: 0}));
  window.testPad = {id: 'test pad', index: 0, connected: true, mapping: 'standard', timestamp: 0,
                    axes: [0, 0, 0, 0], buttons: buttons};
  window.testPads = [window.testPad];
  navigator.getGamepads = () => window.testPads;
  window.dispatchEvent(new Event('gamepadconnected'));
  return true;
})()
"""
# The standard layout's buttons.
PAD_A, PAD_X, PAD_UP, PAD_DOWN = 0, 2, 12, 13


def pad_button(browser, button, down):
    browser.evaluate("testPad.buttons[%d] = {pressed: %s, touched: %s, value: %d}" %
                     (button, "true" if down else "false", "true" if down else "false", 1 if down else 0))


def pad_press(browser, button, frames=None):
    """A press held for FRAMES frames of the game (in the dialog, which runs
    none, a fifth of a second), and as long let go."""
    pad_button(browser, button, True)
    if frames is None:
        time.sleep(0.2)
        pad_button(browser, button, False)
        time.sleep(0.2)
        return None
    now = wait_frame(browser, browser.evaluate("zorbenaTest.lastFrame") + frames)
    pad_button(browser, button, False)
    return wait_frame(browser, now + frames)


def pad(page, replay, chromium, dialog_picture):
    """A gamepad alone: the dialog, the title, a throw, a charge ended by the
    pad pulled out, X, then a throw in the hold-free mode."""
    failures = []
    with serve(page) as url:
        browser = Browser(chromium)
        try:
            open_at_dialog(browser, url)
            browser.evaluate(FAKE_PAD)
            browser.evaluate(CAPTURE)
            # Down to EXIT, up to START, A.
            for button in (PAD_DOWN, PAD_UP, PAD_A):
                pad_press(browser, button)
            wait_frame(browser, 0)
            left, top, width, height = canvas_box(browser)
            if (width, height) != (640, 480):
                failures.append("the pad's START gave a canvas of %gx%g, not the 640x480 window" % (width, height))
            wait_frame(browser, 120)
            pad_press(browser, PAD_A, 10)
            wait_frame(browser, 180)
            # Aimed up and right for half a second, then a throw held 48 frames.
            browser.evaluate("testPad.axes = [0.8, -0.6, 0, 0]")
            now = wait_frame(browser, browser.evaluate("zorbenaTest.lastFrame") + 30)
            browser.evaluate("testPad.axes = [0, 0, 0, 0]")
            now = pad_press(browser, PAD_A, 48)
            now = wait_frame(browser, now + 150)
            # A charge ended by the pad pulled out, then plugged in again.
            pad_button(browser, PAD_A, True)
            now = wait_frame(browser, now + 30)
            browser.evaluate("window.testPads = []")
            now = wait_frame(browser, now + 150)
            browser.evaluate("testPad.buttons[%d] = {pressed: false, touched: false, value: 0};"
                             " window.testPads = [testPad]" % PAD_A)
            now = pad_press(browser, PAD_X, 10)
            # The hold-free box: one press starts the charge, the next throws.
            browser.evaluate("document.getElementById('hold-free').click()")
            kept = browser.evaluate("localStorage.getItem('zorbena.holdFree')")
            if kept != "1":
                failures.append("the browser does not keep the hold-free box: %r" % kept)
            now = wait_frame(browser, now + 60)
            pad_press(browser, PAD_A, 5)
            now = wait_frame(browser, browser.evaluate("zorbenaTest.lastFrame") + 40)
            now = pad_press(browser, PAD_A, 5)
            now = wait_frame(browser, now + 150)
            script, captured, last, played, audio = final_look(browser)
            problems = list(browser.problems)
        finally:
            browser.close()
    replay_failures, events, _ = against_replay(replay, 2, script, captured, last, played, audio)
    failures += replay_failures
    downs, ups = frames_of(events, "ldown"), frames_of(events, "lup")
    if len(downs) != 4 or len(ups) != 4:
        failures.append("the pad gave the presses %s and releases %s, not four of each" % (downs, ups))
    elif ups[3] - downs[3] < 50:
        failures.append("the hold-free charge lasted %d frames, not from one press to the next" % (ups[3] - downs[3]))
    if not frames_of(events, "keydown X"):
        failures.append("the pad's X reached the game as no X")
    if len([line for line in events if " move " in line]) < 10:
        failures.append("the stick moved no cursor")
    failures += problems
    return failures


def touch_upright(page, replay, chromium, dialog_picture):
    """A phone upright, touch only: START and the title tapped, a held drag
    throws, turned mid-round, a second throw with a second finger down
    meanwhile and the first one's touch cancelled, the on-page X, and
    the page hidden."""
    failures = []
    with serve(page) as url:
        browser = Browser(chromium)
        try:
            browser.emulate_phone(*PORTRAIT, PHONE_SCALE)
            open_at_dialog(browser, url)
            dialog_width, dialog_height, dialog = browser.evaluate(READ_CANVAS)
            if browser.evaluate("innerWidth") != PORTRAIT[0]:
                failures.append("the page is laid out %d pixels wide, not at the phone's width" %
                                browser.evaluate("innerWidth"))
            browser.evaluate(CAPTURE)
            left, top, width, height = canvas_box(browser)
            if height * START_HEIGHT / 115 < FINGER:
                failures.append("the dialog's START is %g pixels high, too small for a finger" %
                                (height * START_HEIGHT / 115))
            if SCREENSHOTS:
                browser.screenshot(os.path.join(SCREENSHOTS, "upright-dialog.png"))
            browser.tap(left + width * 44 / 90, top + height * 72 / 115)
            wait_frame(browser, 0)
            failures += fitted_layout(browser, "upright", largest=True)
            # The title's prompt comes at about frame 100: a tap, then a throw.
            wait_frame(browser, 120)
            browser.tap(*picture_to_page(browser, 160, 150))
            wait_frame(browser, 180)
            now = drag_throw(browser, picture_to_page(browser, 120, 150), picture_to_page(browser, 250, 50), 48)
            if SCREENSHOTS:
                browser.screenshot(os.path.join(SCREENSHOTS, "upright-round.png"))
            # Turned mid-round: the picture follows without a reload.
            thrown = now
            wait_frame(browser, thrown + 60)
            upright_box = canvas_box(browser)
            browser.emulate_phone(*LANDSCAPE, PHONE_SCALE)
            browser.wait_for("innerWidth === %d" % LANDSCAPE[0], what="the turned screen")
            browser.wait_for("(() => { const b = document.getElementById('canvas').getBoundingClientRect();"
                             " return b.width !== %r; })()" % upright_box[2], what="the picture fitted again")
            failures += fitted_layout(browser, "turned", largest=True)
            # A small phone turned, then back: the panel fits the lowest screen too.
            turned_width = canvas_box(browser)[2]
            for size, scale, what, fitted in (
                    (SMALL_LANDSCAPE, SMALL_PHONE_SCALE, "a small phone turned", "!=="),
                    (LANDSCAPE, PHONE_SCALE, "turned again", "===")):
                browser.emulate_phone(*size, scale)
                browser.wait_for("innerWidth === %d" % size[0], what=what)
                browser.wait_for("document.getElementById('canvas').getBoundingClientRect().width %s %r" % (
                    fitted, turned_width), what="the picture fitted again")
                failures += fitted_layout(browser, what, largest=True)
            # The round waits for every brick and fragment to come to rest
            # (about 400 frames after this throw) before the next one.
            now = wait_frame(browser, thrown + 500)
            if SCREENSHOTS:
                browser.screenshot(os.path.join(SCREENSHOTS, "turned.png"))
            # A second throw; a second finger comes and goes meanwhile, and
            # the first one's touch is taken over by the browser.
            start, aim = picture_to_page(browser, 100, 160), picture_to_page(browser, 280, 80)
            browser.touch("touchStart", start + (0,))
            browser.touch("touchMove", aim + (0,))
            browser.touch("touchStart", aim + (0,), (start[0], start[1], 1))
            browser.touch("touchMove", aim + (0,), (start[0] + 40, start[1], 1))
            browser.touch("touchMove", aim + (0,))
            wait_frame(browser, now + 48)
            browser.touch("touchCancel")
            now = wait_frame(browser, now + 48 + 150)
            tap_element(browser, "#new-bricks")
            now = wait_frame(browser, now + 30)
            # The page sent to the background deactivates the game.
            failures += frames_while_away(browser, "pagehide", "the page was hidden")
            now = wait_frame(browser, now + 30)
            script, captured, last, played, audio = final_look(browser)
            problems = list(browser.problems)
        finally:
            browser.close()
    failures += compare_dialog(dialog_picture, dialog_width, dialog_height, dialog)
    replay_failures, events, trace = against_replay(replay, 2, script, captured, last, played, audio)
    failures += replay_failures
    failures += tapped_through(events, trace, presses=3)
    failures += mapped_presses(events, [(160, 150), (120, 150), (100, 160)], 2)
    if "deactivate" not in " ".join(events):
        failures.append("the hidden page did not deactivate the game")
    failures += problems
    return failures


def touch_turned(page, replay, chromium, dialog_picture):
    """A phone on its side, touch only, full screen chosen in the dialog: the
    picture at the display's 320 x 240 until the title's tap grants the
    browser's full screen, which says what to tap; a held drag throws; the
    page's display-mode control to the window and back to full screen."""
    failures = []
    with serve(page) as url:
        browser = Browser(chromium)
        try:
            browser.emulate_phone(*LANDSCAPE, PHONE_SCALE)
            open_at_dialog(browser, url)
            dialog_width, dialog_height, dialog = browser.evaluate(READ_CANVAS)
            browser.evaluate(CAPTURE)
            left, top, width, height = canvas_box(browser)
            for x, y in DIALOG_CLICKS[0]:
                browser.tap(left + width * x / 90, top + height * y / 115)
            wait_frame(browser, 0)
            left, top, width, height = canvas_box(browser)
            if (width, height) != (WIDTH, HEIGHT):
                failures.append("before the browser's full screen the picture is %gx%g, not %dx%d" % (
                    width, height, WIDTH, HEIGHT))
            failures += fitted_layout(browser, "full screen asked for", largest=False)
            notice = browser.evaluate("(() => { const n = document.getElementById('notice');"
                                      " return n.hidden ? '' : n.textContent; })()")
            if "Tap the picture" not in notice:
                failures.append("before the browser's full screen the page says %r, not what to tap" % notice)
            if SCREENSHOTS:
                browser.screenshot(os.path.join(SCREENSHOTS, "turned-full-screen-asked.png"))
            wait_frame(browser, 120)
            browser.tap(*picture_to_page(browser, 160, 150))
            browser.wait_for("document.fullscreenElement === document.documentElement",
                             what="the page in full screen")
            browser.wait_for("document.getElementById('notice').hidden", what="the notice put away")
            wait_frame(browser, 180)
            failures += fitted_layout(browser, "full screen", largest=True)
            if SCREENSHOTS:
                browser.screenshot(os.path.join(SCREENSHOTS, "turned-full-screen.png"))
            now = drag_throw(browser, picture_to_page(browser, 120, 150), picture_to_page(browser, 250, 50), 48)
            now = wait_frame(browser, now + 150)
            # The control leaves full screen for the 640 x 480 window, then
            # goes back with the same tap that asks the browser for it.
            tap_element(browser, "#display-mode")
            browser.wait_for("!document.fullscreenElement", what="the page out of full screen")
            now = wait_frame(browser, now + 30)
            failures += fitted_layout(browser, "window", largest=True)
            tap_element(browser, "#display-mode")
            browser.wait_for("document.fullscreenElement === document.documentElement",
                             what="the page in full screen again")
            now = wait_frame(browser, now + 30)
            failures += fitted_layout(browser, "full screen again", largest=True)
            script, captured, last, played, audio = final_look(browser)
            problems = list(browser.problems)
        finally:
            browser.close()
    failures += compare_dialog(dialog_picture, dialog_width, dialog_height, dialog)
    replay_failures, events, _ = against_replay(replay, 0, script, captured, last, played, audio)
    failures += replay_failures
    keys = [" ".join(line.split()[1:]) for line in events if " key" in line]
    if keys != ["keydown F2", "keyup F2", "keydown F1", "keyup F1"]:
        failures.append("the display-mode control sent %s, not F2 then F1" % keys)
    failures += mapped_presses(events, [(160, 150), (120, 150)], 1)
    failures += problems
    return failures


def pressed_at(events):
    """Where the cursor was at each press of the left button: the move of
    its frame, or the last one before."""
    places, cursor = [], None
    for index, line in enumerate(events):
        words = line.split()
        if words[1] == "move":
            cursor = (int(words[2]), int(words[3]))
        elif words[1] == "ldown":
            same_frame = [later.split() for later in events[index + 1:] if later.split()[0] == words[0]]
            moves = [(int(w[2]), int(w[3])) for w in same_frame if w[1] == "move"]
            places.append(moves[0] if moves else cursor)
    return places


def mapped_presses(events, picture_points, scale):
    """The finger's presses reached the game at the client pixels of the
    picture pixels touched (`scale` client pixels a picture pixel)."""
    expected = [(x * scale, y * scale) for x, y in picture_points]
    places = pressed_at(events)
    if len(places) != len(expected) or any(
            place is None or abs(place[0] - want[0]) > 1 or abs(place[1] - want[1]) > 1
            for place, want in zip(places, expected)):
        return ["the finger pressed at the client pixels %s, not %s" % (places, expected)]
    return []


def tapped_through(events, trace, presses):
    """Every press of the finger and of the page's X reached a frame before
    its release; the throws took bricks and X gave ten new ones."""
    failures = []
    downs, ups = frames_of(events, "ldown"), frames_of(events, "lup")
    if len(downs) != presses or len(ups) != presses:
        failures.append("the finger pressed %d and let go %d times, not %d" % (len(downs), len(ups), presses))
    failures += ["a tap's press at frame %d ended at frame %d, before a frame saw it" % (down, up)
                 for down, up in zip(downs, ups) if up <= down]
    key_downs, key_ups = frames_of(events, "keydown X"), frames_of(events, "keyup X")
    if len(key_downs) != 1 or len(key_ups) != 1 or key_ups[0] <= key_downs[0]:
        failures.append("the page's X went down at %s and up at %s, not held for a frame" % (key_downs, key_ups))
        return failures
    counts = bricks_left(trace)
    before = [counts[f] for f in sorted(counts) if f < key_downs[0]]
    after = [counts[f] for f in sorted(counts) if f > key_downs[0]]
    print("bricks left before X: %s, after: %s" % (before[-1:], after[-1:]))
    if not before or before[-1] != 10 - (presses - 1):
        failures.append("the throws left %s bricks, not %d" % (before[-1:], 10 - (presses - 1)))
    if not after or after[-1] != 10:
        failures.append("the page's X left %s bricks, not ten new ones" % after[-1:])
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
                line = browser.wait_for(
                    "(line => line && line.textContent.indexOf('Showing') >= 0 && line.textContent)"
                    "(document.getElementById('status'))", what="the line of the recording shown")
                browser.wait_for("window.zorbenaTest && zorbenaTest.lastFrame === %d" % (frames - 1),
                                 what="the recording's last frame", timeout=120)
                captured = browser.evaluate("zorbenaTest.captured")
                browser.wait_for("document.getElementById('status').textContent.indexOf('ended') >= 0",
                                 what="the end of the recording")
                browser.choose_file("#open-replay", broken)
                # The page starts again: its line may not be there yet.
                shown = browser.wait_for(
                    "(line => line && line.textContent.indexOf('line') >= 0 && line.textContent)"
                    "(document.getElementById('status'))", what="the refusal of a broken script")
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
    elif scenario == "touch_upright":
        failures = touch_upright(page, replay, chromium, sys.argv[5])
    elif scenario == "pad":
        failures = pad(page, replay, chromium, sys.argv[5])
    elif scenario == "touch_turned":
        failures = touch_turned(page, replay, chromium, sys.argv[5])
    else:
        failures = missing_atlas(page, replay, chromium, sys.argv[5])
    for failure in failures:
        print("FAIL: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
