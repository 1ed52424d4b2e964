"""Writes docs/figures.md from what it measures here: every figure the
documents give (sizes, times, counts, ratios, instructions and cycles), each
in one row with how it was measured, under the date and the machine. It
runs the benches beside it (startup.sh, core_bench, batch.py, dos_batch.py,
page_load.py) and the checks whose time the documents leave to it (the quick
suite, the exhaustive checks, the sweep) on the builds the test command
makes, and reads the sizes of what they built. The sections after the table are kept as they are: Notes,
written by hand, and History, where each figure's earlier values stand with
why they moved; a figure whose value changed gets a line there, with its
old value and the date, for its reason to be written beside it.

Usage: python3 bench/figures.py [--print] [--two-cores LOG [--only]]   (from the
project's root, after bash tests/run_all.sh; --print writes the table to
standard output and leaves docs/figures.md as it is; LOG is the output of
`CI=true taskset -c 0,1 bash .ci/run` on a fresh clone, whose summary gives
the test command's time on two cores: without it, that row is kept as the
file has it; with --only, that row alone is measured and the others are
kept as the file has them)"""

import datetime
import glob
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FIGURES = os.path.join(ROOT, "docs", "figures.md")
HEAD = "| figure | value | how it is measured |\n|---|---|---|\n"


def run(*command):
    """What the command prints; a bench that fails stops the figures."""
    done = subprocess.run(command, cwd=ROOT, capture_output=True, text=True, errors="replace")
    if done.returncode != 0:
        sys.exit(f"{' '.join(command)} failed:\n{done.stdout}{done.stderr}")
    return done.stdout


def find(pattern, text, what):
    found = re.search(pattern, text)
    if not found:
        sys.exit(f"{what}: not in its output:\n{text}")
    return found


def grouped(n):
    return f"{n:,}"


def size(path):
    return os.path.getsize(os.path.join(ROOT, path))


def version():
    with open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8") as f:
        return re.search(r"^project\(abceval VERSION ([0-9.]+)", f.read(), re.M).group(1)


MOVED = "### Figures that moved, as bench/figures.py found them (each with why, where a person knows it)"

TWO_CORES = "the test command on two cores (`CI=true taskset -c 0,1 bash .ci/run`, a fresh clone)"


def two_cores(log):
    """The test command's time and processor time, from its summary."""
    with open(log, encoding="utf-8") as f:
        text = f.read()
    found = find(r"== Every part, in (\d+) s, (\d+) s of processor time", text, log)
    if re.search(r"^  failed", text.split("== Every part")[-1], re.M):
        sys.exit(f"{log}: a part failed")
    return (TWO_CORES, f"{grouped(int(found.group(1)))} s, {grouped(int(found.group(2)))} s of processor time",
            "the total the test command's own summary prints")


