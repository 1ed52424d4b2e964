"""The page in headless Chromium and in headless Firefox, served by a local
server that the test starts, and opened as a file from the disk, on a
desktop's screen and a phone's: keys are typed into the terminal as a person
types (on the phone, as its on-screen keyboard does), and the text of the
terminal is read back from xterm.js's own buffer. The browser is driven by
browser.mjs (puppeteer-core: Chromium over its own protocol, Firefox over
WebDriver BiDi), one request a line.

Usage: python3 page_test.py, with ABCEVAL_WEB_BUILD naming the folder that
holds the page, ABCEVAL_VERSION its version, ABCEVAL_ENGINE the browser
(chromium or firefox), ABCEVAL_VIEWPORT its size (1280x900, or 360x640 for a
phone's, with touch), ABCEVAL_BROWSER_DRIVER the driver and
ABCEVAL_SCREENSHOT where the picture of a run goes."""

import decimal
import fractions
import functools
import http.server
import math
import os
import pathlib
import random
import re
import struct
import subprocess
import threading
import time
import unittest

import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import keystrokes  # noqa: E402
from browser import Driver  # noqa: E402

BUILD = os.environ["ABCEVAL_WEB_BUILD"]
PAGE_FILE = os.path.join(BUILD, f"abceval-{os.environ['ABCEVAL_VERSION']}.html")
ENGINE = os.environ.get("ABCEVAL_ENGINE", "chromium")
WIDTH, HEIGHT = map(int, os.environ.get("ABCEVAL_VIEWPORT", "1280x900").split("x"))
PHONE = WIDTH < 600
DRIVER = os.environ["ABCEVAL_BROWSER_DRIVER"]
PROMPT = "enter the values for a,b,c:"
RESULTS_123 = ["22.000000", "7.937254", "14.062746"]
# A script's body that returns the terminal's rows as its buffer holds them,
# a row that the terminal wrapped joined to the one before it.
TERMINAL_ROWS = ("const b = window.abceval.term.buffer.active; const rows = [];"
                 "for (let i = 0; i < b.length; i++) { const l = b.getLine(i);"
                 " if (l.isWrapped && rows.length) rows[rows.length - 1] += l.translateToString(true);"
                 " else rows.push(l.translateToString(true)); }"
                 "return rows;")


def as_read(rows):
    """Rows as the eye reads them: no blanks at the end of a row (an erased
    character is a blank written over it), and no blank rows at the end."""
    rows = [row.rstrip(" ") for row in rows]
    while rows and not rows[-1]:
        rows.pop()
    return rows


class Key(str):
    """A key by its name, as distinct from text to type."""


ENTER, TAB, BACKSPACE, ESCAPE, UP, F1 = map(Key, ("Enter", "Tab", "Backspace", "Escape", "ArrowUp", "F1"))


class Quiet(http.server.SimpleHTTPRequestHandler):
    requests = 0

    def log_message(self, *args):
        pass

    def do_GET(self):
        Quiet.requests += 1
        super().do_GET()


class Browser(unittest.TestCase):
    """A browser of the class's own, and the page served to it."""

    @classmethod
    def setUpClass(cls):
        handler = functools.partial(Quiet, directory=BUILD)
        cls.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()
        cls.url = f"http://127.0.0.1:{cls.server.server_address[1]}/index.html"
        cls.driver = Driver(DRIVER, ENGINE, WIDTH, HEIGHT)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.server.shutdown()

    def setUp(self):
        self.open(self.url)

    def open(self, url):
        # A link to the page that is open differs from it only after its
        # "#", which a browser takes as a move within the page: opened
        # afresh, as from another page.
        if "#" in url:
            self.driver("open", "about:blank")
        self.driver("open", url)
        self.wait_for(lambda: PROMPT in self.screen_text(), "the prompt never showed")

    def script(self, body, *args):
        """A function body run in the page, its arguments as `arguments`."""
        return self.driver("script", body, *args)

    def wait_for(self, condition, why, seconds=20):
        deadline = time.monotonic() + seconds
        while not condition():
            if time.monotonic() > deadline:
                raise AssertionError(f"{why}; the terminal: {self.lines()}")
            time.sleep(0.05)

    def lines(self):
        """The terminal's rows as the eye reads them."""
        # Empty until the page's script has made its terminal.
        return as_read(self.script("if (!window.abceval) return [];" + TERMINAL_ROWS))

    def screen_text(self):
        return "\n".join(self.lines())

    def status(self):
        return self.script("return window.abceval.status;")

    def text(self, selector):
        """What the element shows, as a reader sees it."""
        return self.script("return document.querySelector(arguments[0]).innerText;", selector)

    def status_text(self):
        return self.text("#status")

    def displayed(self, selector):
        return self.script("return document.querySelector(arguments[0]).checkVisibility();", selector)

    def click(self, selector):
        self.driver("click", selector)

    def spoken(self):
        """The live region's lines, as a screen reader is given them."""
        return self.script("return [...document.querySelectorAll('#spoken > div')].map((d) => d.textContent);")

    def console_errors(self):
        return self.driver("consoleErrors")

    def type(self, *keys):
        self.driver("keys", [["press", key] if isinstance(key, Key) else ["text", key] for key in keys])

    def chord(self, modifier, key):
        self.driver("keys", [["down", modifier], ["press", key], ["up", modifier]])

    def control(self, key):
        self.chord("Control", key)

    def still_waiting(self):
        """True once the page says the program waits for a key and it has
        not ended: the state itself, not a time."""
        self.wait_for(lambda: self.status_text() == "waiting for a key" or self.status() is not None,
                      "the program neither waited for a key nor ended")
        return self.status() is None and self.status_text() == "waiting for a key"

    def answer(self, *keys):
        """Types the keys, waits for the three results and checks that the
        program then waits for a key."""
        self.type(*keys)
        self.wait_for(lambda: len(self.lines()) >= 4, "the results never showed")
        self.assertTrue(self.still_waiting(), "the program did not wait for a key")

    def run_through(self, *keys):
        """A whole run: the keys typed, the results and the wait (as answer
        checks them), then a key, and the run ended with status 0."""
        self.answer(*keys)
        self.type("k")
        self.assertEqual(self.end(), 0)

    def end(self):
        self.wait_for(lambda: self.status() is not None, "the run never ended")
        return self.status()

    def copied_when(self, act, why):
        """What `act` puts on the clipboard, caught on its way there."""
        self.script(
            "window.copiedText = null;"
            "navigator.clipboard.writeText = (text) => { window.copiedText = text; return Promise.resolve(); };")
        act()
        self.wait_for(lambda: self.script("return window.copiedText;") is not None, why)
        return self.script("return window.copiedText;")

    def copied_by(self, button):
        """What the button puts on the clipboard."""
        return self.copied_when(lambda: self.click(button), f"{button} copied nothing")

    def short_or_interrupted_run(self, control):
        """A fresh run of "1 2", Enter, then Ctrl-D (a short run, ended by a
        key) or Ctrl-C (an interrupt); its status."""
        self.open(self.url)
        self.type("1 2", ENTER)
        self.control(control)
        if control == "d":
            self.wait_for(lambda: len(self.lines()) >= 4, "the results never showed")
            self.type("k")
        return self.end()

    def assert_the_end_of_a_run_shows(self):
        """After a run, the page unscrolled and the status, Run again and
        Copy results above the fold."""
        bottoms = self.script(
            "return [scrollY, innerHeight, ...['status', 'again', 'copy'].map("
            "(id) => document.getElementById(id).getBoundingClientRect().bottom)];")
        self.assertEqual(bottoms[0], 0, "the page scrolled")
        for bottom in bottoms[2:]:
            self.assertLessEqual(bottom, bottoms[1], f"below the fold of a {WIDTH} by {HEIGHT} screen")


