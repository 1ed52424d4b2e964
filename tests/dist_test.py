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
import subprocess
import sys
import tarfile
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
    # Each entry a file of its own: no folder, and no link, which a copy
    # of the folder or an upload would follow to bytes of another place.
    for name in sorted(present):
        path = os.path.join(dist, name)
        if os.path.islink(path):
            found.append(f"{name} is a link, not a file")
        elif not os.path.isfile(path):
            found.append(f"{name} is not a file")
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
        elif name in present and os.path.isfile(os.path.join(dist, name)):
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

        def a_line_twice(dist):
            with open(self.sums_path(dist)) as f:
                first = f.readline()
            with open(self.sums_path(dist), "a") as f:
                f.write(first)

        def a_folder_beside(dist):
            os.mkdir(os.path.join(dist, "old"))

        def a_folder_for_a_download(dist):
            path = os.path.join(dist, listed()[0])
            os.remove(path)
            os.mkdir(path)

        def a_link_for_a_download(dist):
            # To the same bytes, elsewhere: its sum is still right.
            path = os.path.join(dist, listed()[0])
            elsewhere = os.path.join(self.folder, "elsewhere")
            shutil.move(path, elsewhere)
            os.symlink(elsewhere, path)

        def a_name_in_another_case(dist):
            name = listed()[0]
            os.rename(os.path.join(dist, name), os.path.join(dist, name.upper()))

        for fault, said in ((leave_out, "is missing"), (rewrite_without_earlier_lines, "has no line for"),
                            (other_bytes, "is not the bytes"), (one_more, "on no list"),
                            (line_for_no_download, "which is on no list"), (a_line_twice, "twice"),
                            (a_folder_beside, "not a file"), (a_folder_for_a_download, "not a file"),
                            (a_link_for_a_download, "is a link"), (a_name_in_another_case, "is missing")):
            with self.subTest(fault.__name__):
                found = self.planted(fault)
                self.assertTrue(any(said in line for line in found), found)
                shutil.rmtree(os.path.join(self.folder, "bad"))


class TheRebuiltReleaseIsHeldByNameAndBytes(unittest.TestCase):
    """tests/compare_release.sh on a release of small files and the two
    builds' lists it must match, made right, then each fault planted."""

    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.folder)
        self.downloads = {"one": ["a.zip", "b.tar.gz"], "two": ["c.deb", "d.html"]}

    def made(self, release):
        """The builds' folders with their lists, and the release's dist/ as
        `release` gives it: {name: bytes}."""
        for build, names in self.downloads.items():
            os.mkdir(os.path.join(self.folder, build))
            with open(os.path.join(self.folder, build, "SHA256SUMS"), "w") as sums:
                for name in names:
                    sums.write(f"{hashlib.sha256(name.encode()).hexdigest()}  {name}\n")
        dist = os.path.join(self.folder, "dist")
        os.mkdir(dist)
        with open(os.path.join(dist, "SHA256SUMS"), "w") as sums:
            for name, data in release.items():
                with open(os.path.join(dist, name), "wb") as f:
                    f.write(data)
                sums.write(f"{hashlib.sha256(data).hexdigest()}  {name}\n")
        lists = [os.path.join(self.folder, build, "SHA256SUMS") for build in self.downloads]
        return subprocess.run(["bash", os.path.join(ROOT, "tests", "compare_release.sh"), dist, *lists],
                              capture_output=True, text=True)

    def right(self):
        return {name: name.encode() for names in self.downloads.values() for name in names}

    def test_a_right_release_passes(self):
        result = self.made(self.right())
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_each_planted_fault_fails(self):
        def swapped(release):  # as many downloads, one of another name
            release.pop("d.html")
            release["e.html"] = b"d.html"

        def extra(release):
            release["e.html"] = b"e"

        def missing(release):
            release.pop("a.zip")

        def other_bytes(release):
            release["c.deb"] = b"c.deb!"

        for fault, said in ((swapped, "EXTRA   e.html"), (extra, "EXTRA   e.html"), (missing, "MISSING a.zip"),
                            (other_bytes, "DIFFERS c.deb")):
            with self.subTest(fault.__name__):
                release = self.right()
                fault(release)
                result = self.made(release)
                self.assertNotEqual(result.returncode, 0, result.stdout)
                self.assertIn(said, result.stdout)
                for name in os.listdir(self.folder):
                    shutil.rmtree(os.path.join(self.folder, name))

    def test_a_name_on_two_lists_and_one_more_download_fail(self):
        # As many lines in the release's list as in the builds' lists
        # together: held by counts, this would pass.
        self.downloads["two"].append("a.zip")
        release = self.right()
        release["e.html"] = b"e"
        result = self.made(release)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("TWICE   a.zip", result.stdout)
        self.assertIn("EXTRA   e.html", result.stdout)