def measured():
    """[(figure, value, how)] for each row, in the table's order."""
    rows = []
    for program, what in (("build/abceval", "the installed program, linked to the system's C library"),
                          ("build/static/abceval", "the static program of the x86_64 tarball")):
        text = run("sh", "bench/startup.sh", program)
        ours, base = (int(find(rf"{label}:\s+(\d+)", text, "startup.sh").group(1)) for label in ("abceval", r"plain C \(stdio\)"))
        rows.append((f"instructions for one whole run on `1 2 3`: {what} (`{program}`)",
                     f"{grouped(ours)}; the plain C version {grouped(base)} ({ours / base:.3f} times)",
                     "`bench/startup.sh`, callgrind, beside `bench/baseline.c` built with `cc -O2`"))
    text = run("build/bench/core_bench", "--benchmark_min_time=0.5", "--benchmark_filter=^(Core|LongDouble)$")
    core = float(find(r"(?m)^Core\s+([\d.]+) ns", text, "core_bench").group(1))
    long_double = float(find(r"(?m)^LongDouble\s+([\d.]+) ns", text, "core_bench").group(1))
    rows.append(("one triple evaluated and its three lines formatted (`build/bench/core_bench`)",
                 f"{core:.0f} ns; {long_double:,.0f} ns for a `long double` rendering of the same steps with `snprintf`",
                 "Google Benchmark, `--benchmark_min_time=0.5`"))
    text = run(sys.executable, "bench/batch.py", "build")
    for way in ("from a file into a file", "through pipes"):
        part = find(rf"(?s) {way}:\n(.*?)abceval takes ([\d.]+) times the hardware-float floor {way}.*?"
                    r"\((\d+) of the floor's lines differ", text, "batch.py")
        ns = {name: int(value) for name, value in re.findall(r"^  ([^:]+):\s+[\d.]+ s,\s+(\d+) ns per triple",
                                                              part.group(1), re.M)}
        ratio, differ = float(part.group(2)), part.group(3)
        value = (f"{ns['abceval --batch']} ns per triple, {ratio:.2f} times the hardware-float floor "
                 f"({ns['the hardware-float floor']} ns; {differ} of its lines differ), "
                 f"{ns['abceval --batch'] / ns['the plain C loop']:.2f} times the plain C loop "
                 f"({grouped(ns['the plain C loop'])} ns), "
                 f"{ns['abceval --batch'] / ns['the I/O floor']:.1f} times the I/O floor ({ns['the I/O floor']} ns)")
        if way == "from a file into a file":
            own = float(find(r"takes ([\d.]+) times its own reading", text, "batch.py").group(1))
            value += (f"; {own:.2f} times its own reading and row writer around the hardware's float "
                      f"({ns['its own I/O around float']} ns)")
        rows.append((f"a million triples through `abceval --batch`, {way}", value,
                     "`bench/batch.py`: one value in a hundred of any magnitude; each program pinned to one CPU and "
                     "timed by its processor time, 11 interleaved rounds, each time the median of its rounds and "
                     "the ratio to the floor the median of the rounds' ratios"))
    rss = find(r"peak resident size: (\d+) KiB for 10\^4 triples, (\d+) KiB for 10\^6", text, "batch.py")
    rows.append(("the batch's peak resident size",
                 f"{grouped(int(rss.group(1)))} KiB for 10^4 triples, {grouped(int(rss.group(2)))} KiB for 10^6",
                 "`bench/batch.py`, through a small launcher of its own (`bench/peak_rss.c`)"))
    text = run(sys.executable, "bench/dos_batch.py", "build-dos")
    cycles = find(r"build-dos: ([\d,]+) cycles per triple", text, "dos_batch.py").group(1)
    rows.append(("the DOS build's batch in emulated cycles per triple", f"{cycles} cycles per triple",
                 "`bench/dos_batch.py`: DOSBox headless at a fixed 20,000 cycles per ms, 11,000 triples less "
                 "1,000, medians of 3"))
    page = f"build-web/abceval-{version()}.html"
    text = run(sys.executable, "bench/page_load.py", page, "20")
    loads = dict(re.findall(r"headless (\w+), \d+ runs: median (\d+ ms)", text))
    rows.append(("from the start of the page's load to its prompt, opened from the disk",
                 f"{loads['chromium']} in Chromium, {loads['firefox']} in Firefox",
                 "`bench/page_load.py`, median of 20 in each, headless, each driven by the page tests' driver"))
    cpus = str(os.cpu_count())
    text = run("ctest", "--test-dir", "build", "-LE", "sweep", "-j", cpus)
    total = float(find(r"Total Test time \(real\) = +([\d.]+) sec", text, "ctest").group(1))
    proofs = float(find(r"(?m)^proof += +([\d.]+) sec\*proc", text, "ctest").group(1))
    rows.append(("the quick suite (`ctest --test-dir build -LE sweep`), the proofs among it",
                 f"{total:.0f} s; the proofs {proofs:.0f} s of one CPU",
                 f"ctest with {cpus} jobs: its total, and the proofs' label's time"))
    text = run("build/tests/exhaustive")
    threads = find(r"threads: (\d+)", text, "exhaustive").group(1)
    steps = re.findall(r"exhaustive: (the text|the exact text|the root|every integer)[^:]*: \d+ checked \(([\d.]+) s\)",
                       text)
    if len(steps) != 4:
        sys.exit(f"exhaustive: four steps expected:\n{text}")
    names = {"the text": "the text", "the exact text": "the exact text", "the root": "the roots at their switch points",
             "every integer": "the integers' rounding"}
    rows.append(("the exhaustive checks (`build/tests/exhaustive`)",
                 ", ".join(f"{names[name]} {float(t):.1f} s" for name, t in steps) + f", on {threads} threads",
                 "its own output: each check's time"))
    text = run("build/tests/sweep")
    threads = find(r"threads: (\d+)", text, "sweep").group(1)
    roots = float(find(r"roots with c = 0[^(]*\(([\d.]+) s\)", text, "sweep").group(1))
    whole = float(find(r"failures; ([\d.]+) s in all", text, "sweep").group(1))
    rows.append(("the sweep (`build/tests/sweep`): every root with c = 0, then 10^8 sampled triples",
                 f"{roots:.1f} s, then {whole - roots:.1f} s, on {threads} threads", "its own output"))
    for path, what in ((page, "the page's one file"),
                       ("build-web/abceval.wasm", "the web page's program, with Asyncify"),
                       ("build-dos/abceval.com", "the MS-DOS program"),
                       ("build/static/abceval", "the static program of the x86_64 tarball")):
        rows.append((f"size of {what} (`{path}`)", f"{grouped(size(path))} bytes", "its size on the disk"))
    return rows


