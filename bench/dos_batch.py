"""Figures, not a test: the DOS build's batch in emulated cycles per triple.
DOSBox runs headless at a fixed count of cycles per millisecond that the
host keeps up with; two batches of different sizes take their wall times,
whose difference, with DOSBox's start and the program's own cancelled,
gives the time of the triples alone, turned into cycles at that count.
Each size is timed several times, and the medians taken.

Usage: python3 bench/dos_batch.py [--sizes N1,N2] [DOS_BUILD_DIR ...]
(default: build-dos, 1000 and 11000 triples)"""

import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

cycles_per_ms = 20_000
sizes = (1000, 11000)
runs = 3

CONFIG = f"""\
[cpu]
core=normal
cycles=fixed {cycles_per_ms}
[mixer]
nosound=true
[speaker]
pcspeaker=false
[dos]
keyboardlayout=none
"""


def seconds(folder, program, n):
    """Wall seconds of DOSBox running one batch of n triples."""
    lines = ["@echo off", f"abceval --batch < IN{n}.TXT > OUT{n}.TXT", "exit", ""]
    with open(os.path.join(folder, "RUN.BAT"), "wb") as f:
        f.write("\r\n".join(lines).encode())
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    before = time.perf_counter()
    subprocess.run(["dosbox", "-conf", os.path.join(folder, "DOSBOX.CNF"), "-c", f"mount c {folder}", "-c", "c:",
                    "-c", "RUN.BAT"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True,
                   timeout=600)
    return time.perf_counter() - before


def cycles_per_triple(build):
    folder = tempfile.mkdtemp(prefix="abceval-dosbench-")
    try:
        shutil.copy(os.path.join(build, "abceval.com"), os.path.join(folder, "ABCEVAL.COM"))
        with open(os.path.join(folder, "DOSBOX.CNF"), "w") as f:
            f.write(CONFIG)
        rng = random.Random(20261225)
        for n in sizes:
            with open(os.path.join(folder, f"IN{n}.TXT"), "wb") as f:
                for _ in range(n):
                    f.write(f"{rng.randint(-32768, 32767)} {rng.randint(-32768, 32767)} "
                            f"{rng.randint(-32768, 32767)}\r\n".encode())
        times = {n: statistics.median(seconds(folder, build, n) for _ in range(runs)) for n in sizes}
        with open(os.path.join(folder, f"OUT{sizes[1]}.TXT"), "rb") as f:
            rows = f.read().count(b"\n")
        if rows != sizes[1]:
            raise SystemExit(f"{build}: {rows} rows for {sizes[1]} triples")
        per_triple_ms = (times[sizes[1]] - times[sizes[0]]) * 1000 / (sizes[1] - sizes[0])
        return per_triple_ms * cycles_per_ms, times
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def main():
    global sizes
    args = sys.argv[1:]
    if args[:1] == ["--sizes"]:
        sizes = tuple(int(n) for n in args[1].split(","))
        args = args[2:]
    builds = args or ["build-dos"]
    print(f"the DOS build's batch in DOSBox at {cycles_per_ms} cycles per ms, "
          f"{sizes[1]} triples less {sizes[0]}, medians of {runs}:")
    for build in builds:
        cycles, times = cycles_per_triple(build)
        print(f"  {build}: {cycles:,.0f} cycles per triple "
              f"({sizes[0]} triples in {times[sizes[0]]:.2f} s, {sizes[1]} in {times[sizes[1]]:.2f} s)")


if __name__ == "__main__":
    main()
