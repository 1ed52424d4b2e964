"""Figures, not a test: a million triples through `abceval --batch`, side by
side in one run with the programs it is held to: the hardware-float floor
(bench/float_floor.c: the processor's sqrt and float rounding, a pointer
scanner and a hand-written formatter), the plain C loop a user would write
(bench/batch_loop.c) and the input and output floor (bench/io_floor.c: the
same reading, a fixed line per triple) and the batch's own reading and
writing around the hardware's float (bench/float_core.cpp, no bound: what
the exact arithmetic itself costs); with how many of the floor's lines
differ from the batch's, the core's own time per triple (bench/core_bench's
Core), and the batch's peak resident size for 10^4 and 10^6 triples. Each
program is pinned to one CPU, the runs are interleaved round by round, and
each time is the median of the rounds, input from a file and output to a
file, as `abceval --batch < in.txt > out.txt` runs.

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
runs = 9


def triples_file(folder, n):
    path = os.path.join(folder, f"in-{n}.txt")
    rng = random.Random(20261224)
    with open(path, "w") as f:
        for _ in range(n):
            f.write(f"{rng.randint(-32768, 32767)} {rng.randint(-32768, 32767)} {rng.randint(-32768, 32767)}\n")
    return path


def run(command, source, out, cpu):
    """Seconds of one run, on the one CPU."""
    with open(source, "rb") as given, open(out, "wb") as taken:
        before = time.perf_counter()
        subprocess.run(command, stdin=given, stdout=taken, check=True,
                       preexec_fn=lambda: os.sched_setaffinity(0, {cpu}))
        return time.perf_counter() - before


def interleaved_medians(commands, source, outs, cpu):
    """The median seconds of each command, the commands taking turns, and
    the median of the rounds' ratios of the first to the second: a round's
    programs meet the same state of the machine, which a ratio of medians
    taken over different rounds does not hold to."""
    times = [[] for _ in commands]
    for _ in range(runs):
        for k, command in enumerate(commands):
            times[k].append(run(command, source, outs[k], cpu))
    ratio = statistics.median(a / b for a, b in zip(times[0], times[1]))
    return [statistics.median(t) for t in times], ratio


def differing_lines(one, other):
    with open(one, "rb") as a, open(other, "rb") as b:
        return sum(1 for x, y in zip(a, b) if x != y)


def peak_kib(peak, command, source, out):
    """The peak resident size of the command alone, through the small launcher."""
    with open(source, "rb") as given, open(out, "wb") as taken:
        done = subprocess.run([peak] + command, stdin=given, stdout=taken, stderr=subprocess.PIPE, text=True,
                              check=True)
    return int(done.stderr.split()[-1])


def main():
    cpu = max(os.sched_getaffinity(0))
    with tempfile.TemporaryDirectory() as folder:
        built = {}
        for name, flags in (("batch_loop", ["-fno-math-errno"]), ("float_floor", ["-fno-math-errno"]),
                            ("io_floor", []), ("peak_rss", [])):
            built[name] = os.path.join(folder, name)
            subprocess.run(["cc", "-O2", *flags, "-o", built[name], os.path.join(here, name + ".c"), "-lm"],
                           check=True)
        million = triples_file(folder, 1_000_000)
        small = triples_file(folder, 10_000)
        out = os.path.join(folder, "out.txt")
        names = ["abceval --batch", "the hardware-float floor", "the plain C loop", "the I/O floor",
                 "its own I/O around float"]
        commands = [[program, "--batch"], [built["float_floor"]], [built["batch_loop"]], [built["io_floor"]],
                    [os.path.join(build, "bench", "float_core")]]
        outs = [os.path.join(folder, f"out-{k}.txt") for k in range(len(commands))]
        seconds, ratio = interleaved_medians(commands, million, outs, cpu)
        floor_differs = differing_lines(outs[0], outs[1])
        own_differs = differing_lines(outs[0], outs[4])
        loop_differs = differing_lines(outs[0], outs[2])
        core = json.loads(subprocess.run(
            [os.path.join(build, "bench", "core_bench"), "--benchmark_filter=^Core$", "--benchmark_format=json",
             "--benchmark_min_time=0.5"], check=True, stdout=subprocess.PIPE, text=True).stdout)
        core_ns = core["benchmarks"][0]["real_time"]
        rss_small = max(peak_kib(built["peak_rss"], [program, "--batch"], small, out) for _ in range(3))
        rss_large = max(peak_kib(built["peak_rss"], [program, "--batch"], million, out) for _ in range(3))
    n = 1_000_000
    print(f"a million triples, from a file into a file, each program on CPU {cpu}, "
          f"median of {runs} interleaved rounds:")
    for name, t in zip(names, seconds):
        print(f"  {name + ':':29} {t:.3f} s, {t / n * 1e9:4.0f} ns per triple, "
              f"{t / seconds[0]:.2f} times abceval's time")
    print(f"  abceval takes {ratio:.2f} times the hardware-float floor, the median of the rounds' ratios "
          f"({floor_differs} of the floor's lines differ from the batch's, {loop_differs} of the plain loop's)")
    print(f"  what the exact arithmetic costs: abceval takes {seconds[0] / seconds[4]:.2f} times its own reading "
          f"and writing around the hardware's float ({own_differs} of its lines differ)")
    print(f"  the core alone (Core):      {core_ns:.0f} ns per triple "
          f"(the batch takes {seconds[0] / n * 1e9 / core_ns:.2f} times that)")
    print(f"  peak resident size: {rss_small} KiB for 10^4 triples, {rss_large} KiB for 10^6 "
          f"({abs(rss_large - rss_small)} KiB apart)")


if __name__ == "__main__":
    main()
