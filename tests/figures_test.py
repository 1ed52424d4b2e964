"""The sizes docs/figures.md gives, against the artefacts the builds made:
a row of its table (which bench/figures.py writes) that names a built file
(`build.../...`) and gives a size in bytes must give that file's size now;
a row that gives a program's instructions for one run must give, within
2 %, what callgrind counts for that program now, in an empty environment
(bench/startup.sh); and
the prose before its History repeats no size but the table's. The
build writes nothing into docs/: a figure goes stale without a word
otherwise, until bench/figures.py is run again.

Usage: python3 tests/figures_test.py (from anywhere). A file that no build
made here is skipped, with its name; under CI that is a failure."""

import os
import re
import shutil
import subprocess
import sys
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ROW = re.compile(r"^\|(?P<figure>[^|]*)\|(?P<value>[^|]*)\|")
FILE = re.compile(r"`(build[\w-]*/[^`\s]+)`")
BYTES = re.compile(r"^\s*([\d,]+) bytes\s*$")


def table_rows(text, value, figure_start=""):
    """[(path, number)] for each table row whose figure starts so and names a
    built file, and whose value the pattern reads a number from."""
    rows = []
    for line in text.splitlines():
        row = ROW.match(line)
        if not row or not row["figure"].strip().startswith(figure_start):
            continue
        path = FILE.search(row["figure"])
        number = value.match(row["value"])
        if path and number:
            rows.append((path.group(1), int(number.group(1).replace(",", ""))))
    return rows


def sized_rows(text):
    """[(path, bytes)] for each table row that names a built file and a size."""
    return table_rows(text, BYTES)


COUNT = re.compile(r"^\s*([\d,]+);")


def counted_rows(text):
    """[(path, instructions)] for each table row that gives a built
    program's instructions for one whole run."""
    return table_rows(text, COUNT, "instructions for one whole run")


def built_here(path):
    """True when the build made the file; otherwise skipped, with its name
    (under CI, a failure)."""
    if os.path.exists(os.path.join(ROOT, path)):
        return True
    if os.environ.get("CI"):
        raise AssertionError(f"{path} was not built")
    print(f"skipped: {path} was not built here", file=sys.stderr)
    return False


def instructions(program):
    """What bench/startup.sh counts for the program's run on `1 2 3`."""
    done = subprocess.run(["sh", os.path.join(ROOT, "bench", "startup.sh"), program], cwd=ROOT,
                          capture_output=True, text=True, check=True)
    return int(re.search(r"abceval:\s+(\d+)", done.stdout).group(1))


AMOUNT = re.compile(r"\b([0-9][0-9,]*)[ -](bytes?|KiB|KB)\b")


def prose_amounts(text):
    """The amounts of bytes that the prose outside the table gives (before
    the History, which holds earlier values), and the sizes the table gives
    now: a size the prose repeats must be one of these (a figure stands
    once, in the table)."""
    prose = "\n".join(line for line in text.split("\n## History")[0].splitlines() if not line.startswith("|"))
    current = {size for _, size in sized_rows(text)}
    return [f"{number} {unit}" for number, unit in AMOUNT.findall(prose)
            if unit not in ("bytes", "byte") or int(number.replace(",", "")) not in current]


class Figures(unittest.TestCase):
    def test_the_prose_gives_no_size_but_the_tables(self):
        with open(os.path.join(ROOT, "docs", "figures.md"), encoding="utf-8") as f:
            self.assertEqual(prose_amounts(f.read()), [])
        # As it gave them once: each fails.
        table = "| figure | abceval | reference |\n|---|---|---|\n| the static program (`build/static/a`) | 719,560 bytes | |\n"
        for stale in ("it makes a 699,080-byte binary", "the installed program is 42 KB"):
            with self.subTest(stale):
                self.assertNotEqual(prose_amounts(table + stale), [])
        self.assertEqual(prose_amounts(table + "it makes a 719,560-byte binary"), [])

    def test_every_size_is_the_built_files(self):
        with open(os.path.join(ROOT, "docs", "figures.md"), encoding="utf-8") as f:
            rows = sized_rows(f.read())
        self.assertGreaterEqual(len(rows), 4, "docs/figures.md gives fewer sizes than it did")
        for path, size in rows:
            with self.subTest(path):
                if built_here(path):
                    self.assertEqual(os.path.getsize(os.path.join(ROOT, path)), size,
                                     f"docs/figures.md gives {path} as {size:,} bytes")

    def test_every_instruction_count_is_the_built_programs(self):
        with open(os.path.join(ROOT, "docs", "figures.md"), encoding="utf-8") as f:
            rows = counted_rows(f.read())
        self.assertTrue(rows, "docs/figures.md gives no instruction count")
        if shutil.which("valgrind") is None:
            if os.environ.get("CI"):
                self.fail("no valgrind to count instructions with")
            self.skipTest("no valgrind here")
        for path, given in rows:
            with self.subTest(path):
                if built_here(path):
                    counted = instructions(os.path.join(ROOT, path))
                    self.assertLessEqual(abs(counted - given), given * 0.02,
                                         f"docs/figures.md gives {path} {given:,} instructions, "
                                         f"callgrind counts {counted:,}")

    def test_reads_a_row_as_written(self):
        # The reader itself, on a row of each kind.
        text = ("| figure | abceval | reference |\n|---|---|---|\n"
                "| size of it (`build-x/a.com`, printed) | 1,234 bytes | 7 bytes |\n"
                "| a time (`build/bench/x`) | 157 ns | 9 bytes |\n")
        self.assertEqual(sized_rows(text), [("build-x/a.com", 1234)])
        text += "| instructions for one whole run on `1 2 3`: it (`build/a`) | 149,372; the plain C version 1 | x |\n"
        self.assertEqual(counted_rows(text), [("build/a", 149372)])


if __name__ == "__main__":
    unittest.main()
