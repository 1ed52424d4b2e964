"""Facts that the documents state, against what they state them of: each
option that `abceval --help` lists is in the README, the manual page and
the Debian changelog; docs/source.md names every folder at the top of the
sources, and no folder that is not there; and the page's size, where the
README and docs/building.md give it, is the built page's, in kilobytes.
As tests/figures_test.py does for the figures' sizes.

Usage: python3 tests/documents_test.py [PROGRAM [PAGE]]
(defaults: build/abceval, build-web/abceval-VERSION.html; a file that no
build made here is skipped, with its name; under CI that is a failure)"""

import os
import re
import subprocess
import sys
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def read(*path):
    with open(os.path.join(ROOT, *path), encoding="utf-8") as f:
        return f.read()


VERSION = re.search(r"^project\(abceval VERSION ([0-9.]+)", read("CMakeLists.txt"), re.M).group(1)
PROGRAM = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(ROOT, "build", "abceval")
PAGE = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(ROOT, "build-web", f"abceval-{VERSION}.html")


def built(path):
    if not os.path.exists(path):
        if os.environ.get("CI"):
            raise AssertionError(f"{path} was not built")
        raise unittest.SkipTest(f"{path} was not built here")
    return path


class Documents(unittest.TestCase):
    def test_every_option_of_the_help_is_in_each_document(self):
        help_text = subprocess.run([built(PROGRAM), "--help"], check=True, stdout=subprocess.PIPE,
                                   text=True).stdout
        options = sorted(set(re.findall(r"^  (?:-h, )?(--[a-z-]+)", help_text, re.M)))
        self.assertIn("--explain", options)
        documents = {"README.md": read("README.md"), "man/abceval.1.in": read("man", "abceval.1.in").replace("\\-", "-"),
                     "packaging/changelog.in": read("packaging", "changelog.in")}
        for name, text in documents.items():
            for option in options:
                if name == "packaging/changelog.in" and option in ("--help", "--version"):
                    self.assertIn("--help and --version", text)
                    continue
                self.assertIn(option, text, f"{name} does not name {option}")

    def test_the_layout_names_every_folder_at_the_top(self):
        tracked = subprocess.run(["git", "-C", ROOT, "ls-files"], stdout=subprocess.PIPE, text=True)
        if tracked.returncode != 0 or not tracked.stdout:
            self.skipTest("not a checkout")
        folders = {path.split("/")[0] for path in tracked.stdout.splitlines() if "/" in path}
        layout = read("docs", "source.md")
        named = {word.split("/")[0] for word in re.findall(r"^    ([.\w]+/)", layout, re.M)}
        named |= {word.split("/")[0] for word in re.findall(r"^    ([.\w]+)/[\w.]+ ", layout, re.M)}
        self.assertEqual(sorted(folders - named), [], "folders that docs/source.md does not name")
        self.assertEqual(sorted(named - folders), [], "folders that docs/source.md names but the sources lack")

    def test_the_pages_size_is_the_built_pages(self):
        kilobytes = round(os.path.getsize(built(PAGE)) / 1000)
        for name in ("README.md", os.path.join("docs", "building.md")):
            given = re.findall(r"\(([0-9]+) KB\)", read(name))
            self.assertTrue(given, f"{name} gives the page no size")
            for size in given:
                self.assertEqual(int(size), kilobytes, f"{name} gives the page as {size} KB")


if __name__ == "__main__":
    unittest.main(verbosity=1)
