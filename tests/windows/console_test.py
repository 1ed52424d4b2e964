"""abceval.exe at a real console: Wine's, on a pseudo-terminal that the test
opens and types at as a person types at a terminal. The console draws its
screen with cursor sequences between the characters; the text is read with
them taken out. Where a check needs what the key wait left behind, a second
program of the tests (console_check.exe) runs right after abceval in the same
console and reports the input mode and the keystrokes still waiting."""

import os
import pty
import sys
import re
import select
import shutil
import signal
import tempfile
import termios
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import keystrokes  # noqa: E402

BUILD = os.environ["ABCEVAL_WINDOWS_BUILD"]
WINE = os.environ.get("ABCEVAL_WINE", "wine")
PROMPT = "enter the values for a,b,c:"
RESULTS_123 = ["22.000000", "7.937254", "14.062746"]
RESTORED = "line input on, echo on, Ctrl-C processing on"
F1 = b"\x1bOP"
UP = b"\x1b[A"

# What the console writes: text, line ends, and the sequences that move the
# cursor along its row (n columns right or left) or erase the rest of it;
# every other sequence only draws.
_PIECE = re.compile(r"\x1b\[([0-9;?]*)([A-Za-z])|(.)", re.S)


def screen_text(raw):
    """The lines the console showed, from what it wrote to the terminal, as
    a terminal keeps them: text written over what was there, a row's rest
    erased, a carriage return back to the row's start."""
    rows, row, column = [[]], 0, 0
    for found in _PIECE.finditer(raw.decode("utf-8", "replace")):
        count, kind, ch = found.groups()
        if kind:
            n = int(count) if count.isdigit() else 1
            if kind == "C":
                column += n
            elif kind == "D":
                column = max(0, column - n)
            elif kind == "K":
                del rows[row][column:]
        elif ch == "\r":
            column = 0
        elif ch == "\n":
            row += 1
            if row == len(rows):
                rows.append([])
        elif ch >= " ":
            line = rows[row]
            line.extend(" " * (column + 1 - len(line)))
            line[column] = ch
            column += 1
    return ["".join(line).rstrip() for line in rows]


def windows_path(path):
    """The path as Windows programs under Wine see it: / is drive Z:."""
    return "Z:" + path.replace("/", "\\")


class Console:
    """A Wine console on a new pseudo-terminal, running one command line."""

    def __init__(self, test, command, then=None):
        """With `then`, a shell runs Wine and after it that shell command, on
        the same terminal, as a user's shell would go on."""
        self.folder = tempfile.mkdtemp(prefix="abceval-console-")
        test.addCleanup(shutil.rmtree, self.folder, True)
        for name in ("abceval.exe", "console_check.exe", "press_ctrl_c.exe", "interrupt_check.exe", "keys_check.exe"):
            shutil.copy(os.path.join(BUILD, name), self.folder)
        self.raw = b""
        self.status = None
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            try:
                os.chdir(self.folder)
                os.environ["WINEDEBUG"] = "-all"
                if then is None:
                    os.execvp(WINE, [WINE] + command)
                os.execvp("bash", ["bash", "-c", '"$0" "$@"; ' + then, WINE] + command)
            finally:
                os._exit(127)
        test.addCleanup(self.close)

    def close(self):
        if self.status is None:
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
        os.close(self.fd)

    def lines(self):
        return screen_text(self.raw)

    def _read(self, seconds):
        """Reads what the console draws for up to the given time; false once
        the terminal has closed."""
        ready, _, _ = select.select([self.fd], [], [], seconds)
        if not ready:
            return True
        try:
            data = os.read(self.fd, 4096)
        except OSError:
            return False
        self.raw += data
        return bool(data)

    def expect(self, text, seconds=30):
        """Waits until the screen holds the text."""
        deadline = time.monotonic() + seconds
        while text not in "\n".join(self.lines()):
            if time.monotonic() > deadline or not self._read(0.1):
                raise AssertionError("never shown: %r; the screen: %r" % (text, self.lines()))

    def type(self, keys):
        """Types the keys once Wine's console has taken the terminal: until
        it turns off the terminal's own line editing and echo, which it does
        only once a program reads, the terminal would edit and echo them."""
        deadline = time.monotonic() + 30
        while termios.tcgetattr(self.fd)[3] & termios.ICANON:
            if time.monotonic() > deadline:
                raise AssertionError("the console never took the terminal")
            self._read(0.05)
        os.write(self.fd, keys)

    def wait_for_file(self, path, seconds=30):
        """Waits until the file exists, reading the screen meanwhile."""
        deadline = time.monotonic() + seconds
        while not os.path.exists(path):
            if time.monotonic() > deadline:
                raise AssertionError("never made: %s; the screen: %r" % (os.path.basename(path), self.lines()))
            self.running_after(0.05)

    def type_control(self, keys):
        """Types control keys as the console's own: the terminal's signal
        keys (Ctrl-Z among them) are turned off first, which Wine's console
        leaves on, so that they reach the console as keystrokes."""
        self.type(b"")
        mode = termios.tcgetattr(self.fd)
        mode[3] &= ~termios.ISIG
        termios.tcsetattr(self.fd, termios.TCSANOW, mode)
        os.write(self.fd, keys)

    def running_after(self, seconds):
        """True when the program has not ended after the given time."""
        deadline = time.monotonic() + seconds
        while self.status is None and time.monotonic() < deadline:
            self._read(0.1)
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.status = os.waitstatus_to_exitcode(status)
        return self.status is None

    def end(self, seconds=30):
        """Waits for Wine to end; returns its exit status."""
        deadline = time.monotonic() + seconds
        while self.running_after(0.2):
            if time.monotonic() > deadline:
                raise AssertionError("still running; the screen: %r" % self.lines())
        while self._read(0.2):
            pass
        return self.status


