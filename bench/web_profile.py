#!/usr/bin/env python3
"""Where the page's time goes (docs/performance.md):

  bench/web_profile.py PAGE [TOP]

Chromium's sampling profiler (every 100 µs, over CDP) while the page plays
the title and a throw's flight as bench/web_page.py times them; prints the
TOP functions (default 40) by self time, as shares of the samples in which
the page was busy (the browser's idle time left out). Function names need a
page linked with --profiling-funcs (the web preset's link line plus that
flag); without it the wasm's functions show as numbers.
"""
import collections
import os
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_test  # noqa: E402
import web_page  # noqa: E402
from cdp import Browser  # noqa: E402

CHROMIUM = shutil.which("chromium") or "/usr/bin/chromium"
IDLE = ("(idle)", "(program)")


def profile_throw(page):
    with web_page.serve_isolated(page) as url:
        browser = Browser(CHROMIUM)
        try:
            browser.call("Profiler.enable")
            browser.call("Profiler.setSamplingInterval", interval=100)
            now, aim = web_page.to_the_round(browser, url)
            browser.call("Profiler.start")
            browser.move(*aim)
            browser.press(*aim)
            web_test.wait_frame(browser, now + 48)
            browser.release(*aim)
            web_test.wait_frame(browser, now + 48 + 600)
            return browser.call("Profiler.stop")["profile"]
        finally:
            browser.close()


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    top = int(sys.argv[2]) if len(sys.argv) == 3 else 40
    profile = profile_throw(sys.argv[1])
    names = {node["id"]: node["callFrame"]["functionName"] or "(anonymous)" for node in profile["nodes"]}
    self_samples = collections.Counter(names[sample] for sample in profile["samples"])
    busy = sum(count for name, count in self_samples.items() if name not in IDLE)
    print("samples %d, of them busy %d" % (len(profile["samples"]), busy))
    for name, count in self_samples.most_common():
        if name in IDLE:
            continue
        print("%6.2f %%  %s" % (100.0 * count / busy, name[:120]))
        top -= 1
        if not top:
            break


if __name__ == "__main__":
    main()
