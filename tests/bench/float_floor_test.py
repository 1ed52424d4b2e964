"""The hardware-float floor (bench/float_floor.c) and the batch's own I/O
around the hardware's float (bench/float_core.cpp) give the batch's rows:
on every triple of a search where the root in double lies exactly on the
midpoint of two floats (tests/bench/midpoints.c), where rounding that
double again to float can give another t2; on magnitudes that wrap, reach
2^32 or pass it; and on sampled triples. The search's rows are held to
hold such a triple, by a model of its own (Python's exact integer root),
so that the check cannot pass on a set where no double rounding differs.

Usage: python3 float_floor_test.py ABCEVAL FLOAT_CORE [CC]"""

import math
import os
import random
import struct
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
PROGRAM, FLOAT_CORE = sys.argv[1], sys.argv[2]
CC = sys.argv[3] if len(sys.argv) > 3 else "cc"
# c from 0 to this: some 1.2 s of search each.
MAX_C = 3


def single(x):
    """x rounded to float, ties to even (a double in, a double out)."""
    return struct.unpack("f", struct.pack("f", x))[0]


def radicand(a, b, c):
    return a * a * b * b + b * b * c * c + c * c * a * a + a * a + b * b + c * c


def root_once(d):
    """sqrt(d) rounded to float once, from integers alone, for d >= 1: with
    n = floor(d 4^k) in [2^48, 2^50), the floor of sqrt(n) has 25 bits, and
    sqrt(d) 2^k is past it exactly when n is no square or bits of d were
    dropped."""
    k = (50 - d.bit_length()) // 2
    n = d << (2 * k) if k >= 0 else d >> (-2 * k)
    dropped = k < 0 and d & ((1 << (-2 * k)) - 1) != 0
    s = math.isqrt(n)
    q, half = s >> 1, s & 1
    up = half and (s * s != n or dropped or q & 1)
    return (q + up) * 2.0 ** (1 - k)


def double_of(d):
    """d rounded to double, as the batch rounds the radicand."""
    return float(d)


class Floors(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        folder = cls.folder.name
        cls.floor = os.path.join(folder, "float_floor")
        search = os.path.join(folder, "midpoints")
        subprocess.run([CC, "-O2", "-fno-math-errno", "-o", cls.floor, os.path.join(ROOT, "bench", "float_floor.c"),
                        "-lm"], check=True)
        subprocess.run([CC, "-O2", "-o", search, os.path.join(HERE, "midpoints.c"), "-lm"], check=True)
        cls.midpoints = subprocess.run([search, str(MAX_C)], check=True, stdout=subprocess.PIPE).stdout

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def same_rows(self, text):
        batch = subprocess.run([PROGRAM, "--batch"], input=text, stdout=subprocess.PIPE, check=True).stdout
        self.assertTrue(batch)
        for name, command in (("the floor", [self.floor]), ("float_core", [FLOAT_CORE])):
            with self.subTest(name):
                rows = subprocess.run(command, input=text, stdout=subprocess.PIPE, check=True).stdout
                wrong = [(ours, its) for ours, its in zip(batch.splitlines(), rows.splitlines()) if ours != its]
                self.assertEqual(wrong[:3], [])
                self.assertEqual(len(rows), len(batch))

    def test_the_search_holds_roots_that_rounding_twice_gets_wrong(self):
        twice_wrong = 0
        for line in self.midpoints.splitlines():
            d = double_of(radicand(*map(int, line.split())))
            twice_wrong += single(math.sqrt(d)) != root_once(int(d))
        self.assertGreater(twice_wrong, 0)

    def test_roots_on_a_midpoint(self):
        self.same_rows(self.midpoints + b"-8122 1103 9225\n")

    def test_magnitudes_past_16_bits_and_32(self):
        self.same_rows(b"4294967296 -4294967296 4294967295\n-4294967295 65536 -65537\n"
                       b"99999999999999999999 -99999999999999999999 +7\n"
                       b"0000000000000000000001 -00000000000004294967296 00004294967295\n"
                       b"-0 +0 32768\n-32768 -32769 4294967297\n")

    def test_sampled_triples(self):
        rng = random.Random(20270104)

        def value():
            if rng.random() < 0.01:
                return str(rng.choice((-1, 1)) * rng.randint(0, 10 ** rng.randint(1, 13)))
            return str(rng.randint(-32768, 32767))

        self.same_rows("".join(f"{value()} {value()} {value()}\n" for _ in range(100_000)).encode())


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