def abceval(test):
    return Console(test, ["abceval.exe"])


def abceval_then_check(test, first=""):
    """abceval and then console_check in one console, with abceval's status
    shown between them (delayed expansion reads it after abceval ends)."""
    line = first + "abceval.exe & echo status !errorlevel! & console_check.exe"
    return Console(test, ["cmd", "/v:on", "/c", line])


class TheDialogue(unittest.TestCase):
    def test_prompt_before_input_then_echo_and_results_before_the_key(self):
        c = abceval(self)
        c.expect(PROMPT)
        self.assertTrue(c.running_after(0.5), "ended before any input")
        c.type(b"1 2 3\r")
        c.expect(RESULTS_123[2])
        self.assertEqual(c.lines()[:4], [PROMPT + "1 2 3"] + RESULTS_123)
        self.assertTrue(c.running_after(1), "did not wait for a key")
        c.type(b"x")
        self.assertEqual(c.end(), 0)
        self.assertNotIn("x", "".join(c.lines()), "the key was echoed")

    def test_a_batch_typed_at_the_console_shows_each_line_once_its_triple_is_entered(self):
        # The console draws a tab as it likes: the check reads words.
        def words():
            return [" ".join(line.split()) for line in c.lines() if line.strip()]

        c = Console(self, ["abceval.exe", "--batch"])
        c.type(b"1 2 3\r")
        c.expect("14.062746")
        self.assertEqual(words(), ["1 2 3", "1 2 3 " + " ".join(RESULTS_123)])
        c.type(b"-1 2\r")
        self.assertTrue(c.running_after(1), "ended inside a triple")
        self.assertEqual(words()[-1], "-1 2", "a line came before its triple was whole")
        c.type(b"3\r")
        c.expect("-5.937254")
        # Ctrl-Z and Enter end the batch; no key wait follows.
        c.type_control(b"\x1a\r")
        self.assertEqual(c.end(), 0)
        self.assertEqual(words()[:5], ["1 2 3", "1 2 3 " + " ".join(RESULTS_123), "-1 2", "3", "-1 2 3 2.000000 7.937254 -5.937254"])


