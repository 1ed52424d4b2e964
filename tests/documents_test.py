"""Facts that the documents state, against what they state them of: each
option that `abceval --help` lists is in the README, the manual page and
the Debian changelog; docs/source.md names every folder at the top of the
sources, and no folder that is not there, and what a new platform takes,
which each platform has; the page's size, where the README and
docs/building.md give it, is the built page's, in kilobytes; every sentence
of every document and manual on a behaviour that a command shows (what is
read after the third number, how output goes to a file or a pipe, what
meets the page's key wait, when the dialogue waits for a key) says one of
the claims that the tests here show true by running the program; and no
document but docs/figures.md gives a figure (an amount of bytes, a time, a
count of instructions or cycles, a ratio) that no code sets.
As tests/figures_test.py does for the figures' sizes.

Usage: python3 tests/documents_test.py [PROGRAM [PAGE]]
(defaults: build/abceval, build-web/abceval-VERSION.html; a file that no
build made here is skipped, with its name; under CI that is a failure)"""

import json
import os
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time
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

    def test_what_a_new_platform_takes_is_what_each_platform_has(self):
        # The sentence names each place, and each platform beside the host's
        # (its folder under src/ with a toolchain file) has its entry in each.
        places = ("src/", "tests/", "cmake/", "CMakePresets.json", "tests/run_all.sh", "cmake/release_build.cmake",
                  "packaging/downloads.txt")
        self.assertEqual(new_platform_places(as_prose(read("docs", "source.md"))), sorted(places))
        presets = {preset["name"]: preset for preset in json.loads(read("CMakePresets.json"))["configurePresets"]}
        run_all, release = read("tests", "run_all.sh"), read("cmake", "release_build.cmake")
        downloads = read("packaging", "downloads.txt")
        for platform in ("windows", "dos", "web"):
            with self.subTest(platform):
                self.assertTrue(os.path.isdir(os.path.join(ROOT, "src", platform)))
                self.assertTrue(os.path.isdir(os.path.join(ROOT, "tests", platform)))
                toolchain = presets[platform]["toolchainFile"].replace("${sourceDir}/", "")
                self.assertTrue(toolchain.startswith("cmake/") and os.path.exists(os.path.join(ROOT, toolchain)))
                self.assertIn(f"build-{platform}", run_all)
                self.assertIn(f'"{platform} download"', release)
                # What its download target made is on the release's list.
                sums = built(os.path.join(ROOT, f"build-{platform}", "SHA256SUMS"))
                with open(sums, encoding="utf-8") as f:
                    made = [line.split()[1] for line in f if line.strip()]
                listed = [line.strip().replace("VERSION", VERSION) for line in downloads.splitlines()
                          if line.strip() and not line.startswith("#")]
                self.assertTrue(made and all(name in listed for name in made), made)
        # As it was once written: it fails.
        self.assertNotEqual(new_platform_places("A new platform is a folder under src/ and one under tests/, a "
                                                "toolchain file and a line in tests/run_all.sh."), sorted(places))

    def test_the_readmes_examples_write_what_it_shows(self):
        # Each "$ " line of an indented block, run by sh with `abceval` the
        # built program, writes the lines shown after it, to the next "$ "
        # or the block's end.
        program = built(PROGRAM)
        examples = []
        for block in re.findall(r"(?:^    .*\n)+", read("README.md"), re.M):
            for run in re.split(r"^    \$ ", block, flags=re.M)[1:]:
                command, _, shown = run.partition("\n")
                examples.append((command, "".join(line[4:] + "\n" for line in shown.splitlines())))
        self.assertGreaterEqual(len(examples), 4, examples)
        with tempfile.TemporaryDirectory() as folder:
            os.symlink(os.path.abspath(program), os.path.join(folder, "abceval"))
            path = folder + os.pathsep + os.environ.get("PATH", "")
            for command, shown in examples:
                with self.subTest(command):
                    done = subprocess.run(["sh", "-c", command], capture_output=True, text=True, timeout=60,
                                          env={**os.environ, "PATH": path}, stdin=subprocess.DEVNULL)
                    self.assertEqual(done.stdout, shown)

    def test_the_pages_size_is_the_built_pages(self):
        kilobytes = round(os.path.getsize(built(PAGE)) / 1000)
        for name in ("README.md", os.path.join("docs", "building.md")):
            given = re.findall(r"\(([0-9]+) KB\)", read(name))
            self.assertTrue(given, f"{name} gives the page no size")
            for size in given:
                self.assertEqual(int(size), kilobytes, f"{name} gives the page as {size} KB")