def machine():
    with open("/proc/cpuinfo", encoding="utf-8") as f:
        model = re.search(r"^model name\s*:\s*(.*)$", f.read(), re.M)
    return f"{os.cpu_count()} CPUs{', ' + model.group(1) if model else ''}"


def table(rows):
    return HEAD + "".join(f"| {figure} | {value} | {how} |\n" for figure, value, how in rows)


def main():
    with open(FIGURES, encoding="utf-8") as f:
        old = f.read()
    # The table as the file has it: (figure, value, how) a row.
    old_rows = [row for row in re.findall(r"^\| (.*?) \| (.*?) \| (.*?) \|$", old[:old.find("\n## Notes")], re.M)
                if row[0] not in ("figure", "---")]
    if "--only" in sys.argv:
        rows = [row for row in old_rows if row[0] != TWO_CORES]
    else:
        rows = measured()
    if "--two-cores" in sys.argv:
        rows.append(two_cores(sys.argv[sys.argv.index("--two-cores") + 1]))
    else:
        rows += [row for row in old_rows if row[0] == TWO_CORES]
    today = datetime.date.today().isoformat()
    if "--print" in sys.argv:
        print(table(rows), end="")
        return
    kept = old[old.index("\n## Notes"):] if "\n## Notes" in old else "\n## Notes\n\n## History\n"
    before = {figure: value for figure, value, _ in old_rows}
    moved = [(figure, value) for figure, value, _ in rows if figure in before and before[figure] != value]
    for figure, value in moved:
        # Under a heading of their own, the last of the History's; one line
        # a figure a day, from its value before that day's first run.
        if MOVED not in kept:
            kept = kept.rstrip("\n") + "\n\n" + MOVED + "\n\n"
        start = f"- {today}: {figure}: "
        earlier = re.search(r"^" + re.escape(start) + r"(.*), now .*\.$", kept, re.M)
        line = f"{start}{earlier.group(1) if earlier else before[figure]}, now {value}.\n"
        if earlier:
            kept = kept[:earlier.start()] + line.rstrip("\n") + kept[earlier.end():]
        else:
            kept = kept.rstrip("\n") + "\n" + line
    text = (f"# Figures\n\nWritten by `bench/figures.py` on {today}, on this machine: {machine()}. Each figure is "
            "what it measured there; `python3 bench/figures.py` measures them again and writes this file. The other "
            "documents give none of them. Under History, each figure's earlier values, and why they moved.\n\n"
            + table(rows) + kept)
    with open(FIGURES, "w", encoding="utf-8") as f:
        f.write(text)
    print(f"{FIGURES}: {len(rows)} figures, {len(moved)} moved")


if __name__ == "__main__":
    main()
