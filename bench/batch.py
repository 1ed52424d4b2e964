"""Figures, not a test: a million triples through `abceval --batch`, beside
the plain C loop a user would write (bench/batch_loop.c) and the core's own
time per triple (bench/core_bench's Core: evaluate and format all three
values), in one run; and the batch's peak resident size for 10^4 and 10^6
triples. Each time is the median of several runs, input from a file and
output to a file, as `abceval --batch < in.txt > out.txt` runs.

Usage: python3 bench/batch.py [BUILD_DIR]   (default: build)"""

import json
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "build")
program = os.path.join(build, "abceval")
runs = 7


def triples_file(folder, n):
    path = os.path.join(folder, f"in-{n}.txt")
    rng = random.Random(20261224)
    with open(path, "w") as f:
        for _ in range(n):
            f.write(f"{rng.randint(-32768, 32767)} {rng.randint(-32768, 32767)} {rng.randint(-32768, 32767)}\n")
    return path


def run(command, source, out):
    """Seconds of one run."""
    with open(source, "rb") as given, open(out, "wb") as taken:
        before = time.perf_counter()
        subprocess.run(command, stdin=given, stdout=taken, check=True)
        return time.perf_counter() - before


def median_seconds(command, source, out):
    return statistics.median(run(command, source, out) for _ in range(runs))


def peak_kib(peak, command, source, out):
    """The peak resident size of the command alone, through the small launcher."""
    with open(source, "rb") as given, open(out, "wb") as taken:
        done = subprocess.run([peak] + command, stdin=given, stdout=taken, stderr=subprocess.PIPE, text=True,
                              check=True)
    return int(done.stderr.split()[-1])


def same_files(one, other):
    with open(one, "rb") as a, open(other, "rb") as b:
        while True:
            x, y = a.read(1 << 20), b.read(1 << 20)
            if x != y:
                return False
            if not x:
                return True


def main():
    with tempfile.TemporaryDirectory() as folder:
        loop = os.path.join(folder, "batch_loop")
        subprocess.run(["cc", "-O2", "-fno-math-errno", "-o", loop, os.path.join(here, "batch_loop.c"), "-lm"],
                       check=True)
        peak = os.path.join(folder, "peak_rss")
        subprocess.run(["cc", "-O2", "-o", peak, os.path.join(here, "peak_rss.c")], check=True)
        million = triples_file(folder, 1_000_000)
        small = triples_file(folder, 10_000)
        out = os.path.join(folder, "out.txt")
        ours = os.path.join(folder, "ours.txt")
        batch = median_seconds([program, "--batch"], million, ours)
        plain = median_seconds([loop], million, out)
        if not same_files(out, ours):
            print("note: the plain C loop's lines differ from the batch's somewhere: its root is taken in double")
        core = json.loads(subprocess.run(
            [os.path.join(build, "bench", "core_bench"), "--benchmark_filter=^Core$", "--benchmark_format=json",
             "--benchmark_min_time=0.5"], check=True, stdout=subprocess.PIPE, text=True).stdout)
        core_ns = core["benchmarks"][0]["real_time"]
        rss_small = max(peak_kib(peak, [program, "--batch"], small, out) for _ in range(3))
        rss_large = max(peak_kib(peak, [program, "--batch"], million, out) for _ in range(3))
    n = 1_000_000
    print(f"a million triples, median of {runs} runs, from a file into a file, on {os.cpu_count()} cores:")
    print(f"  abceval --batch:        {batch:.3f} s, {batch / n * 1e9:.0f} ns per triple")
    print(f"  the plain C loop:       {plain:.3f} s, {plain / n * 1e9:.0f} ns per triple "
          f"({plain / batch:.2f} times the batch's time)")
    print(f"  the core alone (Core):  {core_ns:.0f} ns per triple "
          f"(the batch takes {batch / n * 1e9 / core_ns:.2f} times that)")
    print(f"  peak resident size: {rss_small} KiB for 10^4 triples, {rss_large} KiB for 10^6 "
          f"({abs(rss_large - rss_small)} KiB apart)")


if __name__ == "__main__":
    main()
