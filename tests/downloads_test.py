"""The downloads, unpacked as a user unpacks them: the Windows ZIP, the DOS
package in FreeDOS's layout and the source archive. Each one's layout is
checked, and the program is run from it on one input (the .exe under Wine,
the .com in DOSBox, the sources built first).

Usage: python3 -m unittest downloads_test, with ABCEVAL_WINDOWS_ZIP,
ABCEVAL_WINDOWS_BUILD (for version_check.exe), ABCEVAL_DOS_ZIP,
ABCEVAL_DOS_BUILD, ABCEVAL_SOURCE_ARCHIVE and ABCEVAL_VERSION set."""

import os
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile
import unittest
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "dos"))
import dosbox  # noqa: E402

VERSION = os.environ["ABCEVAL_VERSION"]
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RESULTS = "enter the values for a,b,c:22.000000\n7.937254\n14.062746\n"


def unpack_zip(path, add_cleanup):
    """The ZIP unpacked into a fresh folder, removed through `add_cleanup`;
    returns the folder and the names of the files in it, as stored."""
    folder = tempfile.mkdtemp(prefix="abceval-download-")
    add_cleanup(shutil.rmtree, folder, True)
    with zipfile.ZipFile(path) as z:
        z.extractall(folder)
        names = {name for name in z.namelist() if not name.endswith("/")}
    return folder, names


class DosText:
    """Checks on a text file meant for Windows or DOS readers."""

    def assert_dos_text(self, data, what):
        self.assertTrue(data.endswith(b"\r\n"), f"{what}: no line end at its end")
        self.assertNotRegex(data, re.compile(b"(?<!\r)\n"), f"{what}: a line feed without its carriage return")
        self.assertTrue(all(b < 0x80 for b in data), f"{what}: not plain ASCII")


class WindowsZip(unittest.TestCase, DosText):
    @classmethod
    def setUpClass(cls):
        cls.zip = os.environ["ABCEVAL_WINDOWS_ZIP"]
        cls.wine_program = shutil.which("wine64") or shutil.which("wine")

    def setUp(self):
        unpacked, names = unpack_zip(self.zip, self.addCleanup)
        # One folder holds it all, as in the tarballs.
        top = f"abceval-{VERSION}-windows-x86_64/"
        self.assertTrue(all(name.startswith(top) for name in names), names)
        self.folder = os.path.join(unpacked, top)
        self.names = {name[len(top):] for name in names}

    def wine(self, *args, stdin=b""):
        env = dict(os.environ, WINEDEBUG="-all")
        return subprocess.run([self.wine_program] + list(args), input=stdin, capture_output=True, env=env, timeout=120,
                              cwd=self.folder)

    def test_holds_the_program_the_licence_and_the_manual(self):
        self.assertEqual(self.names, {"abceval.exe", "LICENSE.txt", "abceval.txt"})
        with open(os.path.join(ROOT, "LICENSE"), "rb") as f:
            licence = f.read()
        with open(os.path.join(self.folder, "LICENSE.txt"), "rb") as f:
            self.assertEqual(f.read(), dosbox.crlf(licence.decode()).encode())
        with open(os.path.join(self.folder, "abceval.txt"), "rb") as f:
            manual = f.read()
        self.assert_dos_text(manual, "abceval.txt")
        for heading in (b"SYNOPSIS", b"OPTIONS", b"EXIT STATUS", b"abceval " + VERSION.encode()):
            self.assertIn(heading, manual)

    def test_the_program_runs_and_carries_its_version(self):
        run = self.wine("abceval.exe", stdin=b"1 2 3\r\n")
        self.assertEqual(run.stdout, dosbox.crlf(RESULTS).encode())
        self.assertEqual(run.returncode, 0)
        checker = os.path.join(os.environ["ABCEVAL_WINDOWS_BUILD"], "version_check.exe")
        properties = self.wine(checker, "abceval.exe").stdout.decode()
        major, minor, patch = VERSION.split(".")
        self.assertIn(f"file version {major}.{minor}.{patch}.0", properties)
        self.assertIn(f"ProductVersion: {VERSION}", properties)
        self.assertIn("MIT License", properties)


