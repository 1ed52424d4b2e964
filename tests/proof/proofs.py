"""Proofs, for every input of their domains, of the core's roundings and of
the digit count, on the IR that clang makes of the core's own sources at a
clang build's flags (tests/proof/llvm_smt.py gives that IR its meaning).

Each property is stated once, below, in the words of the code's comments,
and proved by z3: its negation together with the domain is unsatisfiable,
and the domain itself is satisfiable (a domain that cannot hold proves
anything). Poison and undefined behaviour are ruled out on the domain
first. An answer other than `unsat` where one is needed, `unknown` or a
time-out included, is a failure.

With --plant, each of a list of faults is put into a copy of the sources
and its proof must fail with a counterexample, which is then run through the
compiled faulty code to see it give what the property rules out.

With --differential DRIVER, a build's own compiled functions (tests/proof/
driver.cpp linked with them) are held to the same properties, in exact
rationals, on every point where a result changes and a sample.

Usage: proofs.py CLANG SOURCE_DIR WORK_DIR [--plant | --differential DRIVER]
"""

import os
import shutil
import subprocess
import sys
import time
from fractions import Fraction

import z3

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import llvm_smt  # noqa: E402

FLAGS = ["-std=c++20", "-O3", "-DNDEBUG", "-mgeneral-regs-only", "-S", "-emit-llvm"]
TIMEOUT_MS = 120_000


def ir_of(clang, source_dir, work, unit, extra=()):
    out = os.path.join(work, os.path.basename(unit) + "".join(e.replace("-", "_") for e in extra) + ".ll")
    subprocess.run([clang, *FLAGS, *extra, "-I", os.path.join(source_dir, "src"), "-o", out,
                    os.path.join(source_dir, unit)], check=True)
    with open(out) as f:
        return llvm_smt.Module(f.read())


class Failed(Exception):
    pass


def check(name, domain, goal, variables):
    """Proves goal on domain; returns seconds. Raises Failed with a model."""
    start = time.monotonic()
    s = z3.Solver()
    s.set("timeout", TIMEOUT_MS)
    s.add(domain)
    sat = s.check()
    if sat != z3.sat:
        raise Failed("%s: its domain is %s, not satisfiable" % (name, sat))
    s.add(z3.Not(goal))
    answer = s.check()
    if answer == z3.unsat:
        return time.monotonic() - start
    if answer == z3.sat:
        model = s.model()
        raise Failed("%s: counterexample %s" % (
            name, ", ".join("%s = %s" % (v, model.eval(v, model_completion=True)) for v in variables)),
            {str(v): model.eval(v, model_completion=True).as_long() for v in variables})
    raise Failed("%s: the solver answered %s (%s)" % (name, answer, s.reason_unknown()))


def defined(function, arguments):
    """The term returned, and the condition that it is neither poison nor
    reached through undefined behaviour."""
    value, poison, undefined = function.run(arguments)
    return value.term, z3.And(z3.Not(poison), z3.Not(undefined))


# (v + f) / 2^drop to nearest, ties to even, for 1 <= drop < 64; 0 <= f < 1,
# and f > 0 exactly when the sticky bit is set.
def round_shift_claims(module, fn="proved_round_shift"):
    v, drop, sticky = z3.BitVec("v", 64), z3.BitVec("drop", 32), z3.BitVec("sticky", 1)
    f = module.function(fn)
    r, ok = defined(f, [v, drop, sticky])
    domain = z3.And(drop >= 1, drop < 64)
    # In units of 2^-1: v + f is X / 2 with X = 2v, or 2v + 1 where f > 0
    # (no midpoint of the result lies strictly between v and v + 1 for
    # drop >= 1, so f = 1/2 stands for every f in (0, 1)). R is right when
    # X lies within half a step 2^(drop+1) of R * 2^(drop+1), and on the edge
    # only for an even R.
    # 140 bits: R * 2^(drop + 1) < 2^128 for any R, so nothing wraps.
    W = 140
    X = z3.ZeroExt(W - 64, v) * 2 + z3.ZeroExt(W - 1, sticky)
    R = z3.ZeroExt(W - 64, r)
    d = z3.ZeroExt(W - 32, drop)
    step = z3.BitVecVal(1, W) << (d + 1)
    half = z3.BitVecVal(1, W) << d
    # Without a subtraction, which would wrap below R = 0.
    centre = R * step
    within = z3.And(z3.ULE(centre, X + half), z3.ULE(X, centre + half))
    on_edge = z3.Or(X + half == centre, X == centre + half)
    correct = z3.And(within, z3.Implies(on_edge, z3.Extract(0, 0, r) == 0))
    # One claim for each drop, where every shift is by a constant: the
    # same claim as one over every drop, and a tenth of its time.
    return [("round_shift is defined", domain, ok, [v, drop, sticky])] + [
        ("round_shift rounds to nearest, ties to even, dropping %d bits" % d, drop == d, correct, [v, drop, sticky])
        for d in range(1, 64)]