class WhatTheWaitLeaves(unittest.TestCase):
    def finish(self, c, *keys):
        """Types 1 2 3, checks the wait, presses the keys; returns abceval's
        status and the check's report."""
        c.expect(PROMPT)
        c.type(b"1 2 3\r")
        c.expect(RESULTS_123[2])
        self.assertTrue(c.running_after(1), "did not wait for a key")
        for key in keys:
            c.type(key)
        c.expect("key-down events waiting:")
        c.end()
        lines = c.lines()
        self.assertEqual(lines[:4], [PROMPT + "1 2 3"] + RESULTS_123)
        return lines[4], lines[5:]

    def test_a_function_key_or_an_arrow_is_taken_whole(self):
        for name, key in (("a letter", b"x"), ("F1", F1), ("Up", UP)):
            with self.subTest(name):
                status, report = self.finish(abceval_then_check(self), key)
                self.assertEqual(status, "status 0")
                self.assertEqual(report[0], RESTORED)
                self.assertIn("key-down events waiting: 0", report, report)

    def test_a_second_key_typed_ahead_stays_for_the_next_program(self):
        status, report = self.finish(abceval_then_check(self), b"xy")
        self.assertEqual(status, "status 0")
        self.assertEqual(report[0], RESTORED)
        self.assertIn("key-down events waiting: 1", report, report)
        self.assertIn("waiting: key 0x59 char 0x0079", report)

    def test_ctrl_c_at_the_wait_is_a_key(self):
        # Pressed into the console's input by a program of the tests, in the
        # background, once the file below appears.
        c = abceval_then_check(self, "start /b press_ctrl_c.exe go.txt & ")
        c.expect(PROMPT)
        c.type(b"1 2 3\r")
        c.expect(RESULTS_123[2])
        self.assertTrue(c.running_after(1), "did not wait for a key")
        open(os.path.join(c.folder, "go.txt"), "w").close()
        c.expect("key-down events waiting:")
        c.end()
        lines = c.lines()
        self.assertEqual(lines[:5], [PROMPT + "1 2 3"] + RESULTS_123 + ["status 0"])
        self.assertEqual(lines[5], RESTORED)
        self.assertIn("key-down events waiting: 0", lines)



class Keystrokes(unittest.TestCase):
    """The keystroke table that every console's tests read, typed key by key
    at Wine's console: abceval alone in it, and a shell after it that tells
    its status and reads what was left on the terminal."""

    KEYS = {"ENTER": b"\r", "TAB": b"\t", "BACKSPACE": b"\x7f", "ESC": b"\x1b", "UP": UP, "F1": F1}

    def run_case(self, case):
        c = Console(self, ["abceval.exe"],
                    then='status=$?; read -r -t 2 line; echo "status $status, the shell read [$line]"')
        c.expect(PROMPT)
        for k, key in enumerate(case.keys):
            if key[0] == "text":
                c.type(key[1].encode())
                # As a person types: the echo is on the screen before a Ctrl-C,
                # which would otherwise throw away typing not yet taken.
                if case.keys[k + 1:k + 2] == [("key", "CTRL-C")]:
                    c.expect(key[1])
            elif key[0] == "wait":
                c.expect(case.results())
                self.assertTrue(c.running_after(1), "the wait ended by itself")
            elif key[1] == "CTRL-C":
                c.type(b"\x03")  # the terminal's own, as a person presses it
            elif key[1] == "END":
                c.type_control(b"\x1a\r")  # Ctrl-Z and Enter
            else:
                c.type(self.KEYS[key[1]])
        c.expect("the shell read")
        c.end()
        rows = keystrokes.screen_rows(c.lines())
        # The shell's line, which follows on the row where the console left off.
        ending = re.search(r"status -?\d+, the shell read \[.*\]$", rows[-1]).group(0)
        rows[-1] = rows[-1][:-len(ending)].rstrip()
        rows = keystrokes.screen_rows(rows)
        self.assertTrue(keystrokes.same_screen(case.screen, rows), rows)
        # STATUS_CONTROL_C_EXIT, 0xC000013A, reaches a POSIX shell as its low byte.
        status = 58 if case.status == "interrupted" else int(case.status)
        self.assertEqual(ending, f"status {status}, the shell read []")

    def test_each_case_of_the_table(self):
        for case in keystrokes.load("windows"):
            with self.subTest(case.name):
                if not case.skip:
                    self.run_case(case)