def new_platform_places(text):
    """The places the sentence on a new platform names, sorted."""
    sentence = re.search(r"A new platform is [^.]*(?:\.[a-z][^.]*)*\.(?=\s|$)", text).group(0)
    return sorted(set(re.findall(r"(?:[\w-]+/)+(?:[\w.-]+\.(?:json|sh|cmake|txt))?|CMakePresets\.json", sentence)))


# The documents a user or a developer reads: the Markdown ones, and each
# platform's manual as groff sets it (build/abceval.1 and its siblings).
def markdown_documents():
    names = ["README.md", "web/README.md"]
    names += [os.path.join("docs", name) for name in sorted(os.listdir(os.path.join(ROOT, "docs")))
              if name.endswith(".md")]
    names += [os.path.join("tests", folder, "README.md") for folder in sorted(os.listdir(os.path.join(ROOT, "tests")))
              if os.path.exists(os.path.join(ROOT, "tests", folder, "README.md"))]
    return names


def as_prose(text):
    """Text as it is read: no Markdown marks, each run of blanks one space."""
    text = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", text)
    text = text.replace("`", "").replace("**", "")
    return " ".join(text.split())


def manuals():
    """{name: prose} of each platform's manual page beside PROGRAM, set by
    groff on one long line a paragraph, without hyphenation."""
    folder = os.path.dirname(PROGRAM)
    pages = sorted(name for name in os.listdir(built(folder)) if re.fullmatch(r"abceval(-\w+)?\.1", name))
    if not pages:
        built(os.path.join(folder, "abceval.1"))
    texts = {}
    for name in pages:
        done = subprocess.run(["groff", "-man", "-Tutf8", "-P-cbou", "-rLL=5000n", "-rHY=0", os.path.join(folder, name)],
                              capture_output=True, check=True, env=dict(os.environ, LC_ALL="C.UTF-8"))
        text = done.stdout.decode("utf-8").replace("\u2010", "-").replace("\u2212", "-")
        texts[name] = " ".join(text.split())
    return texts


def sentences(text):
    return re.split(r"(?<=[.;!?])\s+", text)


# Sentences about a behaviour that a command can show. Each topic is found
# by its trigger; every sentence that holds the trigger must say one of the
# claims, and each claim is shown true by a test below that runs the program.
TOPICS = {
    "what is read after the third number": (
        r"after the third (number|value)|third (number|value) is read|rest of (its|the) line (that|which) h",
        ["the rest of the line that holds the third number is read with it and ignored",
         "the key wait takes the byte after the third number",
         "the wait reads the byte after the third number, and the file is left just past it",
         "the rest of the line that held the last number does not",
         "the rest of a long line cannot answer the wait",
         "the rest of the line that held the last value does not"]),
    "how output is written to a file or a pipe": (
        r"written (in one piece )?at the end|[0-9,]+-byte buffer|held in a buffer",
        ["held in a buffer and written whenever the buffer fills and at the end, after the key wait"]),
    "what meets the page's key wait": (
        r"after Enter\b[^.;]*\bmeets the wait",
        ["a key typed after Enter, which meets the wait unechoed since the program runs in the page's own thread",
         "a key typed after Enter meets the wait, since the program runs in the page's own thread"]),
    "when the program waits for a key": (
        r"always waits for a key|waits for a key before it ends",
        ["the dialogue waits for a key before it ends (the end of a redirected input ends that wait at once)"]),
}


def wrong_sentences(text):
    """The sentences of the text that speak of a topic and say none of its
    claims: [(topic, sentence)]."""
    wrong = []
    for topic, (trigger, claims) in TOPICS.items():
        for sentence in sentences(text):
            if re.search(trigger, sentence, re.I) and not any(claim in sentence for claim in claims):
                wrong.append((topic, sentence))
    return wrong


# Every figure a document other than docs/figures.md gives (an amount of
# bytes, a time, a count of instructions or cycles, a ratio in times), and
# where the code or the build sets it: a size that a build makes, a time
# that a run takes, a count or a ratio that a bench measures is a figure,
# and stands only in docs/figures.md, written by bench/figures.py. What is
# left is set by the code: a bound, a buffer's size, a run's length.
def one(found):
    """The one number that every match gives, or None."""
    return int(found[0]) if found and len(set(found)) == 1 else None