# The single nearest to ±(magnitude + f) * 2^exponent, ties to even, with
# 0 <= f < 1 and f > 0 exactly when the sticky bit is set; zero is +0. As a
# condition on the single's bits.
def is_nearest_single(bits, negative, m, e, sticky):
    sign = z3.Extract(31, 31, bits)
    biased = z3.ZeroExt(24, z3.Extract(30, 23, bits))
    fraction = z3.Extract(22, 0, bits)
    # The result's significand M and its step 2^Q, against the exact value
    # (m + f) * 2^e scaled by 2^(200 - e) and 2, in 340-bit integers: M,
    # with M = 2^23 + fraction, stands for M * 2^(Q - e + 201) where
    # Q = biased - 150; (m + f) for 2m + sticky times 2^200.
    W = 340
    M = z3.ZeroExt(W - 23, fraction) + (z3.BitVecVal(1, W) << 23)
    q_minus_e = z3.SignExt(W - 32, biased - 150 - e)
    shift = q_minus_e + 201
    centre = M << shift
    up = z3.BitVecVal(1, W) << (shift - 1)  # half a step above
    down = z3.If(fraction == 0, z3.BitVecVal(1, W) << (shift - 2), up)  # below 2^23 the step halves
    X = (z3.ZeroExt(W - 64, m) * 2 + z3.ZeroExt(W - 1, sticky)) << 200
    within = z3.And(z3.ULE(centre, X + down), z3.ULE(X, centre + up))
    on_edge = z3.Or(X + down == centre, X == centre + up)
    # A shift far from where a right result puts it could wrap: ruled out.
    nonzero = z3.And(biased >= 1, biased <= 254, sign == negative, shift >= 150, shift <= 300, within,
                     z3.Implies(on_edge, z3.Extract(0, 0, fraction) == 0))
    return z3.If(m == 0, bits == 0, nonzero)


def bit_width(x):
    return x.size() - llvm_smt.zeros(x)


def round_to_single_claims(module):
    negative, m, e, sticky = z3.BitVec("negative", 1), z3.BitVec("magnitude", 64), z3.BitVec("exponent", 32), z3.BitVec("sticky", 1)
    f = module.function("proved_round_to_single")
    bits, ok = defined(f, [negative, m, e, sticky])
    width = z3.Extract(31, 0, bit_width(m))
    # The result normal: its exponent, e + width - 1 (or one more where the
    # rounding carries), within the normal range with room for the carry.
    domain = z3.And(z3.Implies(sticky == 1, z3.UGT(width, 24)),
                    e >= -200, e <= 200,
                    z3.Implies(m != 0, z3.And(e + width - 1 >= -126, e + width - 1 <= 126)))
    correct = is_nearest_single(bits, negative, m, e, sticky)
    # One claim for each width of the magnitude, as for round_shift.
    return [("round_to_single is defined", domain, ok, [negative, m, e, sticky])] + [
        ("round_to_single rounds to the nearest single, ties to even, from %d bits" % w,
         z3.And(domain, width == w), correct, [negative, m, e, sticky]) for w in range(1, 65)] + [
        ("round_to_single gives +0 for 0", z3.And(domain, m == 0), correct, [negative, m, e, sticky])]


