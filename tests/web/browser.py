"""A browser driven by browser.mjs (puppeteer-core: Chromium over its own
protocol, Firefox over WebDriver BiDi), asked one request a line: the page's
tests and bench/page_load.py take it."""

import json
import subprocess


class Driver:
    """browser.mjs, with one browser of the engine (chromium or firefox) at
    the size given, asked one request at a time: driver(op, *args) gives
    the op's value, or raises with the browser's error."""

    def __init__(self, script, engine, width, height):
        self.process = subprocess.Popen(["node", script, engine, str(width), str(height)],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

    def __call__(self, op, *args):
        self.process.stdin.write(json.dumps([op, *args]) + "\n")
        self.process.stdin.flush()
        line = self.process.stdout.readline()
        if not line:
            raise AssertionError(f"the browser's driver ended (status {self.process.wait()})")
        answer = json.loads(line)
        if "error" in answer:
            raise AssertionError(f"{op}: {answer['error']}")
        return answer["value"]

    def quit(self):
        self.process.stdin.close()
        self.process.wait(timeout=60)
