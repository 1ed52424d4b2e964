"""Every example of the DOS manual (DOC\\ABCEVAL\\ABCEVAL.TXT in the
package, rendered here the same way) run in DOSBox's DOS, as a user who
tries them would from where the package was unpacked (the program in BIN\\),
and what each prints compared with what the manual shows.
The manual must also speak only of DOS.

Environment: as for the other DOS tests, and ABCEVAL_CMAKE and
ABCEVAL_GROFF (to render the manual from the build's abceval-dos.1)."""

import os
import sys
import unittest

import dosbox

sys.path.insert(0, dosbox.TESTS)
import manual_examples  # noqa: E402


class TheManual(unittest.TestCase):
    longMessage = False

    def setUp(self):
        self.folder = dosbox.Folder()
        self.addCleanup(self.folder.remove)
        # The program where the package puts it, and nowhere else: the
        # examples run as written from where the package was unpacked.
        os.makedirs(os.path.join(self.folder.path, "BIN"))
        os.replace(os.path.join(self.folder.path, "ABCEVAL.COM"), os.path.join(self.folder.path, "BIN", "ABCEVAL.COM"))
        self.text = manual_examples.rendered(os.path.join(dosbox.BUILD, "abceval-dos.1"),
                                             os.path.join(self.folder.path, "MANUAL.TXT"))

    def test_reads_as_a_text_of_its_own(self):
        manual_examples.check_plain_text(self, self.text)

    def test_every_example_prints_what_the_manual_shows(self):
        runs = manual_examples.examples(self.text)
        batch = [manual_examples.caught(command, f"EX{k}.TXT") for k, (command, _) in enumerate(runs)]
        dosbox.run_headless(self.folder, batch)
        printed = [self.folder.read(f"EX{k}.TXT").decode("latin-1") if self.folder.exists(f"EX{k}.TXT") else None
                   for k in range(len(runs))]
        manual_examples.compare(self, runs, printed)

    def test_speaks_of_dos_alone(self):
        # As words, whatever the spaces and line ends that the justified text puts
        # between them.
        words = " ".join(self.text.split())
        for other in ("$ ", "man abceval", "SIGINT", "tail ", "printf", "terminal", "%ERRORLEVEL%",
                      "STATUS_CONTROL_C_EXIT", "| abceval"):
            self.assertNotIn(other, words, f"the manual speaks of {other!r}")
        for own in ("if errorlevel", "/?", "At the keyboard", "DOS"):
            self.assertIn(own, words, f"the manual does not speak of {own!r}")


if __name__ == "__main__":
    unittest.main()
