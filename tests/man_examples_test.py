"""Every example of the manual page run in a POSIX shell, as a user who
tries them would, and what each prints compared with what the page shows.
An example typed at the terminal (the command alone, its first line the
prompt and what was typed) is given what was typed as its input, and then
prints the prompt directly followed by the first result, as into any pipe.

Usage: python3 man_examples_test.py, with ABCEVAL_PAGE naming the manual
page and ABCEVAL_PROGRAM the program its examples run."""

import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import manual_examples  # noqa: E402

PROMPT = "enter the values for a,b,c:"


class TheManualPage(unittest.TestCase):
    def test_every_example_prints_what_the_page_shows(self):
        text = subprocess.run(["sh", "-c", 'MANWIDTH=80 man -l "$0" | col -b', os.environ["ABCEVAL_PAGE"]],
                              check=True, stdout=subprocess.PIPE, text=True).stdout
        runs = manual_examples.examples(text, "$ ")
        program = os.path.abspath(os.environ["ABCEVAL_PROGRAM"])
        env = dict(os.environ, PATH=os.path.dirname(program) + os.pathsep + os.environ["PATH"])
        # In order, in one folder, as a user tries them: a file one makes, the next reads.
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        for command, shown in runs:
            with self.subTest(command):
                stdin = ""
                if shown and shown[0].startswith(PROMPT) and shown[0] != PROMPT and not any(
                        c in command for c in "|<"):
                    # Typed at the terminal: what was typed, then a key.
                    typed = shown[0][len(PROMPT):]
                    stdin = typed + "\n" + "k"
                    shown = [PROMPT + shown[1]] + shown[2:]
                done = subprocess.run(["sh", "-c", command], cwd=folder.name, env=env, input=stdin, text=True,
                                      stdout=subprocess.PIPE, timeout=30)
                # As a terminal shows them: a tab to the next of every eighth column.
                printed = done.stdout.rstrip("\n").expandtabs()
                self.assertEqual(printed.split("\n") if printed else [], shown)


if __name__ == "__main__":
    unittest.main()