def exact_decimal(value):
    """Every digit of a double, no zero after the last that counts."""
    text = format(decimal.Decimal(value), "f")
    return text.rstrip("0").rstrip(".") if "." in text else text


def singles_around_root(d):
    """The singles below and above sqrt(d) (d >= 1), their midpoint, and
    where sqrt(d) lies: -1 below the midpoint, 0 on it, 1 above, None where
    it is the single below itself. In Python's integers and fractions: m =
    floor(sqrt(d) / 2^e) with 2^23 <= m < 2^24."""
    e = (d.bit_length() - 1) // 2 - 23
    m = math.isqrt(d >> (2 * e)) if e > 0 else math.isqrt(d << (-2 * e))
    unit = fractions.Fraction(2) ** e
    below, above = m * unit, (m + 1) * unit
    if below * below == d:
        return below, above, None, None
    mid = (below + above) / 2
    return below, above, mid, (d > mid * mid) - (d < mid * mid)


def rounded_root(n):
    """sqrt(n) rounded once to single precision, ties to even: the single
    below or above it by the side of their midpoint it lies on, the even
    one on it."""
    if n == 0:
        return 0.0
    below, above, mid, side = singles_around_root(n)
    if side is None or side < 0:
        return float(below)
    if side > 0:
        return float(above)
    # Of two neighbours, the even one has the even significand.
    return float(below) if struct.unpack("I", struct.pack("f", float(below)))[0] % 2 == 0 else float(above)


