"""abceval.com at DOSBox's own console, in a window under Xvfb, typed at
with xdotool as a person types: the text screen is read back afterwards by
SCREEN.COM, which also tells whether console input is still waiting."""

import os
import re
import sys
import threading
import time
import unittest

import dosbox

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import keystrokes  # noqa: E402

RESULTS_123 = ["22.000000", "7.937254", "14.062746"]


class AtTheConsole(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.display = dosbox.Display()

    @classmethod
    def tearDownClass(cls):
        cls.display.close()

    def session(self, redirect="", arguments=""):
        """Starts DOSBox on a cleared screen, running abceval and then
        SCREEN.COM; returns once abceval is about to read its input."""
        self.folder = dosbox.Folder()
        self.addCleanup(self.folder.remove)
        batch = ["cls", "echo ready> READY.TXT"] + dosbox.status_lines("a", "abceval" + arguments + redirect)
        batch.append("screen > SCREEN.TXT")
        self.window = dosbox.Window(self.display, self.folder, batch)
        self.window.wait_for_file("READY.TXT")
        time.sleep(0.5)
        return self.window

    def still_waiting(self):
        """True when abceval has not ended a second after the last key."""
        time.sleep(1)
        return not self.folder.exists("STA.TXT")

    def answer(self, line, why="the program did not wait for a key", redirect=""):
        """Starts a session, types the line and Enter, and checks that the
        program then waits for a key."""
        w = self.session(redirect)
        w.type(line)
        w.key("Return")
        self.assertTrue(self.still_waiting(), why)
        return w

    def finish(self):
        """Waits for the end; returns the screen's rows, what was left
        waiting at the console, and the status."""
        self.window.end()
        rows = self.folder.read("SCREEN.TXT").decode("cp437").split("\r\n")
        return rows[:25], rows[25], self.folder.status("a")

    def test_prompt_echo_and_results_in_order_then_the_wait(self):
        w = self.answer("1 2 3")
        w.type("k")
        rows, left, status = self.finish()
        self.assertEqual(rows[:5], [dosbox.PROMPT + "1 2 3"] + RESULTS_123 + [""])
        self.assertEqual(left, "input waiting: no")
        self.assertEqual(status, "0")

    def test_line_is_edited_with_dos_line_input(self):
        w = self.session()
        w.type("9")
        w.key("BackSpace")
        w.type("-30011 -28730 1281")
        w.key("Return")
        w.type("k")
        rows, left, status = self.finish()
        self.assertEqual(rows[:4], [dosbox.PROMPT + "-30011 -28730 1281", "25042.000000", "863857024.000000",
                                    "-863832000.000000"])
        self.assertEqual(status, "0")

    def test_each_kind_of_key_ends_the_wait_whole(self):
        # A letter, an extended key (a 0 and then its second code), and
        # Ctrl-C, which at the wait is the key with code 3 and not a break.
        for keys in (["x"], ["F1"], ["Up"], ["alt+x"], ["ctrl+c"]):
            with self.subTest(key=keys):
                w = self.answer("1 2 3")
                w.key(*keys)
                rows, left, status = self.finish()
                self.assertEqual(rows[:4], [dosbox.PROMPT + "1 2 3"] + RESULTS_123)
                self.assertEqual(left, "input waiting: no", "part of the key was left for the next program")
                self.assertEqual(status, "0")

    def test_short_input_prints_zeros_and_exits_with_one(self):
        w = self.answer("1 2 x")
        w.type("k")
        rows, left, status = self.finish()
        self.assertEqual(rows[:4], [dosbox.PROMPT + "1 2 x", "4.000000", "3.000000", "1.000000"])
        self.assertEqual(status, "1")

    def test_output_to_a_file_while_typing_at_the_console(self):
        w = self.answer("1 2 3", redirect=" > OUT.TXT")
        # Held in the buffer until the end: nothing in the file yet.
        self.assertEqual(self.folder.size("OUT.TXT"), 0)
        w.type("k")
        rows, left, status = self.finish()
        # The typing is echoed at the console; the prompt and results are not.
        self.assertEqual(rows[:2], ["1 2 3", ""])
        self.assertEqual(self.folder.read("OUT.TXT").decode(),
                         dosbox.crlf(dosbox.PROMPT + "\n".join(RESULTS_123) + "\n"))
        self.assertEqual(status, "0")

    def test_a_batch_shows_each_line_once_its_triple_is_entered(self):
        w = self.session(arguments=" --batch")
        w.type("1 2 3")
        w.key("Return")
        w.type("-1 2")
        w.key("Return")
        self.assertTrue(self.still_waiting(), "ended inside a triple")
        w.type("3")
        w.key("Return")
        # Ctrl-Z and Enter end it; no key wait follows.
        w.key("ctrl+z")
        w.key("Return")
        rows, left, status = self.finish()
        words = [" ".join(row.split()) for row in rows[:5]]
        self.assertEqual(words, ["1 2 3", "1 2 3 " + " ".join(RESULTS_123), "-1 2", "3", "-1 2 3 2.000000 7.937254 -5.937254"])
        self.assertEqual(status, "0")


class Keystrokes(unittest.TestCase):
    """The keystroke table that every console's tests read, typed key by key
    at DOSBox's console, with the screen read back after the end."""

    KEYS = {"ENTER": ["Return"], "TAB": ["Tab"], "BACKSPACE": ["BackSpace"], "ESC": ["Escape"], "UP": ["Up"],
            "F1": ["F1"], "CTRL-C": ["ctrl+c"], "END": ["ctrl+z", "Return"]}

    @classmethod
    def setUpClass(cls):
        cls.display = dosbox.Display()

    @classmethod
    def tearDownClass(cls):
        cls.display.close()

    def run_case(self, case):
        folder = dosbox.Folder()
        self.addCleanup(folder.remove)
        batch = ["cls", "echo ready> READY.TXT"] + dosbox.status_lines("a", "abceval") + ["screen > SCREEN.TXT"]
        window = dosbox.Window(self.display, folder, batch)
        window.wait_for_file("READY.TXT")
        time.sleep(0.5)
        for key in case.keys:
            if key[0] == "text":
                window.type(key[1])
            elif key[0] == "key":
                window.key(*self.KEYS[key[1]])
            else:
                # The screen is read at the end; here, that the wait lasts.
                time.sleep(1)
                self.assertFalse(folder.exists("STA.TXT"), "the wait ended by itself")
        window.end()
        rows = folder.read("SCREEN.TXT").decode("cp437").split("\r\n")
        # A control character's cell holds its glyph (Ctrl-Z's an arrow): read as ^Z.
        shown = [re.sub(r"[\x01-\x1f]", lambda m: "^" + chr(64 + ord(m.group(0))), row) for row in rows[:25]]
        self.assertTrue(keystrokes.same_screen(case.screen, keystrokes.screen_rows(shown)), shown)
        self.assertEqual(rows[25], "input waiting: no")
        # Ended by Ctrl-C, the program gives 130, which a batch reads as
        # an ERRORLEVEL of 65 or more.
        self.assertEqual(folder.status("a"), "65+" if case.status == "interrupted" else case.status)

    def test_each_case_of_the_table(self):
        for case in keystrokes.load("dos"):
            with self.subTest(case.name):
                if not case.skip:
                    self.run_case(case)


class TheDisplays(unittest.TestCase):
    """X servers started at once, as two runs of these tests on one machine
    start them, each on a display of its own that its clients reach."""

    def test_displays_started_at_once_are_each_their_own(self):
        displays = [None] * 6
        def start(i):
            displays[i] = dosbox.Display()
        threads = [threading.Thread(target=start, args=(i,)) for i in range(len(displays))]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        try:
            self.assertNotIn(None, displays, "a display did not start")
            numbers = [display.number for display in displays]
            self.assertEqual(len(set(numbers)), len(numbers), numbers)
            for display in displays:
                self.assertIn("1024x768", display.xdotool("getdisplaygeometry").replace(" ", "x"))
        finally:
            for display in displays:
                if display:
                    display.close()


if __name__ == "__main__":
    unittest.main()
