#!/usr/bin/env python3
"""What runs in the page's slow frames (docs/performance.md):

  bench/web_trace.py PAGE [SLOWEST] [TRACE_JSON]

Chromium's tracing (V8's compilation, tier-up and collector, the timeline)
over the throw that bench/web_page.py times, each frame's work marked as a
user timing measure from its start to its present. For the SLOWEST frames
(default 10) it prints the events of the page's main thread that overlap
each; then, over all frames, the time of each kind of event inside slow
frames (over 1 ms) and inside the others, a frame; then V8's samples of the
main thread taken inside the frames' work, by function, in ms a frame (a
profile of the frame's work alone, without the wait, the upload and the
browser's own work between frames). TRACE_JSON, if given, keeps the whole
trace (chrome://tracing or Perfetto open it).
"""
import collections
import json
import os
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_test  # noqa: E402
import web_page  # noqa: E402
from cdp import Browser  # noqa: E402

CHROMIUM = shutil.which("chromium") or "/usr/bin/chromium"
CATEGORIES = ["v8", "v8.gc", "disabled-by-default-v8.gc", "v8.wasm", "disabled-by-default-v8.compile",
              "devtools.timeline", "blink.user_timing", "toplevel", "__metadata",
              "disabled-by-default-v8.cpu_profiler", "disabled-by-default-v8.cpu_profiler.hires"]
SLOW_MS = 1.0

# Each frame's work as a measure named after its frame, from its start to
# its present, taken where the page adds it up.
MARK_FRAMES = """
(() => {
  const work = Module.zorbena.frameWork;
  let total = work.milliseconds;
  Object.defineProperty(work, 'milliseconds', {
    get() { return total; },
    set(value) {
      const end = performance.now();
      performance.measure('zorbena frame ' + work.frames, {start: end - (value - total), end: end});
      total = value;
    },
  });
  return true;
})()
"""


class TracingBrowser(Browser):
    """Keeps the trace's events, which the plain driver lets go."""

    def __init__(self, chromium):
        self.trace, self.trace_done = [], False
        super().__init__(chromium)

    def _note(self, event):
        if event.get("method") == "Tracing.dataCollected":
            self.trace.extend(event["params"]["value"])
        elif event.get("method") == "Tracing.tracingComplete":
            self.trace_done = True
        else:
            super()._note(event)


def trace_throw(page):
    with web_page.serve_isolated(page) as url:
        browser = TracingBrowser(CHROMIUM)
        try:
            now, aim = web_page.to_the_round(browser, url)
            browser.evaluate(MARK_FRAMES)
            browser.call("Tracing.start", session=False, transferMode="ReportEvents",
                         traceConfig={"includedCategories": CATEGORIES, "recordMode": "recordAsMuchAsPossible"})
            browser.move(*aim)
            browser.press(*aim)
            web_test.wait_frame(browser, now + 48)
            browser.release(*aim)
            web_test.wait_frame(browser, now + 48 + 600)
            browser.call("Tracing.end", session=False)
            while not browser.trace_done:
                browser.call("Browser.getVersion", session=False)
            return browser.trace
        finally:
            browser.close()


def frames_of(events):
    """(start, end, name) in µs of each frame's measure, in order."""
    starts, frames = {}, []
    for event in events:
        if not event.get("name", "").startswith("zorbena frame "):
            continue
        key = (event["name"], json.dumps(event.get("id", event.get("id2"))))
        if event["ph"] == "b":
            starts[key] = event["ts"]
        elif event["ph"] == "e" and key in starts:
            frames.append((starts.pop(key), event["ts"], event["name"][len("zorbena "):]))
    return sorted(frames)


def main_thread(events):
    """The renderer's main thread (pid, tid) whose frames were measured."""
    names = {(e["pid"], e["tid"]): e["args"]["name"] for e in events
             if e.get("ph") == "M" and e.get("name") == "thread_name"}
    counts = collections.Counter((e["pid"], e["tid"]) for e in events if e.get("ph") == "X")
    mains = [thread for thread, name in names.items() if name == "CrRendererMain"]
    return max(mains, key=lambda thread: counts[thread])