AMOUNTS = {
    "4,095 bytes": lambda: int(re.search(r"const longestLine = (\d+);", read("web", "page.js")).group(1)),
    # The one segment a .com is given, which holds its code, data and stack.
    "64 KiB": lambda: int(re.search(r"ASSERT\(__bss_end <= (0x[0-9A-Fa-f]+) - ", read("src", "dos", "com.ld")).group(1), 16)
    // 1024,
    # The bytes the batch's vector scan looks at in one go.
    "32 bytes": lambda: int(re.search(r"constexpr int window = (\d+);", read("src", "core", "triple_by_vectors.cpp"))
                            .group(1)),
    "2 KiB": lambda: int(re.search(r"static char buffer\[(\d+)\];", read("src", "dos", "console.cpp")).group(1)) // 1024,
    "32,768 bytes": lambda: int(re.search(r"NAME dos.size .*-DBOUND=(\d+)", read("tests", "dos", "CMakeLists.txt")).group(1)),
    # The most a character of the quoted word takes: its room over its characters.
    "16 bytes": lambda: eval(re.search(r"quoted_room = quoted_characters \* ([0-9 *]+);",
                                       read("src", "cli", "quote.hpp")).group(1)),
    "48 KiB": lambda: int(re.search(r"NAME web.size .*-DBOUND=(\d+)", read("tests", "web", "CMakeLists.txt"),
                                    re.S).group(1)) // 1024,
    # The fuzzing's run in the test command.
    "60 s": lambda: int(re.search(r"-max_total_time=(\d+)", read("tests", "run_all.sh")).group(1)),
    # Each solver's own time limit in the proofs, and the process bound's
    # margin past it.
    "120 s": lambda: int(re.search(r"^TIMEOUT_MS = ([0-9_]+)$", read("tests", "proof", "proofs.py"),
                                   re.M).group(1).replace("_", "")) // 1000,
    "15 s": lambda: int(re.search(r"limit_ms / 1000 \+ (\d+)", read("tests", "proof", "proofs.py")).group(1)),
    # The bound past which a terminal test fails, the one its every wait
    # takes (none, where its waits take more than one).
    "5 s": lambda: one(re.findall(r"Clock::now\(\) \+ (\d+)s;", read("tests", "posix", "terminal_test.cpp"))),
}
FIGURE = (r"\b([0-9][0-9,.]*)[ -](bytes?|KiB|KB|MiB|MB|ns|µs|ms|s|seconds?|minutes?|hours?|instructions|"
          r"(?:emulated |processor )?cycles|times (?:as|faster|slower|more|less|fewer|the))\b")
UNITS = {"byte": "bytes", "second": "s", "seconds": "s"}


def unsourced_amounts(text, page_kilobytes):
    """The figures in the text that no code sets: [figure]."""
    wrong = []
    for number, unit in re.findall(FIGURE, text):
        unit = UNITS.get(unit, unit)
        if unit == "KB" and number.isdigit() and int(number) == page_kilobytes:
            continue  # the page's size, held to the built page above
        source = AMOUNTS.get(f"{number} {unit}")
        if source is None or source() != int(number.replace(",", "")):
            wrong.append(f"{number} {unit}")
    return wrong


class TrueSentences(unittest.TestCase):
    """Each document says of each topic only what the program does, and
    gives no figure that no code sets."""

    def documents(self):
        texts = {name: as_prose(read(name)) for name in markdown_documents()}
        texts.update(manuals())
        return texts

    def test_each_sentence_on_a_topic_says_one_of_its_claims(self):
        for name, text in self.documents().items():
            with self.subTest(name):
                self.assertEqual(wrong_sentences(text), [])

    def test_each_figure_is_the_codes(self):
        kilobytes = round(os.path.getsize(built(PAGE)) / 1000)
        for name, text in self.documents().items():
            if name == os.path.join("docs", "figures.md"):
                continue
            with self.subTest(name):
                self.assertEqual(unsourced_amounts(text, kilobytes), [],
                                 "a figure that can drift: give it in docs/figures.md, or read it from the code")

    def test_the_stale_sentences_fail(self):
        # Each as a document gave it once; each must fail the checks above.
        for stale in ("Nothing after the third number is read: the rest of its line is ignored and does not "
                      "answer the key wait.",
                      "On a terminal the output appears as it is written; to a file or a pipe it is written in one "
                      "piece at the end.",
                      "Otherwise the output is held in a 512-byte buffer and written at the end, after the key wait.",
                      "and the program always waits for a key before it ends.",
                      "The page differs in one case, a key typed after Enter, which always meets the wait."):
            with self.subTest(stale[:40]):
                self.assertNotEqual(wrong_sentences(stale), [])
        for stale in ("This gives build-dos/abceval.com, 13,884 bytes.", "abceval.com within 12,288 bytes.",
                      "it makes a 699,080-byte binary", "the installed program is 42 KB",
                      "runs the quick suite (about 2 s on 15 cores)", "the sweeps took 26 s on i386",
                      "A triple takes about 4,000 processor cycles: in DOSBox at its default speed a batch of "
                      "1,000 triples takes about 1.2 seconds", "with a query for each width it took 20 times as long",
                      "148,856 and 43,206 instructions", "a fuzzing run of 61 s"):
            with self.subTest(stale[:40]):
                self.assertNotEqual(unsourced_amounts(stale, 390), [])


