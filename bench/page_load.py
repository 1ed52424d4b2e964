"""Figures, not a test: the size of the page's one file and how long it
takes from the start of its load to the prompt when opened from the disk in
headless Chromium and in headless Firefox (the page records when the program
first writes, performance.now() from the navigation's start). Prints the
median and the extremes of the runs in each.

Usage: python3 bench/page_load.py build-web/abceval-VERSION.html [runs]
The browsers are driven by the page tests' driver, which the web build puts
beside itself (build-web/page-test/browser.mjs)."""

import os
import pathlib
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from browser import Driver  # noqa: E402


def main():
    page = pathlib.Path(sys.argv[1]).resolve()
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    script = page.parent / "page-test" / "browser.mjs"
    print(f"{page.name}: {os.path.getsize(page):,} bytes")
    for engine in ("chromium", "firefox"):
        driver = Driver(str(script), engine, 1280, 900)
        try:
            times = []
            for _ in range(runs):
                driver("open", "about:blank")
                driver("open", page.as_uri())
                deadline = time.monotonic() + 20
                while (at := driver("script", "return window.abceval && window.abceval.firstOutput;")) is None:
                    if time.monotonic() > deadline:
                        sys.exit("the prompt never showed")
                    time.sleep(0.01)
                times.append(at)
        finally:
            driver.quit()
        print(f"load to prompt from file:// in headless {engine}, {runs} runs: median {statistics.median(times):.0f} ms "
              f"(from {min(times):.0f} to {max(times):.0f} ms)")


if __name__ == "__main__":
    main()