class TheSourceArchiveSaysWhatItHolds(unittest.TestCase):
    """cmake/source_archive.cmake in a clone of this checkout: HEAD's tree
    and a RELEASE that names the commit; with a tracked file changed and not
    committed, the work tree's files and a RELEASE that says they are not
    the commit's tree."""

    def checkout(self, folder):
        """A checkout of these sources: a clone where they are one; where
        they are not (an unpacked source archive), their files committed
        into a repository of their own."""
        clone = os.path.join(folder, "clone")
        if subprocess.run(["git", "-C", ROOT, "rev-parse", "--git-dir"], capture_output=True).returncode == 0:
            subprocess.run(["git", "clone", "-q", "--shared", ROOT, clone], check=True)
            return clone
        shutil.copytree(ROOT, clone, ignore=lambda where, names: [
            name for name in names if where == ROOT and (re.fullmatch(r"build(-.*)?|\.git|RELEASE", name))])
        for args in (["init", "-q"], ["add", "-A"],
                     ["-c", "user.name=abceval", "-c", "user.email=abceval@abceval.invalid", "commit", "-qm", "sources"]):
            subprocess.run(["git", "-C", clone, *args], check=True, capture_output=True)
        return clone

    def archive(self, change):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        clone = self.checkout(folder)
        if change:
            with open(os.path.join(clone, "README.md"), "a") as f:
                f.write("A line not committed.\n")
        out = os.path.join(folder, "sources.tar.gz")
        subprocess.run(["cmake", "-DGIT=git", f"-DSOURCE={clone}", f"-DBUILD={folder}", f"-DOUT={out}",
                        "-DPREFIX=abceval/", "-DDATE=@1797940800 +0000",
                        "-P", os.path.join(ROOT, "cmake", "source_archive.cmake")], check=True)
        commit = subprocess.run(["git", "-C", clone, "rev-parse", "HEAD"], capture_output=True, text=True,
                                check=True).stdout.strip()
        with tarfile.open(out) as archive:
            release = archive.extractfile("abceval/RELEASE").read().decode()
            readme = archive.extractfile("abceval/README.md").read().decode()
        return commit, release, readme

    def test_a_clean_checkout_gives_the_commits_tree(self):
        commit, release, readme = self.archive(change=False)
        self.assertIn(f"as the commit {commit}\nholds them", release)
        self.assertNotIn("not committed", readme)

    def test_uncommitted_changes_are_said(self):
        commit, release, readme = self.archive(change=True)
        self.assertIn(f"they are not the tree of the commit {commit}", release)
        self.assertNotIn("holds them", release)
        self.assertTrue(readme.endswith("A line not committed.\n"))


@unittest.skipUnless(DIST, "no dist/ given")
class TheRelease(unittest.TestCase):
    def test_dist_holds_the_list_and_nothing_else(self):
        self.assertEqual(faults(DIST, listed()), [])


if __name__ == "__main__":
    unittest.main(verbosity=1)