class TheClaimsHold(unittest.TestCase):
    """What the topics' claims say, shown by running the program."""

    def test_typed_the_rest_of_the_line_is_read_with_it_and_does_not_answer_the_wait(self):
        import pty
        pid, fd = pty.fork()
        if pid == 0:
            os.execv(built(PROGRAM), [PROGRAM])
        try:
            os.write(fd, b"1 2 3 rest of the line\n")
            shown = b""
            deadline = time.monotonic() + 10
            while b"14.062746" not in shown and time.monotonic() < deadline:
                if select.select([fd], [], [], 0.2)[0]:
                    shown += os.read(fd, 4096)
            self.assertIn(b"14.062746", shown)
            time.sleep(0.5)
            self.assertEqual(os.waitpid(pid, os.WNOHANG), (0, 0), "the rest of the line answered the key wait")
            os.write(fd, b"k")
            _, status = os.waitpid(pid, 0)
            self.assertEqual(os.waitstatus_to_exitcode(status), 0)
        finally:
            os.close(fd)

    def test_from_a_file_the_key_wait_takes_the_byte_after_the_third_number(self):
        with tempfile.TemporaryFile() as f:
            f.write(b"1 2 3 rest\nnext\n")
            f.seek(0)
            done = subprocess.run(["sh", "-c", '"$0" >/dev/null; cat', built(PROGRAM)], stdin=f,
                                  capture_output=True, timeout=30)
        self.assertEqual(done.stdout, b"rest\nnext\n")

    def test_to_a_pipe_the_dialogues_output_comes_after_the_key_wait(self):
        program = subprocess.Popen([built(PROGRAM)], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        try:
            program.stdin.write(b"-30011 -28730 1281\n")
            program.stdin.flush()
            self.assertEqual(select.select([program.stdout], [], [], 1)[0], [], "output came before the key")
            self.assertIsNone(program.poll(), "the program did not wait for the key")
            program.stdin.write(b"k")
            program.stdin.close()
            self.assertTrue(program.stdout.read().endswith(b"-863832000.000000\n"))
            self.assertEqual(program.wait(timeout=30), 0)
        finally:
            program.kill()
            program.wait()

    def test_to_a_pipe_output_is_written_whenever_the_buffer_fills(self):
        # The explanation is longer than the buffer: its writes, as the
        # system sees them, are the buffer's size each but the last.
        if not shutil.which("strace"):
            if os.environ.get("CI"):
                raise AssertionError("no strace")
            self.skipTest("no strace")
        with tempfile.TemporaryDirectory() as folder:
            trace = os.path.join(folder, "trace")
            subprocess.run(["strace", "-e", "trace=write", "-o", trace, built(PROGRAM), "--explain", "-30011", "-28730",
                            "1281"], stdout=subprocess.PIPE, check=True)
            sizes = [int(size) for size in re.findall(r"^write\(1, .*\) = (\d+)$", read(trace), re.M)]
        self.assertGreater(len(sizes), 1, sizes)
        self.assertEqual(len(set(sizes[:-1])), 1, sizes)
        self.assertLessEqual(sizes[-1], sizes[0])

    def test_the_dialogue_waits_for_a_key_and_a_redirected_end_ends_the_wait(self):
        # The dialogue, its input held open: it waits; its input at its end:
        # it ends. With three numbers, --batch or --help there is no wait.
        program = subprocess.Popen([built(PROGRAM)], stdin=subprocess.PIPE, stdout=subprocess.DEVNULL)
        try:
            program.stdin.write(b"1 2 3\n")
            program.stdin.flush()
            time.sleep(0.5)
            self.assertIsNone(program.poll(), "the dialogue did not wait for a key")
            program.stdin.close()
            self.assertEqual(program.wait(timeout=30), 0)
        finally:
            program.kill()
            program.wait()
        for arguments in (["1", "2", "3"], ["--batch"], ["--help"]):
            with self.subTest(arguments):
                program = subprocess.Popen([built(PROGRAM), *arguments], stdin=subprocess.PIPE,
                                           stdout=subprocess.DEVNULL)
                try:
                    # Its input held open, with nothing in it.
                    status = program.wait(timeout=5) if arguments != ["--batch"] else None
                    if status is None:
                        program.stdin.close()
                        status = program.wait(timeout=5)
                    self.assertEqual(status, 0)
                finally:
                    program.kill()
                    program.wait()


if __name__ == "__main__":
    unittest.main(verbosity=1)