class KeystrokesAsConsoleEvents(Keystrokes):
    """The keystroke table again, typed as a keyboard makes the keys: console
    input events (virtual key, character and control-key state; a virtual
    key of 0 is the one that types the character), put into the console's
    input by keys_check.exe, which runs abceval in the same console and
    reports its status and the key-down events it left. Ctrl-C is then a
    keystroke, not the terminal's signal. The table's loop is Keystrokes'."""

    EVENTS = {"ENTER": ["d d 0"], "TAB": ["9 9 0"], "BACKSPACE": ["8 8 0"], "ESC": ["1b 1b 0"],
              "UP": ["26 0 100"], "F1": ["70 0 0"], "CTRL-C": ["43 3 8"], "END": ["5a 1a 8", "d d 0"]}

    def run_case(self, case):
        c = Console(self, ["keys_check.exe", "keys"])
        keys = os.path.join(c.folder, "keys")
        os.mkdir(keys)
        c.expect(PROMPT)
        pressed = 0
        for k, key in enumerate(case.keys):
            if key[0] == "wait":
                c.expect(case.results())
                self.assertTrue(c.running_after(1), "the wait ended by itself")
                continue
            events = ["0 %x 0" % ord(ch) for ch in key[1]] if key[0] == "text" else self.EVENTS[key[1]]
            pressed += 1
            with open(os.path.join(keys, "next"), "w") as f:
                f.write("\n".join(events) + "\n")
            os.rename(os.path.join(keys, "next"), os.path.join(keys, "%d.keys" % pressed))
            c.wait_for_file(os.path.join(keys, "%d.done" % pressed))
            if key[0] == "text" and case.keys[k + 1:k + 2] == [("key", "CTRL-C")]:
                c.expect(key[1])
        c.expect("key-down events waiting:")
        c.end()
        rows = keystrokes.screen_rows(c.lines())
        report = rows.pop()
        rows = keystrokes.screen_rows(rows)
        self.assertTrue(keystrokes.same_screen(case.screen, rows), rows)
        status = 0xC000013A if case.status == "interrupted" else int(case.status)
        self.assertEqual(report, "abceval status 0x%08X, key-down events waiting: 0" % status)


class CtrlCWhileTyping(unittest.TestCase):
    """Ctrl-C while the line is typed ends abceval as Windows ends a program
    that does not handle it: STATUS_CONTROL_C_EXIT, no results, and nothing
    of what was typed left for the next program. interrupt_check.exe runs
    abceval in the console, presses Ctrl-C into its input when told (as a
    keyboard does), and reports abceval's status and the input left; the
    shell after it reads the terminal for anything left over."""

    def interrupt(self, how):
        c = Console(self, ["interrupt_check.exe", "go.txt"],
                    then='read -r -t 2 line; echo "the shell read [$line]"')
        c.expect(PROMPT)
        c.type(b"1 2")
        c.expect(PROMPT + "1 2")
        if how == "a keystroke":
            open(os.path.join(c.folder, "go.txt"), "w").close()
        else:
            # The terminal's own Ctrl-C, a signal, which Wine passes to the
            # console's programs as the same event.
            os.write(c.fd, b"\x03")
        c.expect("the shell read")
        c.end()
        return c.lines()

    def test_ends_the_program_with_status_control_c_exit(self):
        for how in ("a keystroke", "the terminal's signal"):
            with self.subTest(how):
                lines = self.interrupt(how)
                self.assertIn("abceval status 0xC000013A, input events waiting: 0", lines)
                self.assertNotIn("0.000000", lines)
                self.assertFalse(any(line.startswith(("22.", "2.0", "4.0")) for line in lines), lines)
                self.assertIn("the shell read []", lines)


class OutputToAFile(unittest.TestCase):
    def test_typing_is_echoed_and_the_file_is_written_after_the_key(self):
        c = Console(self, ["cmd", "/c", "abceval.exe > out.txt"])
        out = os.path.join(c.folder, "out.txt")
        # Typing may come early: the console keeps it until abceval reads.
        c.wait_for_file(out)
        c.type(b"1 2 3\r")
        c.expect("1 2 3")
        self.assertTrue(c.running_after(1), "did not wait for a key")
        self.assertEqual(os.path.getsize(out), 0, "written before the key")
        c.type(b"x")
        self.assertEqual(c.end(), 0)
        with open(out, "rb") as f:
            self.assertEqual(f.read(), (PROMPT + "\r\n".join(RESULTS_123) + "\r\n").encode())


if __name__ == "__main__":
    unittest.main()
