"""Figures, not a test: the size of the page's one file and how long it
takes from the start of its load to the prompt when opened from the disk in
headless Chromium (the page records when the program first writes,
performance.now() from the navigation's start). Prints the median and the
extremes of the runs.

Usage: /usr/bin/python3 bench/page_load.py build-web/abceval-VERSION.html [runs]
(Debian's Python, for Debian's python3-selenium.)"""

import os
import pathlib
import statistics
import sys
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service


def main():
    page = pathlib.Path(sys.argv[1]).resolve()
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    options = webdriver.ChromeOptions()
    for flag in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage"):
        options.add_argument(flag)
    options.binary_location = "/usr/bin/chromium"
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    try:
        times = []
        for _ in range(runs):
            driver.get(page.as_uri())
            deadline = time.monotonic() + 20
            while (at := driver.execute_script("return window.abceval && window.abceval.firstOutput;")) is None:
                if time.monotonic() > deadline:
                    sys.exit("the prompt never showed")
                time.sleep(0.01)
            times.append(at)
    finally:
        driver.quit()
    print(f"{page.name}: {os.path.getsize(page):,} bytes")
    print(f"load to prompt from file:// in headless Chromium, {runs} runs: median {statistics.median(times):.0f} ms "
          f"(from {min(times):.0f} to {max(times):.0f} ms)")


if __name__ == "__main__":
    main()