class DosPackage(unittest.TestCase, DosText):
    @classmethod
    def setUpClass(cls):
        # One unpacking for all the class's tests, removed after them.
        cls.folder, cls.names = unpack_zip(os.environ["ABCEVAL_DOS_ZIP"], cls.addClassCleanup)

    def read(self, name):
        with open(os.path.join(self.folder, name), "rb") as f:
            return f.read()

    def test_has_freedos_layout_in_8_3_names(self):
        self.assertEqual(self.names, {"APPINFO/ABCEVAL.LSM", "BIN/ABCEVAL.COM", "DOC/ABCEVAL/LICENSE.TXT",
                                      "DOC/ABCEVAL/ABCEVAL.TXT", "SOURCE/ABCEVAL/SOURCES.ZIP"})
        for name in self.names:
            for part in name.split("/"):
                self.assertRegex(part, r"^[A-Z0-9_]{1,8}(\.[A-Z0-9_]{1,3})?$", name)
        for name in ("APPINFO/ABCEVAL.LSM", "DOC/ABCEVAL/LICENSE.TXT", "DOC/ABCEVAL/ABCEVAL.TXT"):
            self.assert_dos_text(self.read(name), name)

    def test_lsm_entry_names_the_release(self):
        lines = self.read("APPINFO/ABCEVAL.LSM").decode().split("\r\n")
        self.assertEqual(lines[0], "Begin3")
        self.assertEqual(lines[-2:], ["End", ""])
        fields = dict(re.match(r"^([A-Za-z-]+):\s+(.*)$", line).groups() for line in lines[1:-2]
                      if not line.startswith(" "))
        for field in ("Title", "Version", "Entered-date", "Description", "Author", "Platforms",
                      "Copying-policy"):
            self.assertIn(field, fields)
        self.assertEqual(fields["Title"], "abceval")
        self.assertEqual(fields["Version"], VERSION)
        self.assertEqual(fields["Copying-policy"], "MIT")
        self.assertRegex(fields["Entered-date"], r"^\d{4}-\d{2}-\d{2}$")

    def test_sources_are_the_release(self):
        with zipfile.ZipFile(os.path.join(self.folder, "SOURCE/ABCEVAL/SOURCES.ZIP")) as z:
            names = set(z.namelist())
        for name in ("LICENSE", "CMakeLists.txt", "src/main.cpp", "src/dos/console.cpp", "src/dos/start.S"):
            self.assertIn(f"abceval-{VERSION}/{name}", names)

    def test_the_program_runs_in_dosbox(self):
        folder = dosbox.Folder()
        self.addCleanup(folder.remove)
        shutil.copytree(self.folder, os.path.join(folder.path, "PKG"))
        folder.write("ONE.TXT", b"1 2 3\r\n")
        batch = dosbox.status_lines("one", "PKG\\BIN\\ABCEVAL < ONE.TXT > OUT.TXT")
        batch += dosbox.status_lines("ver", "PKG\\BIN\\ABCEVAL --version > VER.TXT")
        dosbox.run_headless(folder, batch)
        self.assertEqual(folder.read("OUT.TXT"), dosbox.crlf(RESULTS).encode())
        self.assertEqual(folder.status("one"), "0")
        self.assertEqual(folder.read("VER.TXT"), dosbox.crlf(f"abceval {VERSION}\n").encode())


class Zips(unittest.TestCase):
    def test_no_zip_carries_a_comment(self):
        # git writes the id of the commit it archives there; unzip -l
        # would show it as a bare line of 40 hex digits.
        for variable in ("ABCEVAL_WINDOWS_ZIP", "ABCEVAL_DOS_ZIP"):
            with self.subTest(variable), zipfile.ZipFile(os.environ[variable]) as z:
                self.assertEqual(z.comment, b"")
                self.assertIsNone(z.testzip())


