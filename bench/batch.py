"""Figures, not a test: a million triples through `abceval --batch`, side by
side in one run with the programs it is held to: the hardware-float floor
(bench/float_floor.c: the batch's own rows from the processor's sqrt, a
pointer scanner and an exact hand-written formatter), the plain C loop a
user would write (bench/batch_loop.c) and the input and output floor
(bench/io_floor.c: the same reading, a fixed line per triple) and the
batch's own reading and writing around the hardware's float
(bench/float_core.cpp, no bound: what the exact arithmetic itself costs);
with how many of each one's lines differ from the batch's, the core's own
time per triple (bench/core_bench's Core), and the batch's peak resident
size for 10^4 and 10^6 triples.

The input: uniform 16-bit values, and one value in a hundred of any
magnitude the batch reads (up to 13 digits, so some wrap and some pass
2^32). Each program is pinned to one CPU and timed by its own processor
time (user and system, from wait4), the programs taking turns round by
round; each time is the median of its rounds, and each ratio to the floor
the median of the rounds' ratios. Two ways: from a file into a file, as
`abceval --batch < in.txt > out.txt` runs, and through pipes, a `cat` at
each end (their time is not counted).

Usage: python3 bench/batch.py [BUILD_DIR]   (default: build)"""

import json
import os
import random
import statistics
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "build")
program = os.path.join(build, "abceval")
runs = 11


def triples_file(folder, n):
    path = os.path.join(folder, f"in-{n}.txt")
    rng = random.Random(20261224)

    def value():
        if rng.random() < 0.01:
            return str(rng.choice((-1, 1)) * rng.randint(0, 10 ** rng.randint(1, 13)))
        return str(rng.randint(-32768, 32767))

    with open(path, "w") as f:
        for _ in range(n):
            f.write(f"{value()} {value()} {value()}\n")
    return path


def run(command, source, out, cpu, through_pipes):
    """Seconds of processor time of one run, on the one CPU."""
    pin = lambda: os.sched_setaffinity(0, {cpu})
    with open(source, "rb") as given, open(out, "wb") as taken:
        if not through_pipes:
            child = subprocess.Popen(command, stdin=given, stdout=taken, preexec_fn=pin)
            ends = []
        else:
            feeder = subprocess.Popen(["cat"], stdin=given, stdout=subprocess.PIPE)
            drain = subprocess.Popen(["cat"], stdin=subprocess.PIPE, stdout=taken)
            child = subprocess.Popen(command, stdin=feeder.stdout, stdout=drain.stdin, preexec_fn=pin)
            feeder.stdout.close()
            drain.stdin.close()
            ends = [feeder, drain]
        _, status, usage = os.wait4(child.pid, 0)
        child.returncode = os.waitstatus_to_exitcode(status)
        for end in ends:
            end.wait()
        if child.returncode != 0 or any(end.returncode != 0 for end in ends):
            raise SystemExit(f"{command[0]} ended with status {child.returncode}")
        return usage.ru_utime + usage.ru_stime


def interleaved_medians(commands, source, outs, cpu, through_pipes):
    """The median seconds of each command, the commands taking turns, and
    the median of the rounds' ratios of each to the second: a round's
    programs meet the same state of the machine, which a ratio of medians
    taken over different rounds does not hold to."""
    times = [[] for _ in commands]
    for _ in range(runs):
        for k, command in enumerate(commands):
            times[k].append(run(command, source, outs[k], cpu, through_pipes))
    ratios = [statistics.median(a / b for a, b in zip(t, times[1])) for t in times]
    return [statistics.median(t) for t in times], ratios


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
        seconds, ratios = interleaved_medians(commands, million, outs, cpu, False)
        differs = [differing_lines(outs[0], out_k) for out_k in outs]
        piped, piped_ratios = interleaved_medians(commands, million, outs, cpu, True)
        piped_differs = [differing_lines(outs[0], out_k) for out_k in outs]
        core = json.loads(subprocess.run(
            [os.path.join(build, "bench", "core_bench"), "--benchmark_filter=^Core$", "--benchmark_format=json",
             "--benchmark_min_time=0.5"], check=True, stdout=subprocess.PIPE, text=True).stdout)
        core_ns = core["benchmarks"][0]["real_time"]
        rss_small = max(peak_kib(built["peak_rss"], [program, "--batch"], small, out) for _ in range(3))
        rss_large = max(peak_kib(built["peak_rss"], [program, "--batch"], million, out) for _ in range(3))
    n = 1_000_000
    print(f"a million triples, one value in a hundred of any magnitude, each program on CPU {cpu}, "
          f"its processor time, median of {runs} interleaved rounds:")
    for way, times, ratio, differ in (("from a file into a file", seconds, ratios, differs),
                                      ("through pipes", piped, piped_ratios, piped_differs)):
        print(f" {way}:")
        for k, (name, t) in enumerate(zip(names, times)):
            print(f"  {name + ':':29} {t:.3f} s, {t / n * 1e9:4.0f} ns per triple, "
                  f"{t / times[0]:.2f} times abceval's time")
        print(f"  abceval takes {ratio[0]:.2f} times the hardware-float floor {way}, the median of the rounds' "
              f"ratios ({differ[1]} of the floor's lines differ from the batch's, {differ[2]} of the plain "
              f"loop's)")
    print(f"  what the exact arithmetic costs: abceval takes {seconds[0] / seconds[4]:.2f} times its own reading "
          f"and writing around the hardware's float ({differs[4]} of its lines differ)")
    print(f"  the core alone (Core):      {core_ns:.0f} ns per triple "
          f"(the batch takes {seconds[0] / n * 1e9 / core_ns:.2f} times that)")
    print(f"  peak resident size: {rss_small} KiB for 10^4 triples, {rss_large} KiB for 10^6 "
          f"({abs(rss_large - rss_small)} KiB apart)")


if __name__ == "__main__":
    main()
