"""The manual's one source read as it is (man ./man/abceval.1.in) shows the
POSIX page alone: rendered, its words are those of the POSIX page that the
build makes of it (build/abceval.1), apart from the values the build fills
in (@NAME@), and no other platform's text.

Usage: python3 tests/man_source_test.py SOURCE PAGE"""

import re
import subprocess
import sys
import unittest

SOURCE, PAGE = sys.argv.pop(1), sys.argv.pop(1)


def words(path):
    done = subprocess.run(["groff", "-man", "-Tascii", "-P-cbou", "-ww", "-rcR=1", path], check=True,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    return done.stdout.split(), done.stderr


class TheSource(unittest.TestCase):
    def test_reads_as_the_posix_page(self):
        source, warnings = words(SOURCE)
        page, _ = words(PAGE)
        # The filled-in values, from the page, where the source has their names.
        filled = [re.sub(r"@[A-Z_]+@", "", word) for word in source]
        self.assertEqual(len(filled), len(page), "the two renderings differ in length")
        for mine, theirs in zip(filled, page):
            if mine != theirs:
                self.assertTrue(theirs.endswith(mine) or theirs.startswith(mine) or mine == "",
                                f"'{mine}' where the POSIX page has '{theirs}'")
        for other in ("COMMAND.COM", "cmd.exe", "Run again", "DOSBox"):
            self.assertNotIn(other, " ".join(source), f"another platform's text: {other}")


if __name__ == "__main__":
    unittest.main(verbosity=1)
