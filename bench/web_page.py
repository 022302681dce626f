#!/usr/bin/env python3
"""The page's size and speed (figures in docs/performance.md):

  bench/web_page.py PAGE REPLAY [RUNS]

- the download: each file of the page folder as served, gzip -9 and brotli
  (when the brotli tool is installed) compressed, and the game's own part
  (wasm, its loader, the data package) summed;
- load to the first title frame: from the navigation's start to frame 0 on
  the canvas, the dialog answered with Return the moment it is shown (its
  own moment reported too); the median of RUNS loads (default 5) from a
  local server, so the network is not in it;
- a frame's work in the page: the time from a frame's start to its present
  (Module.zorbena.frameWork), over the title and a throw played as
  tests/web/web_test.py plays it, against the desktop's, the same script's
  frames through zorbena-replay (whole process, trace to /dev/null).
"""
import gzip
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import web_test  # noqa: E402
from cdp import Browser  # noqa: E402

CHROMIUM = shutil.which("chromium") or "/usr/bin/chromium"

# Answers the dialog the moment it is on the canvas and notes the times.
ANSWER_DIALOG = """
window.zorbenaBench = {};
(function watch() {
  const canvas = document.getElementById('canvas');
  if (canvas && window.Module && Module.zorbena && canvas.width !== 320) {
    zorbenaBench.dialog = performance.now();
    canvas.addEventListener('zorbenaframe', (event) => {
      if (event.detail === 0) zorbenaBench.firstFrame = performance.now();
    });
    for (const type of ['keydown', 'keyup']) {
      window.dispatchEvent(new KeyboardEvent(type, {code: 'Enter', key: 'Enter'}));
    }
    return;
  }
  setTimeout(watch, 1);
})();
"""


def download(page):
    print("download (bytes)        as served   gzip -9    brotli")
    totals = [0, 0, 0]
    for name in sorted(os.listdir(page)):
        with open(os.path.join(page, name), "rb") as file:
            raw = file.read()
        zipped = len(gzip.compress(raw, 9))
        brotli = None
        if shutil.which("brotli"):
            brotli = len(subprocess.run(["brotli", "-c", "-q", "11"], input=raw, stdout=subprocess.PIPE,
                                        check=True).stdout)
        if name != "index.html":
            totals = [totals[0] + len(raw), totals[1] + zipped, totals[2] + (brotli or 0)]
        print("  %-20s %10d %10d %10s" % (name, len(raw), zipped, brotli if brotli is not None else "-"))
    print("  %-20s %10d %10d %10s" % ("game (all but html)", totals[0], totals[1], totals[2] or "-"))


def load_times(page, runs):
    dialog, first = [], []
    with web_test.serve(page) as url:
        for _ in range(runs):
            browser = Browser(CHROMIUM)
            try:
                browser.call("Page.addScriptToEvaluateOnNewDocument", source=ANSWER_DIALOG)
                browser.call("Page.navigate", url=url)
                times = browser.wait_for("window.zorbenaBench && zorbenaBench.firstFrame && zorbenaBench")
                dialog.append(times["dialog"])
                first.append(times["firstFrame"])
            finally:
                browser.close()
    print("load (ms, median of %d): the dialog shown %.0f, the first title frame %.0f" %
          (runs, statistics.median(dialog), statistics.median(first)))


def to_the_round(browser, url):
    """Opens the page, starts the 640 x 480 window and the round, every frame
    captured: the frame it is at and the page point of the throw's aim."""
    browser.call("Page.navigate", url=url)
    browser.wait_for("window.Module && Module.zorbena && document.getElementById('canvas').width !== 320")
    browser.evaluate(web_test.CAPTURE.replace("frame % 15 !== 0", "true"))
    left, top, width, height = web_test.canvas_box(browser)
    browser.click(left + width * 44 // 90, top + height * 72 // 115)
    # The title's click held over a frame: a press released within one
    # frame never reaches the game (docs/quirks.md), and the throw's press
    # would be taken for the title's click.
    title = web_test.wait_frame(browser, 120)
    browser.press(*web_test.picture_to_page(browser, 160, 150))
    web_test.wait_frame(browser, title + 2)
    browser.release(*web_test.picture_to_page(browser, 160, 150))
    now = web_test.wait_frame(browser, 180)
    return now, web_test.picture_to_page(browser, 250, 50)


def frame_work(page, replay):
    with web_test.serve(page) as url:
        browser = Browser(CHROMIUM)
        try:
            now, aim = to_the_round(browser, url)
            browser.move(*aim)
            browser.press(*aim)
            web_test.wait_frame(browser, now + 48)
            browser.release(*aim)
            web_test.wait_frame(browser, now + 48 + 600)
            recording, work = browser.evaluate("[Module.zorbena.recording(), Module.zorbena.frameWork]")
            script = recording.splitlines()
        finally:
            browser.close()
    frames = work["frames"]
    seeds = [line for line in script if line.startswith("seed ")]
    events = [line for line in script if line[:1].isdigit()]
    with tempfile.NamedTemporaryFile("w", suffix=".replay") as file:
        file.write("%s\nmode 2\nframes %d\n%s\n" % (seeds[-1], frames, "\n".join(events)))
        file.flush()
        start = time.perf_counter()
        subprocess.run([replay, file.name], stdout=subprocess.DEVNULL, check=True)
        desktop = (time.perf_counter() - start) * 1000 / frames
    page_frame = work["milliseconds"] / frames
    print("a frame's work (ms, %d frames: title, a throw, its flight): page %.3f, desktop (zorbena-replay) %.3f,"
          " ratio %.1f" % (frames, page_frame, desktop, page_frame / desktop))


def main():
    page, replay = sys.argv[1], sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    download(page)
    load_times(page, runs)
    frame_work(page, replay)


if __name__ == "__main__":
    main()
