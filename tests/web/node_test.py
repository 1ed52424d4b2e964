"""The WebAssembly build outside the browser, in Node, through the page's
own runtime: every case of the dialogue table byte for byte with its
status, the same bytes as the native build's where one is named, and the
command line's answers.

Usage: python3 node_test.py, with ABCEVAL_WEB_BUILD (the folder holding
abceval.wasm) and, optionally, ABCEVAL_NATIVE_PROGRAM."""

import os
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "dos"))
from program_test import load_dialogues  # noqa: E402

BUILD = os.environ["ABCEVAL_WEB_BUILD"]
NATIVE = os.environ.get("ABCEVAL_NATIVE_PROGRAM", "")
PROMPT = "enter the values for a,b,c:"


def run_wasm(given, *arguments, stdout=subprocess.PIPE):
    return subprocess.run(["node", os.path.join(HERE, "run.mjs"), os.path.join(BUILD, "abceval.wasm"), *arguments],
                          input=given, stdout=stdout, stderr=subprocess.PIPE, timeout=60)


class InNode(unittest.TestCase):
    def test_every_dialogue_byte_for_byte_with_its_status(self):
        rows = load_dialogues()
        for given, output, status in rows:
            with self.subTest(input=given):
                done = run_wasm(given.encode("latin-1"))
                self.assertEqual(done.stdout.decode("latin-1"), PROMPT + output)
                self.assertEqual(done.returncode, status)
                self.assertEqual(done.stderr, b"")
                if NATIVE:
                    native = subprocess.run([NATIVE], input=given.encode("latin-1"), capture_output=True, timeout=60)
                    self.assertEqual(done.stdout, native.stdout)
                    self.assertEqual(done.returncode, native.returncode)

    def test_the_command_line_answers_as_natively(self):
        version = run_wasm(b"", "--version")
        self.assertEqual(version.stdout, f"abceval {os.environ['ABCEVAL_VERSION']}\n".encode())
        self.assertEqual(version.returncode, 0)
        bad = run_wasm(b"1 2 3\n", "-x")
        self.assertEqual(bad.stdout, b"")
        self.assertEqual(bad.stderr, b"abceval: unknown argument '-x' (abceval --help tells the usage)\n")
        self.assertEqual(bad.returncode, 64)
        helped = run_wasm(b"", "--help")
        self.assertTrue(helped.stdout.startswith(b"usage: abceval [-h | --help | --version]\n"))
        self.assertTrue(helped.stdout.endswith(b"The manual: on this page, under \"The manual\"\n"))
        self.assertEqual(helped.returncode, 0)

    def test_values_as_arguments_and_a_batch_as_natively(self):
        given = b"1 2 3\n-8122 1103 9225 -30011\n-28730 1281\n4 5\n"
        for arguments, stdin in ((("-8122", "1103", "9225"), b""), (("--batch",), given)):
            with self.subTest(arguments):
                done = run_wasm(stdin, *arguments)
                self.assertTrue(done.stdout)
                if NATIVE:
                    native = subprocess.run([NATIVE, *arguments], input=stdin, capture_output=True, timeout=60)
                    self.assertEqual((done.stdout, done.stderr, done.returncode),
                                     (native.stdout, native.stderr, native.returncode))

    def test_a_failed_write_is_reported_with_status_2(self):
        with open("/dev/full", "wb") as full:
            done = run_wasm(b"1 2 3\n", stdout=full)
        self.assertEqual(done.stderr, b"abceval: cannot write standard output: No space left on device\n")
        self.assertEqual(done.returncode, 2)


if __name__ == "__main__":
    unittest.main()
