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
  tests/web/web_test.py plays it: the mean, the median frame and the frames
  over a millisecond, RUNS loads. The desktop's figure is the same script's
  frames through zorbena-replay without drawing threads (the page has none):
  the whole process' wall time a frame, the median of RUNS runs, its CPU
  time a frame beside it.

  bench/web_page.py --against OTHER_PAGE PAGE REPLAY [RUNS]

  only the frame's work, of OTHER_PAGE and PAGE loaded in turn RUNS times
  each (OTHER_PAGE first), with the ratios PAGE / OTHER_PAGE pair by pair,
  and the desktop's figure.

The pages are served cross-origin isolated (COOP and COEP headers), so that
performance.now() is not coarsened to 100 µs.
"""
import argparse
import gzip
import os
import resource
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


# Every frame's work kept as the page adds it up (its present adds each
# frame's figure to frameWork.milliseconds).
KEEP_FRAMES = """
(() => {
  const work = Module.zorbena.frameWork;
  let total = work.milliseconds;
  window.zorbenaFrames = [];
  Object.defineProperty(work, 'milliseconds', {
    get() { return total; },
    set(value) {
      zorbenaFrames.push(value - total);
      total = value;
    },
  });
  return true;
})()
"""


class IsolatedHandler(web_test.QuietHandler):
    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        super().end_headers()


def serve_isolated(folder):
    return web_test.serve(folder, IsolatedHandler)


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
    with serve_isolated(page) as url:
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
    if not browser.evaluate("crossOriginIsolated"):
        raise RuntimeError("the page is not cross-origin isolated: its clock is coarse")
    browser.evaluate(KEEP_FRAMES)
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


def page_frames(page):
    """One load's throw: each frame's work (ms) and the replay script of it."""
    with serve_isolated(page) as url:
        browser = Browser(CHROMIUM)
        try:
            now, aim = to_the_round(browser, url)
            browser.move(*aim)
            browser.press(*aim)
            web_test.wait_frame(browser, now + 48)
            browser.release(*aim)
            web_test.wait_frame(browser, now + 48 + 600)
            recording, work, frames = browser.evaluate(
                "[Module.zorbena.recording(), Module.zorbena.frameWork, zorbenaFrames]")
        finally:
            browser.close()
    if len(frames) != work["frames"]:
        raise RuntimeError("%d frames kept of the page's %d" % (len(frames), work["frames"]))
    script = recording.splitlines()
    seeds = [line for line in script if line.startswith("seed ")]
    events = [line for line in script if line[:1].isdigit()]
    return frames, "%s\nmode 2\nframes %d\n%s\n" % (seeds[-1], len(frames), "\n".join(events))


def describe(frames):
    slow = [frame for frame in frames if frame > 1]
    return "mean %.3f, median frame %.3f, %d over 1 ms (%.1f ms of them)" % (
        statistics.mean(frames), statistics.median(frames), len(slow), sum(slow))


def desktop_frame(replay, script, frames, runs):
    """zorbena-replay without drawing threads on the script: the median of
    `runs` runs' wall time a frame and of their CPU time (user and system)."""
    walls, cpus = [], []
    with tempfile.NamedTemporaryFile("w", suffix=".replay") as file:
        file.write(script)
        file.flush()
        for _ in range(runs):
            before = resource.getrusage(resource.RUSAGE_CHILDREN)
            start = time.perf_counter()
            subprocess.run([replay, "--drawing-threads", "0", file.name], stdout=subprocess.DEVNULL, check=True)
            walls.append((time.perf_counter() - start) * 1000 / frames)
            after = resource.getrusage(resource.RUSAGE_CHILDREN)
            cpu = after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime
            cpus.append(cpu * 1000 / frames)
    return statistics.median(walls), statistics.median(cpus)


def frame_work(page, replay, runs):
    means, medians, script, count = [], [], None, 0
    for run in range(runs):
        frames, script = page_frames(page)
        count = len(frames)
        print("  load %d: %s" % (run + 1, describe(frames)))
        means.append(statistics.mean(frames))
        medians.append(statistics.median(frames))
    wall, cpu = desktop_frame(replay, script, count, runs)
    page_mean, page_median = statistics.median(means), statistics.median(medians)
    print("a frame's work (ms, %d frames: title, a throw, its flight; medians of %d loads): page mean %.3f,"
          " median frame %.3f" % (count, runs, page_mean, page_median))
    print("desktop (zorbena-replay --drawing-threads 0, whole process, median of %d runs): wall %.3f, CPU %.3f"
          % (runs, wall, cpu))
    print("page against desktop wall: mean %.2f, median frame %.2f" % (page_mean / wall, page_median / wall))


def against(old, new, replay, runs):
    """The frame's work of two pages loaded in turn, old first."""
    script, count = None, 0
    ratios = {"mean": [], "median frame": []}
    figures = {old: {"mean": [], "median frame": []}, new: {"mean": [], "median frame": []}}
    for run in range(runs):
        for page in (old, new):
            frames, script = page_frames(page)
            count = len(frames)
            figures[page]["mean"].append(statistics.mean(frames))
            figures[page]["median frame"].append(statistics.median(frames))
            print("  pair %d %s: %s" % (run + 1, "old" if page == old else "new", describe(frames)))
        for what in ratios:
            ratios[what].append(figures[new][what][-1] / figures[old][what][-1])
    for what, values in ratios.items():
        print("%s: old %.3f, new %.3f ms (medians); new / old pair by pair: median %.3f (%s)" % (
            what, statistics.median(figures[old][what]), statistics.median(figures[new][what]),
            statistics.median(values), " ".join("%.2f" % value for value in values)))
    wall, cpu = desktop_frame(replay, script, count, runs)
    print("desktop (zorbena-replay --drawing-threads 0, the last load's script, median of %d runs): wall %.3f,"
          " CPU %.3f; new page's mean against its wall %.2f" % (
              runs, wall, cpu, statistics.median(figures[new]["mean"]) / wall))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--against", metavar="OTHER_PAGE")
    parser.add_argument("page")
    parser.add_argument("replay")
    parser.add_argument("runs", nargs="?", type=int, default=5)
    arguments = parser.parse_args()
    if arguments.against:
        against(arguments.against, arguments.page, arguments.replay, arguments.runs)
        return
    download(arguments.page)
    load_times(arguments.page, arguments.runs)
    frame_work(arguments.page, arguments.replay, arguments.runs)


if __name__ == "__main__":
    main()
