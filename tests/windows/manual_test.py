"""Every example of the Windows manual (abceval.txt in the ZIP, rendered here
the same way) run at Wine's cmd.exe, as a user who tries them would, and
what each prints compared with what the manual shows. The manual must also
speak only of Windows.

Environment: ABCEVAL_WINDOWS_BUILD (the folder with abceval.exe and the
manual's source, abceval-windows.1), ABCEVAL_WINE, and ABCEVAL_CMAKE and
ABCEVAL_GROFF (to render it)."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))
import manual_examples  # noqa: E402

BUILD = os.environ["ABCEVAL_WINDOWS_BUILD"]


class TheManual(unittest.TestCase):
    longMessage = False

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="abceval-manual-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.text = manual_examples.rendered(os.path.join(BUILD, "abceval-windows.1"),
                                             os.path.join(self.folder, "manual.txt"))

    def test_reads_as_a_text_of_its_own(self):
        manual_examples.check_plain_text(self, self.text)

    def test_every_example_prints_what_the_manual_shows(self):
        runs = manual_examples.examples(self.text)
        shutil.copy(os.path.join(BUILD, "abceval.exe"), self.folder)
        batch = ["@echo off"] + [manual_examples.caught(command, f"ex{k}.txt") for k, (command, _) in enumerate(runs)]
        with open(os.path.join(self.folder, "examples.bat"), "w", newline="\r\n") as f:
            f.write("\n".join(batch) + "\n")
        subprocess.run([os.environ.get("ABCEVAL_WINE", "wine"), "cmd", "/c", "examples.bat"], cwd=self.folder,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       env=dict(os.environ, WINEDEBUG="-all"), timeout=120)
        printed = []
        for k in range(len(runs)):
            path = os.path.join(self.folder, f"ex{k}.txt")
            printed.append(open(path, newline="").read() if os.path.exists(path) else None)
        manual_examples.compare(self, runs, printed)

    def test_speaks_of_windows_alone(self):
        # As words, whatever the spaces and line ends that the justified text puts
        # between them.
        words = " ".join(self.text.split())
        for other in ("$ ", "man abceval", "SIGINT", "tail ", "printf", "terminal", "COMMAND.COM"):
            self.assertNotIn(other, words, f"the manual speaks of {other!r}")
        for own in ("%ERRORLEVEL%", "if errorlevel", "/?", "STATUS_CONTROL_C_EXIT", "At the console"):
            self.assertIn(own, words, f"the manual does not speak of {own!r}")


if __name__ == "__main__":
    unittest.main()