# S rounded to double precision: to its nearest value with 53 significant
# bits, ties to even (for every S below 2^63). One claim for each width of
# S past 53 bits, where the step 2^k of the doubles around S is a constant,
# and one for the rest, which are doubles themselves.
def round_to_double_claims(module):
    s = z3.BitVec("s", 64)
    f = module.function("_ZN7abceval15round_to_doubleEm")
    R, ok = defined(f, [s])
    below = z3.ULT(s, z3.BitVecVal(1, 64) << 63)
    out = [("round_to_double is defined", below, ok, [s]),
           ("round_to_double keeps S of at most 53 bits", z3.ULT(s, 1 << 53), R == s, [s])]
    for width in range(54, 64):
        k = width - 53
        domain = z3.And(z3.UGE(s, 1 << (width - 1)), z3.ULT(s, z3.BitVecVal(1, 64) << width))
        # In units of 2^-1, with a 66-bit sum that cannot wrap.
        S, RR = z3.ZeroExt(2, s) * 2, z3.ZeroExt(2, R) * 2
        half = z3.BitVecVal(1 << k, 66)
        multiple = R & ((1 << k) - 1) == 0
        within = z3.And(z3.ULE(RR, S + half), z3.ULE(S, RR + half))
        on_edge = z3.Or(RR == S + half, S == RR + half)
        even = z3.Extract(k, k, R) == 0
        correct = z3.And(multiple, within, z3.Implies(on_edge, even))
        out.append(("round_to_double rounds S of %d bits to the nearest double, ties to even" % width, domain,
                    correct, [s]))
    return out


# The number of decimal digits of n, at least one.
def digit_count_claims(module):
    n = z3.BitVec("n", 32)
    ptr = None
    f = module.function("_ZN7abceval14decimal_digitsEjPc")
    r, ok = defined(f, [n, ptr])
    want = z3.BitVecVal(10, 64)
    for digits in range(9, 0, -1):
        want = z3.If(z3.ULT(n, 10 ** digits), z3.BitVecVal(digits, 64), want)
    return [("decimal_digits is defined", z3.BoolVal(True), ok, [n]),
            ("decimal_digits counts the digits of every 32-bit value", z3.BoolVal(True), r == want, [n])]


def claims(clang, source_dir, work):
    roundings = ir_of(clang, source_dir, work, "tests/proof/roundings.cpp")
    evaluate = ir_of(clang, source_dir, work, "src/core/evaluate.cpp")
    fixed = ir_of(clang, source_dir, work, "src/core/fixed.cpp")
    # Where size comes first (the .com and the page), round_shift stays one
    # copy, a function of its own: proved as that copy too.
    size_first = ir_of(clang, source_dir, work, "src/core/evaluate.cpp", ("-DABCEVAL_SIZE_FIRST",))
    shared = [n for n in size_first.names() if "round_shift" in n]
    out = round_shift_claims(roundings) + round_to_single_claims(roundings) + round_to_double_claims(evaluate)
    if shared:
        out += [(name + " (one copy)", d, g, v) for name, d, g, v in round_shift_claims(size_first, shared[0])]
    out += digit_count_claims(fixed)
    return out


# What each function must give, computed apart from the code and from the
# claims above, in exact rationals: what a counterexample's run of the
# compiled faulty code is held to.
def nearest_even(x):
    whole = x.numerator // x.denominator
    rest = x - whole
    return whole + 1 if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and whole % 2 == 1) else whole


def reference(function, args):
    if function == "round_shift":
        v, drop, sticky = args
        return nearest_even(Fraction(2 * v + sticky, 2 ** (drop + 1)))
    if function == "round_to_double":
        return int(float(args[0]))  # Python's int to float is correctly rounded
    if function == "decimal_digits":
        return len(str(args[0]))
    if function == "round_to_single":
        negative, m, e, sticky = args
        if m == 0:
            return 0
        x = Fraction(2 * m + sticky, 2) * Fraction(2) ** e
        top = x.numerator.bit_length() - x.denominator.bit_length()
        while Fraction(2) ** top > x:
            top -= 1
        while Fraction(2) ** (top + 1) <= x:
            top += 1
        q = nearest_even(x / Fraction(2) ** (top - 23))
        if q == 2 ** 24:
            q, top = q // 2, top + 1
        return negative << 31 | (top + 127) << 23 | (q - 2 ** 23)
    raise ValueError(function)