def git_modes():
    """Each file of the checkout's HEAD with the mode a download gives it:
    git's 100644 as 0644, 100755 as 0755. Where the sources are no checkout
    (an unpacked source archive), git takes each file as it finds it: 0755
    where it may be run, 0644 otherwise."""
    listed = subprocess.run(["git", "-C", ROOT, "ls-tree", "-r", "-z", "HEAD"], capture_output=True)
    if listed.returncode != 0:
        modes = {}
        for folder, folders, files in os.walk(ROOT):
            folders[:] = [name for name in folders if not re.match(r"build(-.*)?$|\.git$", name)
                          or folder != ROOT]
            for name in files:
                path = os.path.join(folder, name)
                if not os.path.islink(path):
                    modes[os.path.relpath(path, ROOT)] = 0o755 if os.access(path, os.X_OK) else 0o644
        return modes
    listing = listed.stdout
    modes = {}
    for entry in listing.decode().split("\0"):
        if entry:
            info, path = entry.split("\t", 1)
            modes[path] = {"100644": 0o644, "100755": 0o755, "120000": "link"}[info.split()[0]]
    return modes


class SourceArchive(unittest.TestCase):
    def test_every_file_has_the_mode_git_gives_it(self):
        top = f"abceval-{VERSION}/"
        want = {top + path: mode for path, mode in git_modes().items()}
        want[top + "RELEASE"] = 0o644
        with tarfile.open(os.environ["ABCEVAL_SOURCE_ARCHIVE"]) as archive:
            members = archive.getmembers()
        got = {}
        for member in members:
            if member.isdir():
                self.assertEqual(member.mode, 0o755, f"{member.name}: a folder of mode {member.mode:o}")
            elif member.issym():
                got[member.name] = "link"
            elif member.isfile():
                got[member.name] = member.mode
            elif member.type != tarfile.XGLTYPE:
                self.fail(f"{member.name}: neither a file, a link nor a folder")
        wrong = {name: (f"{mode:o}" if mode != "link" else mode, f"{want[name]:o}" if want[name] != "link" else "link")
                 for name, mode in got.items() if name in want and mode != want[name]}
        self.assertEqual(wrong, {}, "files whose mode is not git's (given, git's)")
        self.assertTrue(set(got) & set(want), "no file of the archive is one of the sources")
        # Where the checkout is HEAD's tree, it holds HEAD's files and RELEASE.
        status = subprocess.run(["git", "-C", ROOT, "status", "--porcelain", "--untracked-files=no"],
                                capture_output=True, text=True)
        if status.returncode == 0 and status.stdout == "":
            self.assertEqual(sorted(got), sorted(want))

    def test_builds_and_runs_from_the_archive(self):
        folder = tempfile.mkdtemp(prefix="abceval-source-")
        self.addCleanup(shutil.rmtree, folder, True)
        top = f"abceval-{VERSION}"
        with tarfile.open(os.environ["ABCEVAL_SOURCE_ARCHIVE"]) as archive:
            names = archive.getnames()
            # Everything under the one folder, and nothing that climbs out.
            self.assertTrue(all(name == top or name.startswith(top + "/") for name in names))
            self.assertFalse([name for name in names if ".." in name.split("/")])
            archive.extractall(folder)
        for name in ("LICENSE", "README.md", "CMakeLists.txt", "src/main.cpp", "tests/run_all.sh"):
            self.assertIn(f"{top}/{name}", names)
        # No build folder (build, build-windows, ...) and no repository.
        self.assertFalse([name for name in names
                          if re.match(r"[^/]+/build(-[^/]*)?(/|$)", name) or "/.git/" in name + "/"])
        source, build = os.path.join(folder, top), os.path.join(folder, "build")
        for command in (["cmake", "-S", source, "-B", build, "-DABCEVAL_TESTS=OFF"],
                        ["cmake", "--build", build, "-j", str(os.cpu_count() or 2)]):
            done = subprocess.run(command, capture_output=True, timeout=600)
            self.assertEqual(done.returncode, 0, done.stdout.decode() + done.stderr.decode())
        run = subprocess.run([os.path.join(build, "abceval")], input=b"1 2 3\n", capture_output=True, timeout=60)
        self.assertEqual(run.stdout, RESULTS.encode())
        self.assertEqual(run.returncode, 0)


if __name__ == "__main__":
    unittest.main()
