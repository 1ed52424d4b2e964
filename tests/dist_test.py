"""The release's downloads held to one list (packaging/downloads.txt): the
README's table names the same downloads, and dist/ holds each of them and
SHA256SUMS, nothing else, with one line in SHA256SUMS for each download,
whose sum is its bytes'. The checks are first tried on a small dist/ of
their own with each fault planted that they must catch.

Usage: python3 tests/dist_test.py [DIST]   (without DIST, only the list,
the README and the planted faults)"""

import hashlib
import os
import re
import shutil
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DIST = sys.argv.pop(1) if len(sys.argv) > 1 else None


def version():
    with open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8") as f:
        return re.search(r"^project\(abceval VERSION ([0-9.]+)", f.read(), re.M).group(1)


def listed():
    """The downloads of packaging/downloads.txt, with VERSION filled in."""
    with open(os.path.join(ROOT, "packaging", "downloads.txt"), encoding="utf-8") as f:
        names = [line.strip() for line in f if line.strip() and not line.startswith("#")]
    return [name.replace("VERSION", version()) for name in names]


def in_readme():
    """The downloads the README's table names: a row's first cell holds a
    name, and after it the other architectures as the part that replaces
    the first name's last one (`_i386` in abceval_VERSION_amd64.deb)."""
    with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as f:
        text = f.read()
    table = text[text.index("| download | for | to run it |"):]
    names = []
    for line in table.splitlines()[2:]:
        if not line.startswith("|"):
            break
        cell = line.split("|")[1]
        first, *others = re.findall(r"`([^`]+)`", cell)
        names.append(first)
        for other in others:
            stem, last = first.rsplit(other[0], 1)
            names.append(stem + other + last[last.index("."):])
    return [name.replace("VERSION", version()) for name in names]


def faults(dist, downloads):
    """What is wrong with the folder `dist` against the list: [] when nothing."""
    found = []
    present = set(os.listdir(dist))
    for name in downloads:
        if name not in present:
            found.append(f"{name} is missing")
    for name in sorted(present - set(downloads) - {"SHA256SUMS"}):
        found.append(f"{name} is in dist/ but on no list")
    if "SHA256SUMS" not in present:
        return found + ["SHA256SUMS is missing"]
    with open(os.path.join(dist, "SHA256SUMS"), encoding="utf-8") as f:
        lines = f.read().splitlines()
    sums = {}
    for line in lines:
        match = re.fullmatch(r"([0-9a-f]{64})  (\S+)", line)
        if not match:
            found.append(f"SHA256SUMS: not a checksum line: {line!r}")
        elif match.group(2) in sums:
            found.append(f"SHA256SUMS lists {match.group(2)} twice")
        else:
            sums[match.group(2)] = match.group(1)
    for name in downloads:
        if name not in sums:
            found.append(f"SHA256SUMS has no line for {name}")
        elif name in present:
            with open(os.path.join(dist, name), "rb") as f:
                if hashlib.sha256(f.read()).hexdigest() != sums[name]:
                    found.append(f"{name} is not the bytes SHA256SUMS gives")
    for name in sorted(set(sums) - set(downloads)):
        found.append(f"SHA256SUMS lists {name}, which is on no list")
    return found


class TheList(unittest.TestCase):
    def test_the_readme_names_the_downloads_of_the_list(self):
        self.assertEqual(sorted(in_readme()), sorted(listed()))
        self.assertEqual(len(listed()), len(set(listed())), "a download listed twice")


class TheChecksCatchEachFault(unittest.TestCase):
    """A dist/ of small files, made right, then each fault planted in a copy."""

    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.folder)
        self.good = os.path.join(self.folder, "good")
        os.mkdir(self.good)
        lines = []
        for k, name in enumerate(listed()):
            data = f"download {k}\n".encode()
            with open(os.path.join(self.good, name), "wb") as f:
                f.write(data)
            lines.append(f"{hashlib.sha256(data).hexdigest()}  {name}\n")
        with open(os.path.join(self.good, "SHA256SUMS"), "w") as f:
            f.writelines(lines)

    def planted(self, fault):
        bad = os.path.join(self.folder, "bad")
        shutil.copytree(self.good, bad)
        fault(bad)
        return faults(bad, listed())

    def sums_path(self, dist):
        return os.path.join(dist, "SHA256SUMS")

    def test_a_right_dist_has_no_fault(self):
        self.assertEqual(faults(self.good, listed()), [])

    def test_each_planted_fault_is_caught(self):
        source = listed()[-1]

        def leave_out(dist):
            os.remove(os.path.join(dist, source))

        def rewrite_without_earlier_lines(dist):
            with open(self.sums_path(dist)) as f:
                last = f.readlines()[-1]
            with open(self.sums_path(dist), "w") as f:
                f.write(last)

        def other_bytes(dist):
            with open(os.path.join(dist, listed()[0]), "ab") as f:
                f.write(b"!")

        def one_more(dist):
            with open(os.path.join(dist, "notes.txt"), "w") as f:
                f.write("not a download\n")

        def line_for_no_download(dist):
            with open(self.sums_path(dist), "a") as f:
                f.write(f"{'0' * 64}  abceval-extra.zip\n")

        for fault in (leave_out, rewrite_without_earlier_lines, other_bytes, one_more, line_for_no_download):
            with self.subTest(fault.__name__):
                self.assertNotEqual(self.planted(fault), [])
                shutil.rmtree(os.path.join(self.folder, "bad"))


@unittest.skipUnless(DIST, "no dist/ given")
class TheRelease(unittest.TestCase):
    def test_dist_holds_the_list_and_nothing_else(self):
        self.assertEqual(faults(DIST, listed()), [])


if __name__ == "__main__":
    unittest.main(verbosity=1)