def signed(value, bits):
    return value - (1 << bits) if value >= 1 << (bits - 1) else value


def run_driver(driver, calls):
    """The compiled functions' results for each (function, arguments)."""
    text = "".join("%s %s\n" % (f, " ".join(map(str, a))) for f, a in calls)
    out = subprocess.run([driver], input=text, capture_output=True, text=True, check=True).stdout.split()
    if len(out) != len(calls):
        raise Failed("the driver answered %d of %d calls" % (len(out), len(calls)))
    return [int(x) for x in out]


def switch_points(seed=20261226):
    """Where each function's result changes, and a sample: for each drop and
    width, the values around the midpoints and the ends; every power of two
    and of ten and their neighbours for the digit count."""
    import random
    rng = random.Random(seed)
    calls = []
    for drop in range(1, 64):
        half = 1 << (drop - 1)
        for top in (0, 1, 2, 3, (1 << (64 - drop)) - 1, rng.getrandbits(64 - drop)):
            for rest in (0, 1, half - 1, half, half + 1, 2 * half - 1):
                v = (top << drop | rest) % (1 << 64)
                calls += [("round_shift", [v, drop, 0]), ("round_shift", [v, drop, 1])]
    for width in range(1, 64):
        for m in {1 << (width - 1), (1 << width) - 1, (1 << (width - 1)) | 1, (1 << (width - 1)) + rng.getrandbits(width - 1)}:
            for e in (-120, -30, 0, 30, 127 - width):
                for sticky in ((0, 1) if width > 24 else (0,)):
                    calls.append(("round_to_single", [rng.getrandbits(1), m, e, sticky]))
    for width in range(1, 64):
        base = 1 << (width - 1)
        k = max(width - 53, 0)
        for s in {base, (1 << width) - 1, base + (1 << k >> 1), base + (1 << k >> 1) - 1, base + (1 << k >> 1) + 1,
                  base + (3 << k >> 1), base + rng.getrandbits(width - 1)}:
            calls.append(("round_to_double", [s]))
    for n in sorted({p + d for p in [10 ** k for k in range(10)] + [1 << k for k in range(33)] for d in (-1, 0, 1)}):
        if 0 <= n < 1 << 32:
            calls.append(("decimal_digits", [n]))
    calls += [("decimal_digits", [rng.getrandbits(32)]) for _ in range(2000)]
    return calls


def differential(driver):
    """The compiled functions of a build (GCC's, which the IR does not cover)
    against the properties' reference on the switch points; how many differ."""
    calls = switch_points()
    got = run_driver(driver, calls)
    wrong = [(c, g) for c, g in zip(calls, got) if g != reference(*c)]
    for (function, args), g in wrong[:10]:
        print("DIFFERS: %s(%s) gives %d, not %d" % (function, ", ".join(map(str, args)), g, reference(function, args)))
    print("%d calls, %d differ from the properties" % (len(calls), len(wrong)))
    return len(wrong)