class ThePage(Browser):
    def test_the_page_loads_without_errors(self):
        self.assertEqual(self.lines(), [PROMPT])
        self.assertEqual(self.status_text(), "running")
        self.assertEqual(self.console_errors(), [])

    def test_results_are_the_native_programs_text(self):
        for given, results in (("1 2 3", RESULTS_123),
                               ("150 150 150", ["3928.000000", "38972.007812", "-35044.007812"]),
                               ("-30011 -28730 1281", ["25042.000000", "863857024.000000", "-863832000.000000"])):
            with self.subTest(given):
                self.open(self.url)
                self.answer(given, ENTER)
                self.assertEqual(self.lines(), [PROMPT + given] + results)
                self.type("k")
                self.assertEqual(self.end(), 0)
                self.assertEqual(self.lines(), [PROMPT + given] + results, "the key was echoed")
                self.assertEqual(self.status_text(),
                                 "abceval ended: the values were read and all output was written (exit status 0)")

    def test_short_input_ends_with_status_1(self):
        # Ctrl-D on an empty line ends the input, as at a terminal.
        self.type("1 2", ENTER)
        self.control("d")
        self.wait_for(lambda: len(self.lines()) >= 4, "the results never showed")
        self.type("x")
        self.assertEqual(self.end(), 1)
        self.assertEqual(self.lines(), [PROMPT + "1 2", "4.000000", "3.000000", "1.000000"])
        self.assertEqual(self.status_text(), "abceval ended: fewer than three values were read; "
                                             "the missing ones count as 0 (exit status 1)")

    def test_ctrl_c_while_typing_interrupts(self):
        self.type("1 2")
        self.control("c")
        self.assertEqual(self.end(), 130)
        self.assertEqual(self.lines(), [PROMPT + "1 2^C"])
        self.assertEqual(self.status_text(), "abceval ended: interrupted (exit status 130)")

    def test_a_key_pasted_after_the_line_stands_on_a_line_of_its_own(self):
        # As at a terminal in line mode: the key is echoed as it comes, the
        # results follow on lines of their own, and the key ends the wait.
        for pasted, shown in (("1 2 3\nk", ["k"]), ("1 2 3\nkey", ["key"]), ("1 2\n3\nk", ["3", "k"])):
            with self.subTest(pasted):
                self.open(self.url)
                self.script("window.abceval.term.paste(arguments[0]);", pasted)
                self.assertEqual(self.end(), 0)
                self.assertEqual(self.lines(), [PROMPT + pasted.split("\n")[0]] + shown + RESULTS_123)

    def cursor_column(self):
        return self.script("return window.abceval.term.buffer.active.cursorX;")

    def test_backspace_edits_what_the_screen_shows(self):
        # What the line shows, with the cursor at its end, is what the
        # program reads: an erased character leaves nothing behind.
        for keys in (("1 2 4", BACKSPACE, "3"),
                     ("1 2 34", BACKSPACE),  # the last edit before Enter
                     ("1 2 3 98", BACKSPACE, BACKSPACE, BACKSPACE),  # over a blank
                     ("1 2 3 ", BACKSPACE, BACKSPACE, "3")):
            with self.subTest(keys=keys):
                self.open(self.url)
                self.type(*keys)
                self.wait_for(lambda: self.lines() == [PROMPT + "1 2 3"], "the line is not what was left")
                self.assertEqual(self.cursor_column(), len(PROMPT + "1 2 3"))
                self.answer(ENTER)
                self.assertEqual(self.lines(), [PROMPT + "1 2 3"] + RESULTS_123)
                self.type("x")
                self.assertEqual(self.end(), 0)

    def step_lines(self):
        """Each step's words and its rounding's, as shown; a picture's apart."""
        return self.script("return [...document.querySelectorAll('#step-lines li')].map((li) => {"
                           " const words = li.cloneNode(true); words.querySelector('svg')?.remove();"
                           " return words.innerText; });")

    def test_tab_is_a_blank_shown_as_a_terminal_shows_it(self):
        # 1 ends at column 28: the tab goes on to 32; 2 ends at 33: on to 40
        # (or to the last column, 39 of 40 on a phone). Backspace over a tab
        # goes back as far as the tab went.
        second = min(40, self.script("return window.abceval.term.cols;") - 1) - 33
        self.answer("1", TAB, TAB, BACKSPACE, "2", TAB, "3", ENTER)
        self.assertEqual(self.lines(), [PROMPT + "1" + " " * 4 + "2" + " " * second + "3"] + RESULTS_123)
        self.type("k")
        self.assertEqual(self.end(), 0)

    def test_backspace_over_a_tab_goes_back_as_far_as_the_terminal_moved(self):
        # From the last tab stop of the row (column 72 of 80) a tab stops at
        # the last column (79): less than 8 on.
        last_stop = (self.script("return window.abceval.term.cols;") - 1) // 8 * 8
        blanks = " " * (last_stop - len(PROMPT) - 1)
        for why, paste, keys, shown in (
                # Pasted, the keys come at once, before the terminal has
                # drawn the 1 that the first tab goes on from.
                ("pasted", "1\t2\t", (BACKSPACE,) * 3 + ("9",), "19"),
                ("at the right edge", "", ("1" + blanks, TAB, BACKSPACE, "2 3"), "1" + blanks + "2 3")):
            with self.subTest(why):
                self.open(self.url)
                if paste:
                    self.script("window.abceval.term.paste(arguments[0]);", paste)
                for key in keys:
                    self.type(key)
                self.wait_for(lambda: self.lines() == [PROMPT + shown], "the line is not what was left")

    def shift_tab(self):
        self.chord("Shift", "Tab")

    def in_terminal(self):
        return self.script("return document.activeElement === window.abceval.term.textarea;")

    def test_esc_then_tab_leaves_the_terminal_and_typing_goes_on_where_it_was(self):
        self.type("1 2")
        self.type(TAB)
        self.assertTrue(self.in_terminal(), "Tab alone left the terminal while the numbers were read")
        self.type(ESCAPE, TAB)
        self.assertFalse(self.in_terminal(), "Esc then Tab kept the focus in the terminal")
        self.shift_tab()
        self.assertTrue(self.in_terminal(), "Shift-Tab did not come back to the terminal")
        self.type(ESCAPE)
        self.shift_tab()
        self.assertFalse(self.in_terminal(), "Esc then Shift-Tab kept the focus in the terminal")
        self.script("window.abceval.term.focus();")
        self.answer("3", ENTER)
        self.assertEqual(self.lines(), [PROMPT + "1 2" + " " * 2 + "3"] + RESULTS_123)

    def test_at_the_wait_esc_is_the_key_and_then_tab_goes_to_run_again(self):
        self.answer("1 2 3", ENTER)
        self.assertEqual(self.status_text(), "waiting for a key")
        self.type(ESCAPE)
        self.assertEqual(self.end(), 0)
        self.assertTrue(self.in_terminal())
        self.type(TAB)
        self.assertEqual(self.script("return document.activeElement.id;"), "again")

    def copied(self):
        return self.copied_by("#copy")

    def test_copy_results_takes_the_prompt_line_and_the_results_as_shown(self):
        self.assertFalse(self.displayed("#copy"), "Copy results shows before the run ended")
        self.run_through("1", ENTER, "2 3", ENTER)
        self.assertEqual(self.copied(), "\n".join([PROMPT + "1", "2 3"] + RESULTS_123) + "\n")
        self.assertEqual(self.text("#copy"), "Copied")
        # A short run printed results too; an interrupted one none.
        for control, status, shown in (("d", 1, True), ("c", 130, False)):
            with self.subTest(status=status):
                self.assertEqual(self.short_or_interrupted_run(control), status)
                self.assertEqual(self.displayed("#copy"), shown)
        self.assertEqual(self.displayed("#copy"), False)

    def test_the_steps_panel_explains_its_words_in_sentences(self):
        self.run_through("-30011 -28730 1281", ENTER)
        self.click("#steps summary")
        self.wait_for(lambda: all(self.step_lines()), "the panel's lines never showed")
        terms = self.script("return [...document.querySelectorAll('#terms dt')].map((dt) => dt.innerText);")
        for term in ("Single and double precision", "Significant bits", "Midpoint", "Ties to even",
                     "Sign, exponent and significand", "Number line", "Shortcut"):
            self.assertIn(term, terms)
        text = " ".join(self.step_lines())
        # Offsets in words, not as signed numbers.
        self.assertIn("1 more than S", text)
        self.assertIn("127 less than S and 128 less than D", text)
        self.assertNotRegex(text, r"[+-]\d+ from [SD]")

    def test_the_steps_panel_shows_how_each_example_was_reached(self):
        # The two inputs where the usual shortcuts part from the program: the
        # root rounded twice, and the radicand summed in doubles.
        for given, program, root_shortcut, sum_shortcut in (
                ("-8122 1103 9225", "76142056", "gives 76142064, not 76142056", "the same t2"),
                ("-30011 -28730 1281", "863857024", "the same t2", "gives 863856960, not 863857024")):
            with self.subTest(given):
                self.open(self.url)
                self.assertFalse(self.displayed("#steps"), "the panel shows before a run ended")
                self.run_through(given, ENTER)
                # Found by its name, as a screen reader finds it.
                self.assertIn(["summary", ""], self.driver("named", "How these values were reached"))
                self.assertFalse(self.script("return document.getElementById('steps').open;"),
                                 "the panel is open by default")
                self.click("#steps summary")
                self.wait_for(lambda: all(self.step_lines()), "the panel's lines never showed")
                lines = self.step_lines()
                a, b, c = given.split()
                self.assertEqual(lines[0].split(".")[0], f"Read: a = {a}, b = {b}, c = {c}")
                root_line = next(line for line in lines if line.startswith("sqrt(D)"))
                self.assertIn(f"t2 = {program}.", root_line)
                shortcuts = [line for line in lines if line.startswith("Shortcut")]
                self.assertEqual(len(shortcuts), 2, lines)
                self.assertIn("root taken in double precision", shortcuts[0])
                self.assertIn(root_shortcut, shortcuts[0])
                self.assertIn("radicand summed in double precision", shortcuts[1])
                self.assertIn(sum_shortcut, shortcuts[1])
        # The tie of the second example is named, and the rounding marked.
        self.assertIn("a tie, which goes to the even one, 863857024 (its last bit, 0)", root_line)
        self.assertTrue(root_line.endswith("rounded once to single"), root_line)

    def test_the_shortcuts_in_the_panel_are_what_javascripts_doubles_give(self):
        # The page does no arithmetic of its own: the panel's shortcuts come
        # from the program's integers. Here the same shortcuts are taken in
        # the browser's own doubles, over a sample of triples: the root of D
        # by Math.sqrt and again to single by Math.fround, and the radicand
        # summed in doubles in the program's order, each product of two
        # exact squares rounded, then each partial sum.
        self.wait_for(lambda: self.script("return !!window.abceval.steps;"), "no steps")
        rng = random.Random(20261225)
        triples = [(-8122, 1103, 9225), (-30011, -28730, 1281)]
        triples += [tuple(rng.randint(-32768, 32767) for _ in range(3)) for _ in range(150)]
        triples += [tuple(rng.randint(-60, 60) for _ in range(3)) for _ in range(50)]
        results = self.script("""
            return arguments[0].map(([a, b, c]) => {
              const s = BigInt(a * a) * BigInt(b * b) + BigInt(c * c) + BigInt(b * b) * BigInt(c * c) +
                        BigInt(a * a) + BigInt(c * c) * BigInt(a * a) + BigInt(b * b);
              const d = Number(s);  // to the nearest double
              const [a2, b2, c2] = [a * a, b * b, c * c];
              let sum = a2 * b2;
              sum += c2;
              sum += b2 * c2;
              sum += a2;
              sum += c2 * a2;
              sum += b2;
              return {
                steps: window.abceval.steps(`${a} ${b} ${c}`).map((step) => step.text),
                viaDouble: Math.fround(Math.sqrt(d)),
                sum: BigInt(sum).toString(),
                s: s.toString(),
              };
            });""", triples)
        for (a, b, c), got in zip(triples, results):
            with self.subTest(triple=(a, b, c)):
                root_step, sum_step = got["steps"][6], got["steps"][7]
                self.assertIn(f"rounded again to single gives {exact_decimal(got['viaDouble'])}", root_step)
                if got["sum"] == got["s"]:
                    self.assertIn("S itself here", sum_step)
                else:
                    self.assertIn(f"summed in double precision is {got['sum']}", sum_step)
                    self.assertIn(f"its root gives {exact_decimal(rounded_root(int(got['sum'])))}", sum_step)
        # The two examples part from the program as they are known to.
        self.assertIn("gives 76142064, not 76142056", results[0]["steps"][6])
        self.assertIn("its root gives 863856960, not 863857024", results[1]["steps"][7])

    def test_the_terminal_shows_no_scroll_bar_while_nothing_scrolls(self):
        self.run_through("1 2 3", ENTER)
        gutter = self.script(
            "const v = document.querySelector('#terminal .xterm-viewport');"
            "return [v.offsetWidth - v.clientWidth, v.scrollHeight - v.clientHeight];")
        self.assertLessEqual(gutter[1], 0, "the terminal's output scrolls")
        self.assertEqual(gutter[0], 0, "a scroll bar's track stands beside the terminal's rows")

    def test_copy_results_stands_beside_run_again(self):
        self.run_through("1 2 3", ENTER)
        tops = self.script(
            "return ['again', 'copy'].map((id) => document.getElementById(id).getBoundingClientRect().top);")
        self.assertEqual(tops[0], tops[1])

    def test_no_steps_after_an_interrupt(self):
        self.type("1 2")
        self.control("c")
        self.assertEqual(self.end(), 130)
        self.assertFalse(self.displayed("#steps"))

    def test_run_again_starts_afresh_and_a_picture_is_kept(self):
        self.answer("1 2 3", ENTER)
        self.type("x")
        self.end()
        screenshot = os.environ.get("ABCEVAL_SCREENSHOT")
        if screenshot:
            self.driver("screenshot", screenshot)
            print(f"\nscreenshot of the page after a run: {screenshot}")
        self.click("#again")
        self.wait_for(lambda: self.status() is None and self.lines() == [PROMPT], "no second run")
        self.answer("0 0 0", ENTER)
        self.type("x")
        self.assertEqual(self.end(), 0)
        self.assertEqual(self.lines(), [PROMPT + "0 0 0"] + ["0.000000"] * 3)

    def test_the_run_ends_once_the_terminal_shows_all_it_was_written(self):
        # The terminal draws what it is written in a task of its own, later.
        # The status, Run again and Copy results come after it has drawn the
        # last result: the rows at the moment the status is set are the rows
        # at the end. A key typed ahead leaves no wait in between.
        self.script("""
            const page = window.abceval;
            let status = page.status;
            Object.defineProperty(page, "status", {
              get: () => status,
              set: (value) => {
                if (value !== null) page.rowsAtTheEnd = (() => { %s })();
                status = value;
              },
            });""" % TERMINAL_ROWS)
        self.type("1 2 3", ENTER, "k")
        self.assertEqual(self.end(), 0)
        at_the_end = as_read(self.script("return window.abceval.rowsAtTheEnd;"))
        self.assertEqual(at_the_end, [PROMPT + "1 2 3"] + RESULTS_123)

    def key_on_the_terminal(self, key, **modifiers):
        """A key with its modifiers, as the browser gives it to the terminal:
        whether the page kept the browser from its own action for it."""
        return self.script(
            "const e = new KeyboardEvent('keydown', { key: arguments[0], code: 'Key' + arguments[0].toUpperCase(),"
            " bubbles: true, cancelable: true, ...arguments[1] });"
            "window.abceval.term.textarea.dispatchEvent(e); return e.defaultPrevented;", key, modifiers)

    def test_the_clipboards_keys_are_a_terminals(self):
        # Ctrl+V, Cmd+V and Ctrl+Shift+V, pressed, are left to the browser,
        # which pastes: the terminal takes none of them as a key (one it
        # takes, it keeps from the browser).
        self.script("window.leftToTheBrowser = [];"
                    "document.addEventListener('keydown', (e) => {"
                    " if (e.key.toLowerCase() === 'v') window.leftToTheBrowser.push(!e.defaultPrevented); });")
        for held in (["Control"], ["Meta"], ["Control", "Shift"]):
            self.driver("keys", [["down", k] for k in held] + [["press", "v"]] + [["up", k] for k in reversed(held)])
        self.wait_for(lambda: len(self.script("return window.leftToTheBrowser;")) == 3,
                      "the terminal kept the keys from the browser")
        self.assertEqual(self.script("return window.leftToTheBrowser;"), [True, True, True])
        self.assertEqual(self.lines(), [PROMPT])
        # What the browser pastes is typed (xterm.js's paste, which its paste
        # event calls).
        self.script("window.abceval.term.paste('1 2 3\\r');")
        self.wait_for(lambda: len(self.lines()) >= 4, "the pasted line never ran")
        self.assertEqual(self.lines(), [PROMPT + "1 2 3"] + RESULTS_123)
        self.assertTrue(self.still_waiting())
        # At the key wait, Ctrl+C, Cmd+C or Ctrl+Shift+C with text selected
        # copies it, and the wait goes on.
        self.script("window.abceval.term.selectLines(1, 1);")
        for modifiers in ({"ctrlKey": True}, {"metaKey": True}, {"ctrlKey": True, "shiftKey": True}):
            with self.subTest(selected=True, **modifiers):
                prevented = []
                copied = self.copied_when(lambda: prevented.append(self.key_on_the_terminal("c", **modifiers)),
                                          "nothing was copied")
                self.assertEqual(prevented, [False])
                self.assertEqual(copied, "22.000000")
                self.assertTrue(self.still_waiting(), "the copy ended the wait")
        # With nothing selected, Ctrl+C is the program's key, which ends it.
        self.script("window.abceval.term.clearSelection();")
        self.control("c")
        self.assertEqual(self.end(), 0)

    def test_ctrl_c_copies_a_selection_while_typing_and_interrupts_without_one(self):
        self.type("1 2")
        self.wait_for(lambda: self.lines() == [PROMPT + "1 2"], "the typing never showed")
        self.script("window.abceval.term.selectLines(0, 0);")
        prevented = []
        copied = self.copied_when(lambda: prevented.append(self.key_on_the_terminal("c", ctrlKey=True)),
                                  "nothing was copied")
        self.assertEqual(prevented, [False])
        self.assertEqual(copied, PROMPT + "1 2")
        self.assertIsNone(self.status(), "the copy ended the run")
        self.script("window.abceval.term.clearSelection();")
        self.control("c")
        self.assertEqual(self.end(), 130)

    def test_the_steps_give_their_numbers_as_data(self):
        # Each step's kind, and its numbers as the module gives them, against
        # the test's own: S in Python's integers, D as Python's double of S
        # (a rounding to nearest, ties to even), t2 as rounded_root of D.
        for a, b, c in ((-8122, 1103, 9225), (-30011, -28730, 1281), (1, 2, 3), (40000 - 65536, 4464, 25536)):
            with self.subTest(a=a, b=b, c=c):
                steps = self.script("return window.abceval.steps(arguments[0]);", f"{a} {b} {c}")
                self.assertEqual([s["kind"] for s in steps],
                                 ["read", "t1", "radicand", "rounded_radicand", "root", "difference",
                                  "shortcut_double", "shortcut_sum", "decimals", "bits"])

                def value(n):
                    v = fractions.Fraction(int(n["m"]), 10 ** n["decimals"]) * fractions.Fraction(2) ** n["e"]
                    return -v if n["negative"] else v
                s = a * a * b * b + c * c + b * b * c * c + a * a + c * c * a * a + b * b
                self.assertEqual([value(n) for n in steps[2]["numbers"]], [s])
                # D is slot 3 of its step, named whether S rounds or not.
                self.assertEqual(value(next(n for n in steps[3]["numbers"] if n["slot"] == 3)), int(float(s)))
                # t2, the root step's last number: the single nearest sqrt(D),
                # ties to the even one, among the singles around its root in double.
                d = int(float(s))
                bits = struct.unpack("I", struct.pack("f", math.sqrt(d)))[0]
                singles = [fractions.Fraction(struct.unpack("f", struct.pack("I", k))[0]) for k in range(bits - 2, bits + 3)]

                def nearer(f, g):
                    """f nearer sqrt(d) than g, or as near and even."""
                    mid = (f + g) / 2
                    if mid * mid == d:
                        return struct.unpack("I", struct.pack("f", float(f)))[0] % 2 == 0
                    return (mid * mid > d) == (f < g)
                nearest = singles[0]
                for f in singles[1:]:
                    if nearer(f, nearest):
                        nearest = f
                # t2 is slot 3 of the root step, sqrt(D) slot 4.
                self.assertEqual(value(next(n for n in steps[4]["numbers"] if n["slot"] == 3)), nearest)

    def test_the_status_is_a_polite_live_region(self):
        # So that the wait for a key and the end of the run are heard.
        self.assertEqual(self.script("const s = document.getElementById('status');"
                                     "return [s.getAttribute('role'), s.getAttribute('aria-live')];"),
                         ["status", "polite"])
        self.answer("1 2 3", ENTER)
        self.assertEqual(self.status_text(), "waiting for a key")
        self.type("k")
        self.assertEqual(self.end(), 0)

    def test_the_live_region_holds_what_the_terminal_shows(self):
        self.assertEqual(self.script("const r = document.getElementById('spoken');"
                                     "return [r.getAttribute('role'), r.getAttribute('aria-live')];"),
                         ["log", "polite"])
        self.assertEqual(self.spoken(), [PROMPT])
        # Each line is said once, whole: a key typed changes nothing there
        # until the line is entered.
        self.script("window.changes = 0; new MutationObserver((m) => { window.changes += m.length; })"
                    ".observe(document.getElementById('spoken'), { childList: true, subtree: true, characterData: true });")
        self.type("1 2 4", BACKSPACE, "3")
        self.wait_for(lambda: self.lines() == [PROMPT + "1 2 3"], "the typing never showed")
        self.assertEqual(self.script("return window.changes;"), 0, "the region changed as keys were typed")
        self.type(ENTER)
        self.wait_for(lambda: len(self.lines()) >= 4, "the results never showed")
        self.assertTrue(self.still_waiting())
        # The results with their names.
        said = [PROMPT, "1 2 3", "t1 22.000000", "t2 7.937254", "t 14.062746"]
        self.assertEqual(self.spoken(), said)
        # And the accessibility tree gives a screen reader the same text, in
        # Chromium's whole tree. Firefox's BiDi gives no tree: it finds a node
        # by its accessible name, which a line of text has not (its text is
        # its content), so there the region is found by its own name.
        texts = self.driver("treeNames")
        if texts is not None:
            for text in said:
                self.assertIn(text, texts)
        else:
            self.assertEqual(self.driver("named", "What the terminal shows"), [["div", "spoken"]])
        self.type("x")
        self.assertEqual(self.end(), 0)

    def test_the_policy_refuses_a_fetch_and_a_script_not_its_own(self):
        before = Quiet.requests
        result = self.driver("asyncScript", """
            const done = arguments[arguments.length - 1];
            const violated = [];
            document.addEventListener("securitypolicyviolation", (e) => violated.push(e.effectiveDirective));
            const script = document.createElement("script");
            script.textContent = "window.injected = true;";
            document.body.append(script);
            fetch("index.html").then(() => "fetched", (e) => e.name)
              .then((fetched) => setTimeout(() => done({ fetched, violated, injected: !!window.injected }), 200));
        """)
        self.assertEqual(result["fetched"], "TypeError")
        self.assertIn("connect-src", result["violated"])
        self.assertIn("script-src-elem", result["violated"])
        self.assertFalse(result["injected"])
        self.assertEqual(Quiet.requests, before, "the fetch reached the server")