def spans(events, thread):
    """The thread's complete events (and begin/end pairs) as (start, end, name, args)."""
    found, open_ones = [], collections.defaultdict(list)
    for event in sorted((e for e in events if (e.get("pid"), e.get("tid")) == thread), key=lambda e: e["ts"]):
        if event["ph"] == "X":
            found.append((event["ts"], event["ts"] + event.get("dur", 0), event["name"], event.get("args", {})))
        elif event["ph"] == "B":
            open_ones[event["name"]].append(event)
        elif event["ph"] == "E" and open_ones[event["name"]]:
            begin = open_ones[event["name"]].pop()
            found.append((begin["ts"], event["ts"], event["name"], begin.get("args", {})))
    return sorted(found)


def samples(events, thread):
    """(time in µs, function) of each of V8's samples of the thread (its
    profile's chunks come from the profiler's own thread)."""
    starts, names, found = {}, {}, []
    for event in events:
        if event.get("name") == "Profile" and (event.get("pid"), event.get("tid")) == thread:
            starts[event["id"]] = event["args"]["data"]["startTime"]
    for event in events:
        if event.get("name") != "ProfileChunk" or event.get("pid") != thread[0] or event["id"] not in starts:
            continue
        data = event["args"]["data"]
        profile = data.get("cpuProfile", {})
        for node in profile.get("nodes", []):
            names[(event["id"], node["id"])] = node["callFrame"].get("functionName") or "(anonymous)"
        time = starts[event["id"]]
        for node, delta in zip(profile.get("samples", []), data.get("timeDeltas", [])):
            time += delta
            found.append((time, (event["id"], node)))
        starts[event["id"]] = time
    return sorted((time, names.get(key, "(unknown)")) for time, key in found)


def overlap(span, frame):
    return max(0, min(span[1], frame[1]) - max(span[0], frame[0]))


def main():
    if not 2 <= len(sys.argv) <= 4:
        sys.exit(__doc__)
    slowest = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    events = trace_throw(sys.argv[1])
    if len(sys.argv) > 3:
        with open(sys.argv[3], "w") as file:
            json.dump({"traceEvents": events}, file)
    frames = frames_of(events)
    work = spans(events, main_thread(events))
    print("%d frames traced, %d over %.0f ms" % (len(frames), sum(1 for f in frames if f[1] - f[0] > SLOW_MS * 1000),
                                              SLOW_MS))
    for frame in sorted(frames, key=lambda f: f[0] - f[1])[:slowest]:
        print("%s: %.2f ms" % (frame[2], (frame[1] - frame[0]) / 1000))
        for span in work:
            time = overlap(span, frame)
            if time >= 50:
                args = json.dumps(span[3])[:100] if span[3] else ""
                print("    %7.2f ms  %s %s" % (time / 1000, span[2], args))
    kinds = {True: collections.Counter(), False: collections.Counter()}
    counts = collections.Counter()
    for frame in frames:
        slow = frame[1] - frame[0] > SLOW_MS * 1000
        counts[slow] += 1
        for span in work:
            if span[0] < frame[1] and span[1] > frame[0]:
                kinds[slow][span[2]] += overlap(span, frame)
    for slow in (True, False):
        if not counts[slow]:
            continue
        print("inside %s frames (%d), ms a frame:" % ("slow" if slow else "other", counts[slow]))
        for name, time in kinds[slow].most_common(15):
            print("    %7.3f  %s" % (time / 1000 / counts[slow], name))
    taken = samples(events, main_thread(events))
    if len(taken) < 2:
        return
    interval = (taken[-1][0] - taken[0][0]) / (len(taken) - 1)
    inside, at = collections.Counter(), 0
    for frame in frames:
        while at < len(taken) and taken[at][0] < frame[0]:
            at += 1
        while at < len(taken) and taken[at][0] <= frame[1]:
            inside[taken[at][1]] += 1
            at += 1
    total = sum(inside.values())
    print("samples inside the frames' work: %d (about %.0f µs apart), %.3f ms a frame; by function, ms a frame:" % (
        total, interval, total * interval / 1000 / len(frames)))
    for name, count in inside.most_common(25):
        print("    %7.4f  %s" % (count * interval / 1000 / len(frames), name[:110]))


if __name__ == "__main__":
    main()