# Faults the claims rule out: each planted alone in a copy of the sources.
# (file, text, its faulty form, the function whose claims must fail, how the
# counterexample's variables become the driver's arguments)
FAULTS = [
    ("src/core/round_shift.hpp", "return q + (past | (on & odd_or_sticky));", "return q + (past | on);",
     "round_shift", lambda m: [m["v"], signed(m["drop"], 32), m["sticky"]]),
    ("src/core/round_shift.hpp", "| static_cast<std::uint64_t>(sticky == Sticky::set);", ";",
     "round_shift", lambda m: [m["v"], signed(m["drop"], 32), m["sticky"]]),
    ("src/core/round_shift.hpp", "const std::uint64_t past = rest > half ? 1u : 0u;",
     "const std::uint64_t past = rest >= half ? 1u : 0u;",
     "round_shift", lambda m: [m["v"], signed(m["drop"], 32), m["sticky"]]),
    ("src/core/fixed.cpp", "std::bit_width(v) * 1233 >> 12", "std::bit_width(v) * 1200 >> 12",
     "decimal_digits", lambda m: [m["n"]]),
    ("src/core/fixed.cpp", "(v >= powers[t] ? 1 : 0)", "(v > powers[t] ? 1 : 0)",
     "decimal_digits", lambda m: [m["n"]]),
    ("src/core/single.hpp", "if (q == std::uint64_t{1} << 24) {", "if (q == std::uint64_t{1} << 25) {",
     "round_to_single", lambda m: [m["negative"], m["magnitude"], signed(m["exponent"], 32), m["sticky"]]),
    ("src/core/evaluate.cpp", "if (width <= 53) return s;", "if (width <= 54) return s;",
     "round_to_double", lambda m: [m["s"]]),
]


def plant(clang, source_dir, work):
    """Each fault must be refuted, and its counterexample confirmed by the
    compiled faulty code; returns how many were not."""
    missed = 0
    for k, (path, text, faulty, function, arguments) in enumerate(FAULTS):
        copy = os.path.join(work, "planted-%d" % k)
        shutil.rmtree(copy, ignore_errors=True)
        shutil.copytree(os.path.join(source_dir, "src"), os.path.join(copy, "src"))
        shutil.copytree(os.path.join(source_dir, "tests", "proof"), os.path.join(copy, "tests", "proof"))
        with open(os.path.join(copy, path)) as f:
            source = f.read()
        if source.count(text) != 1:
            print("fault %d: %r is not in %s exactly once" % (k, text, path))
            missed += 1
            continue
        with open(os.path.join(copy, path), "w") as f:
            f.write(source.replace(text, faulty))
        wanted = [c for c in claims(clang, copy, copy) if c[0].startswith(function) and "one copy" not in c[0]]
        refuted = None
        for name, domain, goal, variables in wanted:
            try:
                check(name, domain, goal, variables)
            except Failed as e:
                if len(e.args) > 1:
                    refuted = (name, e.args[1])
                    break
                print("fault %d: %s" % (k, e.args[0]))
        if refuted is None:
            print("NOT REFUTED: %s: %r as %r" % (path, text, faulty))
            missed += 1
            continue
        driver = os.path.join(copy, "driver")
        subprocess.run([clang, "-std=c++20", "-O3", "-DNDEBUG", "-I", os.path.join(copy, "src"), "-o", driver,
                        *[os.path.join(copy, u) for u in ("tests/proof/driver.cpp", "tests/proof/roundings.cpp",
                                                          "src/core/evaluate.cpp", "src/core/fixed.cpp")]],
                       check=True)
        args = arguments(refuted[1])
        got = run_driver(driver, [(function, args)])[0]
        want = reference(function, args)
        if got == want:
            print("NOT CONFIRMED: %s: %r as %r: %s(%s) gives %d, as it should" % (path, text, faulty, function,
                                                                               args, got))
            missed += 1
            continue
        print("refuted: %s as %r: %s; %s(%s) compiled gives %d, not %d" % (path, faulty, refuted[0], function,
                                                                          ", ".join(map(str, args)), got, want))
    return missed


def main():
    clang, source_dir, work = sys.argv[1:4]
    os.makedirs(work, exist_ok=True)
    if "--plant" in sys.argv[4:]:
        return 1 if plant(clang, source_dir, work) else 0
    if "--differential" in sys.argv[4:]:
        return 1 if differential(sys.argv[sys.argv.index("--differential") + 1]) else 0
    failed = 0
    total = time.monotonic()
    for name, domain, goal, variables in claims(clang, source_dir, work):
        try:
            seconds = check(name, domain, goal, variables)
            print("proved: %s (%.1f s)" % (name, seconds))
        except Failed as e:
            print("NOT PROVED: %s" % e.args[0])
            failed += 1
    print("%.1f s in all" % (time.monotonic() - total))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