def tab_from_the_last_column(keys, cols):
    """True when the keys type a tab at the last column of a terminal so
    many columns wide, where a tab moves no further: the columns followed
    as the page's terminal moves its cursor, a tab to the next column of
    every eighth or the last, Backspace back as far as its key went. A
    character written in the last column leaves the cursor there, until
    the next one wraps."""
    column, widths = len(PROMPT), []
    for key in keys:
        if key[0] == "text":
            column += len(key[1])
            widths += [1] * len(key[1])
        elif key == ("key", "TAB"):
            if column % cols >= cols - 1 or (column % cols == 0 and widths):
                return True
            moved = min(column // 8 * 8 + 8, column - column % cols + cols - 1) - column
            column += moved
            widths.append(moved)
        elif key == ("key", "BACKSPACE") and widths:
            column -= widths.pop()
        elif key == ("key", "ENTER"):
            column, widths = 0, []
    return False


def explained_words(*values):
    """The words of the steps that the native program's --explain writes
    after its results, each rounding's words in brackets as it marks them."""
    native = os.environ.get("ABCEVAL_NATIVE_PROGRAM")
    if not native:
        return None
    text = subprocess.run([native, "--explain", *values], capture_output=True, text=True, check=True).stdout
    return text.split("\n\n", 1)[1].split()


class Links(Browser):
    """A link that carries three values after its "#": the page opens, types
    them, shows the results, waits for a key, and opens its panel; after a
    run the page offers the link to its values."""

    def panel_words(self):
        """The panel's steps, each its text and its rounding's words in
        brackets, as words."""
        return " ".join(self.script(
            "return [...document.querySelectorAll('#step-lines li')].map((li) =>"
            " li.firstChild.textContent + (li.querySelector('.rounded') ?"
            " ' [' + li.querySelector('.rounded').textContent + ']' : ''));")).split()

    def copied_link(self):
        return self.copied_by("#copy-link")

    def test_a_link_runs_its_values_and_opens_the_panel(self):
        # Each link, what it types, the results, and the link the page then
        # offers: to the values as the program read them.
        for link, typed, results, back in (
                ("-8122,1103,9225", "-8122 1103 9225", ["-27218.000000", "76142056.000000", "-76169272.000000"],
                 "-8122,1103,9225"),
                ("1,2,3", "1 2 3", RESULTS_123, "1,2,3"),
                ("%2B1,2,003", "+1 2 003", RESULTS_123, "1,2,3")):
            with self.subTest(link):
                self.open(self.url + "#" + link)
                self.wait_for(lambda: len(self.lines()) >= 4, "the results never showed")
                self.assertTrue(self.still_waiting(), "the program did not wait for a key")
                self.assertEqual(self.lines(), [PROMPT + typed] + results)
                self.assertTrue(self.displayed("#steps") and self.script("return document.getElementById('steps').open;"),
                                "the panel is not open")
                self.assertFalse(self.displayed("#link-note"))
                words = explained_words(*typed.split())
                if words is not None:
                    self.assertEqual(self.panel_words(), words)
                self.type("k")
                self.assertEqual(self.end(), 0)
                self.assertEqual(self.copied_link(), self.url + "#" + back)

    def test_a_link_typed_while_the_page_is_open_runs_its_values(self):
        self.type("9")
        self.script("location.hash = '#1,2,3';")

        def shown():
            try:
                return self.lines() == [PROMPT + "1 2 3"] + RESULTS_123
            except AssertionError:  # the page was being opened again
                return False
        self.wait_for(shown, "the link's values never ran")
        self.assertTrue(self.still_waiting())

    def test_a_link_that_carries_no_three_whole_numbers_is_said(self):
        # Each link and what the note shows of it: isolated from the
        # sentence, with what could turn the text around or play tricks on
        # the screen escaped as the command line escapes a word it names,
        # and cut after 20 characters with the mark after the quote.
        for link, shown in (("1,2", "'#1,2'"), ("1,2,3,4", "'#1,2,3,4'"), ("1.5,2,3", "'#1.5,2,3'"),
                            ("a,b,c", "'#a,b,c'"), ("1 2 3", "'#1 2 3'"), ("%3Cb%3E1,2,3", "'#<b>1,2,3'"),
                            ("%E0%A5%A7,2,3", "'#\u0967,2,3'"), ("%zz", "'#%zz'"),
                            ("%E2%80%AE1,2,3%3Cb%3E", "'#\\xe2\\x80\\xae1,2,3<b>'"),
                            ("%1B%5B2J1,2", "'#\\x1b[2J1,2'"), ("1,2,3" * 900, "'#1,2,31,2,31,2,31,2,'...")):
            with self.subTest(link[:20]):
                self.open(self.url + "#" + link)
                self.assertTrue(self.displayed("#link-note"), "nothing said of the link")
                note = self.text("#link-note")
                self.assertIn("not three whole numbers", note)
                self.assertIn("type the values in the terminal above", note)
                self.assertLess(len(note), 300)
                # Shown as text, in one element that isolates it: no other
                # element made of it.
                self.assertEqual(self.script("return [...document.querySelectorAll('#link-note *')]"
                                             ".map((e) => [e.tagName, e.textContent]);"), [["BDI", shown]])
                self.assertEqual(self.lines(), [PROMPT])
                self.assertEqual(self.status_text(), "running")
                self.run_through("1 2 3", ENTER)

    def test_after_a_run_the_link_to_its_values_is_offered(self):
        self.assertFalse(self.displayed("#copy-link"), "a link is offered before the run ended")
        self.run_through("40000 1", ENTER, "1", ENTER)
        link = self.copied_link()
        self.assertEqual(link, self.url + "#40000,1,1")
        self.assertEqual(self.text("#copy-link"), "Link copied")
        # The link opens the same run.
        results = self.lines()[2:]
        self.open(link)
        self.wait_for(lambda: len(self.lines()) >= 4, "the results never showed")
        self.assertEqual(self.lines(), [PROMPT + "40000 1 1"] + results)
        self.assertFalse(self.displayed("#no-link"))
        # A short run, whose link would run a third value it never read, and
        # an interrupted run have none, and say why beside the buttons.
        for control, status, reason in (("d", 1, "No link: fewer than three values were read."),
                                        ("c", 130, "No link: the run was interrupted.")):
            with self.subTest(status=status):
                self.assertEqual(self.short_or_interrupted_run(control), status)
                self.assertFalse(self.displayed("#copy-link"))
                self.assertTrue(self.displayed("#no-link"))
                self.assertEqual(self.text("#no-link"), reason)

    def test_every_link_offered_runs_the_same_three_lines_again(self):
        # Values that wrap, that reach 2^32 (and so read as -1, or 0 after a
        # "-"), "-0", leading zeros and a "+": the link carries what the
        # program read, as numbers, never its sentences.
        for typed in ("4294967296 0 0", "1 99999999999999 3", "5 6 -4294967296", "40000 1 1", "010 +2 -3",
                      "-8122 1103 9225", "-0 123456789012345678901234567890 7"):
            with self.subTest(typed):
                self.open(self.url)
                self.answer(typed, ENTER)
                results = self.lines()[1:]
                self.type("k")
                status = self.end()
                link = self.copied_link()
                self.open(link)
                self.wait_for(lambda: len(self.lines()) >= 4, "the link's values never ran")
                self.assertEqual(self.lines()[1:], results, link)
                self.type("k")
                self.assertEqual(self.end(), status, link)

    def test_once_the_run_has_ended_the_terminal_takes_no_typing(self):
        self.run_through("1 2 3", ENTER)
        shown = self.lines()
        runs = self.script("return window.abceval.runs;")
        self.script("window.abceval.term.focus();")
        self.type("4 5 6", ENTER, "hello")
        # Typing is taken in order: a key typed after these, were it taken,
        # would follow them; the screen is read once the page has seen all.
        self.script("return new Promise((done) => window.abceval.term.write('', done));")
        self.assertEqual(self.lines(), shown)
        self.assertEqual(self.script("return window.abceval.runs;"), runs)
        self.assertEqual(self.copied_by("#copy"), "\n".join(shown) + "\n")


def fraction_text(value):
    """A fraction whose denominator is a product of powers of 2 and 5 in
    decimal, exactly: every digit, none past the last that is not 0."""
    sign, value = ("-" if value < 0 else ""), abs(value)
    places = 0
    while (value * 10 ** places).denominator != 1:
        places += 1
    digits = str((value * 10 ** places).numerator).rjust(places + 1, "0")
    whole, fraction = digits[:len(digits) - places], digits[len(digits) - places:]
    return sign + whole + ("." + fraction if fraction else "")


class Pictures(Browser):
    """The number lines of the panel: each mark where the exact numbers put
    it, on the side of the midpoint where the value lies, however near."""

    # a, b, c, and what they show: where sqrt(D) lies (and whether the
    # picture must magnify to show it), and whether D is rounded.
    TABLE = (
        ((-8122, 1103, 9225), "sqrt(D) a hair below the midpoint, where the root in double lands on it"),
        ((-18804, 17354, -15697), "sqrt(D) a hair above the midpoint"),
        ((5793, 5794, 0), "a whole root past 2^24, above the midpoint"),
        ((-30011, -28730, 1281), "a tie, and S rounded up to D"),
        ((713, 14225, -28967), "S rounded down to D"),
        ((-4361, 20729, 3864), "S on the doubles' midpoint"),
        ((150, 150, 150), "sqrt(D) below the midpoint, apart from it"),
        ((1, 2, 3), "sqrt(D) above the midpoint, apart from it"),
    )

    def pictures(self):
        """Each picture of the panel: its kind, its name and description,
        and each mark, on the main line and in the inset, with its title
        and the centre of what is drawn for it, in CSS pixels."""
        return self.script("""
            return [...document.querySelectorAll('#step-lines li')].flatMap((li) => {
              const svg = li.querySelector('svg.number-line');
              if (!svg) return [];
              const marks = (group) => group ? [...group.querySelectorAll(':scope > [data-mark]')].map((g) => {
                const shape = g.querySelector('circle, line').getBoundingClientRect();
                return { key: g.dataset.mark, title: g.querySelector('title').textContent,
                         x: shape.left + shape.width / 2 };
              }) : null;
              return [{ kind: li.dataset.kind, role: svg.getAttribute('role'),
                        name: svg.querySelector(':scope > title').textContent,
                        description: document.getElementById(svg.getAttribute('aria-describedby')).textContent,
                        main: marks(svg.querySelector('g.main')), inset: marks(svg.querySelector('g.inset')),
                        width: svg.getBoundingClientRect().width }];
            });""")

    def open_link(self, a, b, c):
        self.open(f"{self.url}#{a},{b},{c}")
        self.wait_for(lambda: len(self.lines()) >= 4, "the results never showed")
        self.assertTrue(self.still_waiting(), "the program did not wait for a key")

    def assert_marks(self, line, want, where):
        """The line's marks by key: each one's title, and its place against
        the midpoint's (-1 left, 0 on it, 1 right), seen apart."""
        at = {m["key"]: m for m in line}
        for key, (title, side) in want.items():
            self.assertIn(key, at, where)
            if title is not None:
                self.assertEqual(at[key]["title"], title, where)
            gap = at[key]["x"] - at["midpoint"]["x"]
            if side == 0:
                self.assertLess(abs(gap), 0.5, f"{where}: {key} off the midpoint")
            else:
                # Apart by more than a mark's own width, on its side.
                self.assertGreater(gap * side, 3, f"{where}: {key} {gap} px from the midpoint")

    def test_each_mark_lies_where_the_exact_numbers_put_it(self):
        for (a, b, c), what in self.TABLE:
            with self.subTest(what, triple=(a, b, c)):
                self.open_link(a, b, c)
                pictures = {p["kind"]: p for p in self.pictures()}
                s = a * a * b * b + c * c + b * b * c * c + a * a + c * c * a * a + b * b
                d = int(float(s))  # Python's double of S: to nearest, ties to even
                # D's rounding: pictured exactly where S is not a double.
                self.assertEqual("rounded_radicand" in pictures, d != s)
                if d != s:
                    k = s.bit_length() - 53
                    lower = s >> k << k
                    mid = lower + (1 << (k - 1))
                    picture = pictures["rounded_radicand"]
                    self.assertEqual(picture["name"], f"Where S lies between the doubles {lower} and {lower + 2 ** k}")
                    self.assertEqual(picture["main"][0]["title"], f"double below {lower}")
                    self.assertEqual(picture["main"][1]["title"], f"double above {lower + 2 ** k}")
                    side = (s > mid) - (s < mid)
                    self.assertLess(picture["main"][0]["x"], picture["main"][1]["x"])
                    line = picture["inset"] or picture["main"]
                    self.assertEqual(bool(picture["inset"]), 0 < abs(s - mid) * 320 < 8 * 2 ** k)
                    self.assert_marks(line, {"midpoint": (f"midpoint {mid}", 0), "value": (f"S {s}", side)},
                                      "D's picture")
                below, above, mid, side = singles_around_root(d)
                self.assertEqual("root" in pictures, side is not None)
                picture = pictures["root"]
                self.assertEqual(picture["role"], "img")
                self.assertEqual(picture["name"], "Where √D lies between the single-precision values "
                                                  f"{fraction_text(below)} and {fraction_text(above)}")
                self.assertTrue(picture["description"].startswith("sqrt(D) = "), picture["description"])
                main = {m["key"]: m for m in picture["main"]}
                self.assertLess(main["below"]["x"], main["midpoint"]["x"])
                self.assertLess(main["midpoint"]["x"], main["above"]["x"])
                self.assertEqual(main["below"]["title"], f"single below {fraction_text(below)}")
                self.assertEqual(main["above"]["title"], f"single above {fraction_text(above)}")
                line = picture["inset"] or picture["main"]
                self.assert_marks(line, {"midpoint": (f"midpoint {fraction_text(mid)}", 0), "value": (None, side)},
                                  "t2's picture")
                # sqrt(D)'s title: its value, or its decimals cut, which
                # stand for it: t <= sqrt(D) < t + 10^-k.
                title = next(m["title"] for m in line if m["key"] == "value")
                self.assertTrue(title.startswith("√D "), title)
                shown = title[3:]
                if shown.endswith("…"):
                    cut = fractions.Fraction(shown[:-1])
                    unit = fractions.Fraction(1, 10 ** len(shown[:-1].split(".")[1]))
                    self.assertTrue(cut * cut <= d < (cut + unit) ** 2, title)
                else:
                    self.assertEqual(fractions.Fraction(shown) ** 2, d, title)

    def test_the_picture_of_t2_and_its_bits_show_for_the_examples(self):
        # The examples of t2's rounding: sqrt(D) left of the midpoint (the
        # root in double on it) and right of it; and t2's bits in the panel.
        for (a, b, c), side in (((-8122, 1103, 9225), -1), ((5793, 5794, 0), 1)):
            with self.subTest(triple=(a, b, c)):
                self.open_link(a, b, c)
                picture = next(p for p in self.pictures() if p["kind"] == "root")
                line = picture["inset"] or picture["main"]
                marks = {m["key"]: m["x"] for m in line}
                self.assertGreater((marks["value"] - marks["midpoint"]) * side, 3)
                if side < 0:
                    self.assertTrue(picture["inset"], "no inset shows the hair between them")
                    self.assertLess(abs(marks["double"] - marks["midpoint"]), 0.5)
                s = a * a * b * b + c * c + b * b * c * c + a * a + c * c * a * a + b * b
                t2 = rounded_root(int(float(s)))
                bits = f"{struct.unpack('>I', struct.pack('>f', t2))[0]:032b}"
                shown = self.text("#step-lines li[data-kind=bits]")
                self.assertIn(f"t2 = {exact_decimal(t2)}: sign {bits[0]}, exponent {bits[1:9]} (2^", shown)
                self.assertIn(f"significand {bits[9:]}", shown)
                self.assertTrue(self.displayed("#step-lines li[data-kind=bits]"))
                # Within the screen's width, every picture.
                for p in self.pictures():
                    self.assertLessEqual(p["width"], WIDTH)


class Keystrokes(Browser):
    """The keystroke table that every console's tests read, typed at the
    page's terminal key by key."""

    def press(self, name):
        control = {"CTRL-C": "c", "END": "d"}.get(name)
        if control:
            self.control(control)
        else:
            self.type({"ENTER": ENTER, "TAB": TAB, "BACKSPACE": BACKSPACE, "ESC": ESCAPE,
                       "UP": UP, "F1": F1}[name])

    def test_each_case_of_the_table(self):
        cols = self.script("return window.abceval.term.cols;")
        for case in keystrokes.load("page"):
            with self.subTest(case.name):
                if case.skip:
                    continue
                if tab_from_the_last_column(case.keys, cols):
                    # As at any terminal this narrow: the tab moves no
                    # further, and no blank shows between the words.
                    continue
                self.open(self.url)
                for key in case.keys:
                    if key[0] == "text":
                        self.type(key[1])
                    elif key[0] == "key":
                        self.press(key[1])
                    else:
                        self.wait_for(lambda: keystrokes.screen_rows(self.lines())[-1:] == [case.results()],
                                      "the results never showed")
                        self.assertTrue(self.still_waiting(), "the wait ended by itself")
                status = self.end()
                shown = keystrokes.screen_rows(self.lines())
                self.assertTrue(keystrokes.same_screen(case.screen, shown), shown)
                self.assertEqual(status, 130 if case.status == "interrupted" else int(case.status))


class TheFile(Browser):
    """The one file, opened from the disk with the network cut off (in
    Chromium, by its network emulation; Firefox's BiDi cannot cut it off, and
    there the page's policy alone keeps it from the network)."""

    def setUp(self):
        self.driver("offline", True)
        self.open(pathlib.Path(PAGE_FILE).resolve().as_uri())

    def tearDown(self):
        self.driver("offline", False)

    def test_runs_offline_from_the_disk(self):
        self.assertTrue(self.script("return location.href;").startswith("file:"))
        self.run_through("1 2 3", ENTER)
        self.assertEqual(self.lines(), [PROMPT + "1 2 3"] + RESULTS_123)
        self.assertEqual(self.console_errors(), [])

    def test_a_link_to_the_file_runs_its_values(self):
        self.open(pathlib.Path(PAGE_FILE).resolve().as_uri() + "#-30011,-28730,1281")
        self.wait_for(lambda: len(self.lines()) >= 4, "the results never showed")
        self.assertEqual(self.lines(), [PROMPT + "-30011 -28730 1281",
                                        "25042.000000", "863857024.000000", "-863832000.000000"])
        self.assertTrue(self.script("return document.getElementById('steps').open;"), "the panel is not open")
        self.assertEqual(self.console_errors(), [])

    def test_holds_its_manual_and_notices(self):
        manual = self.script("return document.querySelector('#manual pre').textContent;")
        self.assertIn("abceval", manual)
        self.assertIn("EXIT STATUS", manual)
        # The page's own manual: of the page, not of a shell.
        self.assertIn("Run again", manual)
        for other in ("$ abceval", "man abceval", "%ERRORLEVEL%", "SIGINT", "--help"):
            self.assertNotIn(other, manual)
        notices = self.script("return document.querySelector('#notices pre').textContent;")
        self.assertIn("xterm.js", notices)
        self.assertIn("MIT License", notices)


class Accessibility(Browser):
    """axe-core's audit of WCAG 2.1 A and AA: of the page as it opens, after
    a run with its panel open, and after a link that is said to be wrong."""

    def violations(self):
        return [f"{v['id']}: {v['help']}: {v['nodes'][:3]}" for v in self.driver("audit")]

    def test_no_violation_as_the_page_opens(self):
        self.assertEqual(self.violations(), [])

    def test_no_violation_after_a_run(self):
        self.run_through("-8122 1103 9225", ENTER)
        self.script("document.getElementById('steps').open = true; document.getElementById('manual').open = true;")
        self.assertEqual(self.violations(), [])

    def test_no_violation_after_a_wrong_link(self):
        self.open(self.url + "#1,2")
        self.assertTrue(self.displayed("#link-note"))
        self.assertEqual(self.violations(), [])

    def test_the_dark_scheme_is_dark_and_keeps_its_contrast(self):
        # Chromium alone can be told what the reader's system asks for.
        if not self.driver("emulate", [{"name": "prefers-color-scheme", "value": "dark"}]):
            self.skipTest("the engine cannot be asked for a dark scheme")
        try:
            self.open(self.url + "#1,2")
            self.run_through("1 2 3", ENTER)
            self.script("document.getElementById('steps').open = true; document.getElementById('manual').open = true;")
            # The page's background is dark: each channel of it below a quarter.
            background = self.script("return getComputedStyle(document.body).backgroundColor;")
            self.assertTrue(all(int(c) < 64 for c in re.findall(r"\d+", background)[:3]), background)
            # The number line drawn, and worded, in the text's light colour.
            colours = self.script("const svg = document.querySelector('#step-lines svg.number-line');"
                                  "return [getComputedStyle(document.body).color,"
                                  " getComputedStyle(svg.querySelector('line')).stroke,"
                                  " getComputedStyle(svg.querySelector('text')).fill];")
            self.assertEqual(colours[1:], colours[:1] * 2)
            self.assertTrue(all(int(c) > 192 for c in re.findall(r"\d+", colours[0])[:3]), colours)
            self.assertEqual(self.violations(), [])
        finally:
            self.driver("emulate", [])

    def test_the_cursor_blinks_only_where_motion_is_welcome(self):
        self.assertTrue(self.script("return window.abceval.term.options.cursorBlink;"))
        if not self.driver("emulate", [{"name": "prefers-reduced-motion", "value": "reduce"}]):
            self.skipTest("the engine cannot be asked for less motion")
        try:
            self.open(self.url)
            self.assertFalse(self.script("return window.abceval.term.options.cursorBlink;"))
        finally:
            self.driver("emulate", [])


class TheLayout(Browser):
    """The page at the size the run is given: nothing wider than the
    screen, the end of a run above the fold, the manual set for the width."""

    def test_no_sideways_scroll(self):
        widths = self.script(
            "return [document.documentElement.scrollWidth, window.innerWidth];")
        self.assertEqual(widths[1], WIDTH)
        self.assertLessEqual(widths[0], widths[1])
        # Nor is any of the terminal cut off: its columns fit its box.
        ends = self.script(
            "return [document.querySelector('#terminal .xterm-screen').getBoundingClientRect().right,"
            " document.getElementById('terminal').getBoundingClientRect().right];")
        self.assertLessEqual(ends[0], ends[1])
        self.assertGreaterEqual(self.script("return window.abceval.term.cols;"), 30)

    def test_the_status_and_run_again_show_after_a_run_without_scrolling(self):
        self.run_through("1 2 3", ENTER)
        self.assert_the_end_of_a_run_shows()

    def test_every_button_and_disclosure_takes_a_finger(self):
        # At least 44 by 44 CSS pixels, as touch guidelines ask.
        self.run_through("1 2 3", ENTER)
        sizes = self.script(
            "return [...document.querySelectorAll('button:not([hidden]), summary')]"
            ".filter((e) => e.checkVisibility()).map((e) => {"
            " const r = e.getBoundingClientRect(); return [e.id || e.textContent, r.width, r.height]; });")
        self.assertGreaterEqual(len(sizes), 5, sizes)
        for name, width, height in sizes:
            self.assertGreaterEqual(min(width, height), 44, f"{name}: {width} by {height}")

    @unittest.skipIf(PHONE, "a window's size only")
    def test_at_twice_the_zoom_a_runs_end_shows(self):
        # A window of 1280 by 900 zoomed to 200 % is one of 640 by 450 CSS
        # pixels, each two pixels wide.
        self.driver("viewport", 640, 450, 2)
        try:
            self.open(self.url)
            self.run_through("1 2 3", ENTER)
            bottoms = self.script(
                "return [scrollY, innerHeight, ...['status', 'again'].map("
                "(id) => document.getElementById(id).getBoundingClientRect().bottom)];")
            self.assertEqual(bottoms[0], 0, "the page scrolled")
            self.assertEqual(bottoms[1], 450)
            for bottom in bottoms[2:]:
                self.assertLessEqual(bottom, 450, "below the first screen")
        finally:
            self.driver("viewport", WIDTH, HEIGHT, 2 if PHONE else 1)

    def test_the_manual_is_set_for_the_screen(self):
        # The 40-column manual on a narrow screen, the 80-column one on a
        # wide one, each line whole within its box; the other is neither
        # shown nor read.
        self.script("document.getElementById('manual').open = true;")
        shown = self.script(
            "return [...document.querySelectorAll('#manual pre')].map((p) =>"
            " [p.className, p.offsetHeight > 0, p.scrollWidth, p.clientWidth, p.textContent]);")
        self.assertEqual([(name, visible) for name, visible, *_ in shown],
                         [("wide", not PHONE), ("narrow", PHONE)])
        _, _, scroll_width, client_width, text = shown[1 if PHONE else 0]
        self.assertLessEqual(scroll_width, client_width, "a line of the manual runs past its box")
        self.assertLessEqual(max(len(line) for line in text.splitlines()), 40 if PHONE else 80)
        self.assertIn("SYNOPSIS", text)


@unittest.skipUnless(PHONE, "a phone's size only")
class OnAPhone(Browser):
    """A phone's screen, with touch, typed at through the input events of an
    on-screen keyboard: text inserted, a line break inserted for Enter, a
    character deleted for Backspace, and no key presses."""

    def tap(self, selector):
        self.driver("tap", selector)

    def insert(self, text):
        self.driver("insert", text)

    def input_event(self, kind):
        self.script(
            "document.activeElement.dispatchEvent(new InputEvent('input', {inputType: arguments[0], bubbles: true}));",
            kind)

    def test_the_status_and_run_again_show_after_a_run_typed_on_screen(self):
        self.tap("#terminal")
        self.insert("1 2 3")
        self.input_event("insertLineBreak")
        self.wait_for(lambda: len(self.lines()) >= 4, "the results never showed")
        self.insert("k")
        self.assertEqual(self.end(), 0)
        self.assert_the_end_of_a_run_shows()

    def test_a_tap_then_the_on_screen_keyboard_runs_the_dialogue(self):
        self.tap("#terminal")
        self.wait_for(lambda: self.script(
            "return document.activeElement === window.abceval.term.textarea;"), "the tap did not focus the terminal")
        self.insert("1 2 4")
        self.input_event("deleteContentBackward")
        self.insert("3")
        self.wait_for(lambda: self.lines() == [PROMPT + "1 2 3"], "the typed line is not what was left")
        self.input_event("insertLineBreak")
        self.wait_for(lambda: len(self.lines()) >= 4, "the results never showed")
        self.assertEqual(self.lines(), [PROMPT + "1 2 3"] + RESULTS_123)
        self.assertTrue(self.still_waiting(), "the program did not wait for a key")
        self.insert("k")
        self.assertEqual(self.end(), 0)
        self.assertEqual(self.lines(), [PROMPT + "1 2 3"] + RESULTS_123)


if __name__ == "__main__":
    unittest.main()
