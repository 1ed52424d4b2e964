"""Proofs, for every input of their domains, of the core's roundings, its
roots, the scaling and t, of rounded_root as their composition, and of the
digit count, on the IR that clang makes of the core's own sources at a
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
import pickle
import random
import select
import shutil
import signal
import subprocess
import sys
import time
from fractions import Fraction
from math import isqrt

import z3

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import llvm_smt  # noqa: E402

FLAGS = ["-std=c++20", "-O3", "-DNDEBUG", "-mgeneral-regs-only", "-S", "-emit-llvm"]
# Another target's flags, as that target's download is built (--target
# TRIPLE): the aarch64 and armhf builds' are the host's with the triple and
# -fno-exceptions (and for armhf -mfpu=none and the root by bits).
TARGET = None
TIMEOUT_MS = 120_000


def ir_of(clang, source_dir, work, unit, extra=()):
    out = os.path.join(work, os.path.basename(unit) + "".join(e.replace("-", "_") for e in extra) + ".ll")
    subprocess.run([clang, *FLAGS, *extra, "-I", os.path.join(source_dir, "src"), "-o", out,
                    os.path.join(source_dir, unit)], check=True)
    with open(out) as f:
        return llvm_smt.Module(f.read())


class Failed(Exception):
    pass


def bounded(solve, seconds):
    """solve() in a process of its own, ended after `seconds` at most: z3's
    solver for whole numbers does not always stop at its own time limit.
    What it returns (plain data), or None at the bound."""
    read, write = os.pipe()
    pid = os.fork()
    if pid == 0:
        os.close(read)
        try:
            answer = solve()
        except BaseException as e:  # said, not lost: the parent raises it
            answer = ("error", repr(e))
        with os.fdopen(write, "wb") as out:
            pickle.dump(answer, out)
        os._exit(0)
    os.close(write)
    with os.fdopen(read, "rb") as said:
        if not select.select([said], [], [], seconds)[0]:
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
            return None
        data = said.read()
    os.waitpid(pid, 0)
    return pickle.loads(data)


def check(name, domain, goal, variables, limit_ms=TIMEOUT_MS, process_seconds=None):
    """Proves goal on domain; returns seconds. Raises Failed with a model.
    A goal that is a function is a check in exact integers, which raises
    Failed itself. Each solver stops at limit_ms; a claim in whole numbers
    or reals is solved in a process of its own, ended after process_seconds
    (limit_ms and 15 s more by default) whatever the solver does."""
    start = time.monotonic()
    if callable(goal):
        goal()
        return time.monotonic() - start
    # Two solvers, not one asked twice: a solver asked again solves
    # incrementally, without the bit-blasting that makes these quick. A
    # claim in bit-vectors alone is put to z3's solver for them.
    def solver():
        s = z3.SolverFor("QF_BV") if all(z3.is_bv(v) for v in variables) else z3.Solver()
        s.set("timeout", limit_ms)
        return s

    nonlinear = not all(z3.is_bv(v) for v in variables)
    if nonlinear:
        # Whole numbers and reals, in a context of their own: what the
        # nonlinear solver does would otherwise hang on the terms made
        # before it, and so its time on the order of the claims.
        context = z3.Context()
        domain, goal = domain.translate(context), goal.translate(context)
        variables = [v.translate(context) for v in variables]

        def solver():
            whole = all(z3.is_int(v) for v in variables)
            s = z3.SolverFor("QF_NIA", ctx=context) if whole else z3.Solver(ctx=context)
            s.set("timeout", limit_ms)
            return s

    def solve():
        """The answer as plain data: ("proved",), ("domain", answer),
        ("counterexample", its words, its values) or ("unknown", answer, why)."""
        s = solver()
        s.add(domain)
        sat = s.check()
        if sat != z3.sat:
            return ("domain", str(sat))
        s = solver()
        s.add(domain, z3.Not(goal))
        answer = s.check()
        if answer == z3.unsat:
            return ("proved",)
        if answer == z3.sat:
            model = s.model()
            return ("counterexample", ", ".join("%s = %s" % (v, model.eval(v, model_completion=True)) for v in variables),
                    {str(v): model.eval(v, model_completion=True).as_long() for v in variables})
        return ("unknown", str(answer), s.reason_unknown())

    if nonlinear:
        seconds = process_seconds if process_seconds is not None else limit_ms / 1000 + 15
        answer = bounded(solve, seconds)
        if answer is None:
            raise Failed("%s: no answer within %g s" % (name, seconds))
    else:
        answer = solve()
    if answer[0] == "proved":
        return time.monotonic() - start
    if answer[0] == "domain":
        raise Failed("%s: its domain is %s, not satisfiable" % (name, answer[1]))
    if answer[0] == "counterexample":
        raise Failed("%s: counterexample %s" % (name, answer[1]), answer[2])
    if answer[0] == "error":
        raise Failed("%s: the solver's process failed: %s" % (name, answer[1]))
    raise Failed("%s: the solver answered %s (%s)" % (name, answer[1], answer[2]))


def find(domain, wrong, variables, timeout_ms=60_000):
    """A model of domain where wrong holds, as {name: value}, or None."""
    s = z3.Solver()
    s.set("timeout", timeout_ms)
    s.add(domain, wrong)
    if s.check() != z3.sat:
        return None
    model = s.model()
    return {str(v): model.eval(v, model_completion=True).as_long() for v in variables}


def defined(function, arguments, trips=0, inline=False):
    """The term returned, and the condition that it is neither poison nor
    reached through undefined behaviour (a loop past `trips` passes
    among it); with `inline`, the calls it makes of the module's functions
    followed into their bodies."""
    value, poison, undefined = function.run(arguments, trips, inline)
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
    # In 70 bits: a right R is at most 2^(64 - drop), so R is first held to
    # that, and then R * 2^(drop + 1) <= 2^65 and X < 2^66: nothing wraps.
    W = 70
    X = z3.ZeroExt(W - 64, v) * 2 + z3.ZeroExt(W - 1, sticky)
    R = z3.ZeroExt(W - 64, r)
    d = z3.ZeroExt(W - 32, drop)
    step = z3.BitVecVal(1, W) << (d + 1)
    half = z3.BitVecVal(1, W) << d
    # Without a subtraction, which would wrap below R = 0.
    centre = R * step
    within = z3.And(z3.ULE(centre, X + half), z3.ULE(X, centre + half))
    on_edge = z3.Or(X + half == centre, X == centre + half)
    in_range = z3.ULE(R, z3.BitVecVal(1, W) << (64 - d))
    correct = z3.And(in_range, within, z3.Implies(on_edge, z3.Extract(0, 0, r) == 0))
    # One claim for each drop, where every shift is by a constant: the
    # same claim as one over every drop, and a tenth of its time.
    return [("round_shift is defined", domain, ok, [v, drop, sticky])] + [
        ("round_shift rounds to nearest, ties to even, dropping %d bits" % d, drop == d, correct, [v, drop, sticky])
        for d in range(1, 64)]


# The single nearest to ±(magnitude + f) * 2^exponent, ties to even, with
# 0 <= f < 1 and f > 0 exactly when the sticky bit is set; zero is +0. As a
# condition on the single's bits, for a magnitude of `width` bits.
#
# Such a value lies in [2^(width - 1), 2^width) * 2^exponent, and the single
# nearest to it has a significand M in [2^23, 2^24) and a step 2^Q with
# Q - exponent = width - 24, or width - 23 where it rounds up to the top of
# that range: with width known, Q - exponent is one of two constants, and
# each shift below is by a constant.
def is_nearest_single(bits, negative, m, e, sticky, width):
    sign = z3.Extract(31, 31, bits)
    biased = z3.ZeroExt(24, z3.Extract(30, 23, bits))
    fraction = z3.Extract(22, 0, bits)
    q_minus_e = biased - 150 - e
    # In units of 2^(exponent - base), the largest that makes every half step
    # below whole (the least step is 2^(width - 24), and a quarter of it is
    # wanted below 2^23), in 72 bits, which hold M * 2^(41 + 1) and X.
    base = max(1, 26 - width)
    W = 72
    M = z3.ZeroExt(W - 23, fraction) + (z3.BitVecVal(1, W) << 23)
    X = (z3.ZeroExt(W - 64, m) * 2 + z3.ZeroExt(W - 1, sticky)) << (base - 1)

    def nearest_with_step(k):
        shift = k + base
        centre = M << shift
        up = z3.BitVecVal(1 << (shift - 1), W)  # half a step above
        # Below 2^23 the step halves.
        down = z3.If(fraction == 0, z3.BitVecVal(1 << (shift - 2), W), up)
        within = z3.And(z3.ULE(centre, X + down), z3.ULE(X, centre + up))
        on_edge = z3.Or(X + down == centre, X == centre + up)
        return z3.And(q_minus_e == k, within, z3.Implies(on_edge, z3.Extract(0, 0, fraction) == 0))

    return z3.And(biased >= 1, biased <= 254, sign == negative,
                  z3.Or(nearest_with_step(width - 24), nearest_with_step(width - 23)))


def of_width(x, width):
    """x has exactly `width` bits."""
    low = z3.UGE(x, z3.BitVecVal(1 << (width - 1), x.size()))
    return low if width == x.size() else z3.And(low, z3.ULT(x, z3.BitVecVal(1 << width, x.size())))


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
    variables = [negative, m, e, sticky]

    # One claim for each width of the magnitude, as for round_shift.
    def at_width(w):
        return z3.And(of_width(m, w), z3.Implies(sticky == 1, w > 24), e >= -200, e <= 200,
                      e + (w - 1) >= -126, e + (w - 1) <= 126)

    return [("round_to_single is defined", domain, ok, variables)] + [
        ("round_to_single rounds to the nearest single, ties to even, from %d bits" % w, at_width(w),
         is_nearest_single(bits, negative, m, e, sticky, w), variables) for w in range(1, 65)] + [
        ("round_to_single gives +0 for 0", z3.And(domain, m == 0), bits == 0, variables)]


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


# The number of decimal digits of n, at least one, as the program's writer
# counts it (at the clang build's flags, on x86-64, the word writer, inline
# in it) and as the pair writer, the other builds' writer, does.
def digit_count_claims(module):
    n = z3.BitVec("n", 32)
    ptr = None

    def wanted(width):
        """The count, in a size_t of the target's width."""
        want = z3.BitVecVal(10, width)
        for digits in range(9, 0, -1):
            want = z3.If(z3.ULT(n, 10 ** digits), z3.BitVecVal(digits, width), want)
        return want

    out = []
    for name, symbol in (("decimal_digits", "_ZN7abceval14decimal_digitsEjPc"),
                         ("decimal_digits_by_pairs", "_ZN7abceval23decimal_digits_by_pairsEjPc")):
        # (On 32-bit ARM the one is a call of the other.)
        r, ok = defined(module.function(symbol), [n, ptr], inline=True)
        want = wanted(r.size())
        out += [("%s is defined" % name, z3.BoolVal(True), ok, [n]),
                ("%s counts the digits of every 32-bit value" % name, z3.BoolVal(True), r == want, [n])]
    return out


# root_by_newton: for n in [2^48, 2^50), with s = floor(sqrt(n)), the root
# is s, and the sticky bit is set exactly when s^2 != n. No solver proves
# that of the code at once; it is proved in the steps of the argument beside
# the code (src/core/evaluate.cpp), each on its own:
#
# 1. the IR's first value y0 is the table's entry for n's interval;
# 2. each entry, in exact integers, is near enough to every root of its
#    interval for steps 4 and 5 (what they need, not a bound of the table's
#    own test);
# 3. the IR's second value y1 is the Newton step from y0, y1 = (y0 + q0) / 2
#    with q0 = n / y0 (the IR's division), and every value below 2^27, where
#    the IR's bit-vector operations are those of whole numbers;
# 4. about the step in whole numbers: it never falls below s (so each
#    quotient is below 2^27); and
#    2y (step - s) <= (y - s)^2 + (n - s^2), from which, with |y - s| <= J,
#    2y (step - s) <= J^2 + 2s, and with s <= y <= s + J and J^2 < 2s, the
#    step is at most s + 1;
# 5. the IR's root, from a y1 whose step y2 is s or s + 1, is s, with its
#    sticky bit.
#
# 2 and 4 give s <= y1 <= s + J1 for each interval's J1, then s <= y2 <= s + 1.
N_LOW, N_END = 1 << 48, 1 << 50
SMALL = 1 << 27  # every value between the steps lies below it


def is_floor_root(s, n):
    """s = floor(sqrt(n)), for n < 2^50 and 64-bit terms that cannot wrap."""
    return z3.And(z3.ULT(s, 1 << 26), z3.ULE(s * s, n), z3.ULT(n, (s + 1) * (s + 1)))


def newton_step_lemmas():
    n, s, y, q, j = z3.Ints("n s y q J")
    # s = floor(sqrt(n)), q = floor(n / y)
    base = z3.And(s >= 1, s * s <= n, n < (s + 1) * (s + 1), y >= 1, q >= 0, q * y <= n, n < q * y + y)
    step = (y + q) / 2  # z3's division of nonnegative integers is the floor
    b = 2 * y * (step - s) <= (y - s) * (y - s) + n - s * s
    near = z3.And(j >= 0, y - s <= j, s - y <= j)
    variables = [n, s, y, q]
    return [
        ("the Newton step is at least floor(sqrt(n)), from any y >= 1", base, step >= s, variables),
        ("the Newton step exceeds floor(sqrt(n)) by at most ((y - s)^2 + n - s^2) / 2y", base, b, variables),
        ("the Newton step from within J of s exceeds s by at most (J^2 + 2s) / 2y", z3.And(base, b, near),
         2 * y * (step - s) <= j * j + 2 * s, variables + [j]),
        ("the Newton step from s <= y <= s + J with J^2 < 2s is at most s + 1",
         z3.And(base, b, j >= 0, s <= y, y <= s + j, j * j < 2 * s), step <= s + 1, variables + [j]),
    ]


# The IR's quotients, as 64-bit divisions, stay below 2^27 in both steps:
# each divisor is at least s >= 2^24.
def newton_quotient_bound():
    n, y = z3.BitVecs("n y", 64)
    return [("the Newton step's quotient n / y is below 2^27 for n < 2^50 and y >= 2^24",
             z3.And(z3.ULT(n, N_END), z3.UGE(y, 1 << 24)), z3.ULT(z3.UDiv(n, y), SMALL), [n, y])]


def first_root_table(module):
    names = [t for t in module.tables if "first_roots" in t]
    if len(names) != 1:
        raise llvm_smt.Unsupported("root_by_newton's table is not in the IR once: %s" % names)
    return module.tables[names[0]][1]


def newton_table_check(entries):
    """Step 2: for each interval [(k + 32) 2^43, (k + 33) 2^43), whose roots
    s run from s_low to s_high, y0 = T[k] lies within J0 of each, and then,
    by step 4, y1 - s <= J1 = floor((J0^2 + 2 s_high) / 2 T[k]); J1^2 < 2s
    for every s >= s_low, and all stays below 2^27."""
    if len(entries) != 96:
        raise Failed("root_by_newton's table has %d entries, not 96" % len(entries))
    for k, y0 in enumerate(entries):
        low, end = (k + 32) << 43, (k + 33) << 43
        s_low, s_high = isqrt(low), isqrt(end - 1)
        j0 = max(y0 - s_low, s_high - y0)
        j1 = (j0 * j0 + 2 * s_high) // (2 * y0) if y0 > 0 else SMALL
        if not (y0 >= 1 << 24 and y0 < SMALL and j1 * j1 < 2 * s_low and s_high + j1 < SMALL):
            raise Failed("root_by_newton's table: entry %d, %d, is %d from a root of its interval, which leaves "
                         "y1 up to %d above it, too far for the second step (%d^2 >= 2 * %d)"
                         % (k, y0, j0, j1, j1, s_low), {"entry": k, "value": y0})


def newton_claims(module, fn="_ZN7abceval14root_by_newtonEm"):
    f = module.function(fn)
    n, s = z3.BitVec("n", 64), z3.BitVec("s", 64)
    value, poison, undefined = f.run([n])
    root, sticky = value.fields[0].term, value.fields[1].term
    domain = z3.And(z3.UGE(n, N_LOW), z3.ULT(n, N_END))
    right = z3.And(root == s, (sticky != 0) == (s * s != n))

    def search(failed=None):
        """An n where the code's root is wrong, for a fault: first among the
        squares and the squares less one at the start of an interval (the
        one a failed step names, or the first), where a root taken too high
        shows soonest; then anywhere."""
        r = z3.BitVec("r", 64)
        start = isqrt((failed["entry"] + 32) << 43) if failed and "entry" in failed else isqrt(N_LOW)
        # r^2 has the root r and no remainder; r^2 - 1, the root r - 1 and one.
        wrong_at = z3.Or(z3.And(n == r * r, z3.Or(root != r, sticky != 0)),
                         z3.And(n == r * r - 1, z3.Or(root != r - 1, sticky == 0)))
        near = z3.And(z3.UGE(r, start), z3.ULT(r, start + 4096))
        return (find(z3.And(domain, near), wrong_at, [n], 20_000)
                or find(domain, z3.And(is_floor_root(s, n), z3.Not(right)), [n]))

    out = [("root_by_newton is defined", domain, z3.And(z3.Not(poison), z3.Not(undefined)), [n], search)]
    if len(f.divisions) != 2:
        def shape():
            raise Failed("root_by_newton divides %d times where the argument takes two steps" % len(f.divisions))
        return out + [("root_by_newton takes two Newton steps", None, shape, [n], search)]
    (_, y0, q0), (_, y1, q1) = f.divisions
    entries = first_root_table(module)
    # 1. The interval of n, counted from 2^48 in steps of 2^43.
    index = z3.UDiv(n - N_LOW, 1 << 43)
    entry = z3.BitVecVal(entries[-1], 64)
    for k in range(len(entries) - 2, -1, -1):
        entry = z3.If(index == k, z3.BitVecVal(entries[k], 64), entry)
    out.append(("root_by_newton starts from the table's entry for the interval of n", domain, y0 == entry, [n],
                search))
    out.append(("root_by_newton's table is near enough to every root of its interval", None,
                lambda: newton_table_check(entries), [], search))
    # 3. With y0 and its quotient free, the IR's y1 is a term of them alone.
    Y0, Q0, Y1, Q1 = (z3.BitVec(v, 64) for v in ("y0", "q0", "y1", "q1"))
    second = z3.substitute(z3.substitute(y1, (y0, Y0)), (z3.UDiv(n, Y0), Q0))
    small = z3.And(z3.ULT(Y0, SMALL), z3.ULT(Q0, SMALL))
    out.append(("root_by_newton's second value is the Newton step from its first", small,
                second == z3.LShR(Y0 + Q0, 1), [Y0, Q0], search))
    # 5. The same for the root from y1: with the step from y1, y2, as s and as
    # s + 1 in turn (the same term under the hypothesis that it is).
    last = [z3.substitute(z3.substitute(t, (y1, Y1)), (z3.UDiv(n, Y1), Q1)) for t in (root, sticky)]
    y2 = z3.LShR(Y1 + Q1, 1)
    for name, value in (("s", s), ("s + 1", s + 1)):
        root2, sticky2 = (z3.substitute(t, (y2, value)) for t in last)
        out.append(("root_by_newton's root is floor(sqrt(n)), with its sticky bit, from a last step to " + name,
                    z3.And(domain, is_floor_root(s, n), z3.ULT(Y1, SMALL), z3.ULT(Q1, SMALL), y2 == value),
                    z3.And(root2 == s, (sticky2 != 0) == (s * s != n)), [n, s, Y1, Q1], search))
    return out


# root_by_bits: the same root and sticky bit as root_by_newton, for every n
# in [2^48, 2^50). clang unrolls its loops; each of the IR's 25 tests of a
# difference's sign (an arithmetic shift by 31) is one step, that of the
# pair j = 0..24 of n's bits from the top, with the state (root, rest) that
# the difference is made of: (4 rest + pair) - (4 root + 1). Proved in the
# steps of the loop's own argument:
#
# 1. the IR's state before the first step is root 0, rest 0 (folded into
#    constants);
# 2. each step of the IR is, on the states the invariant allows (root below
#    2^j, rest at most 2 root), the step of the code's comment, in 32-bit
#    words: x = 4 rest + pair with pair = (n >> (48 - 2j)) & 3, and where x
#    >= 4 root + 1, rest' = x - (4 root + 1) and root' = 2 root + 1, else
#    rest' = x and root' = 2 root;
# 3. in whole numbers, at each j: from rest + R^2 = P, 0 <= rest <= 2R and
#    R < 2^j, that step gives rest' + R'^2 = 4P + pair, 0 <= rest' <= 2R'
#    and R' < 2^(j+1), every value of it below 2^28, where the 32-bit
#    operations of step 2 are those of whole numbers;
# 4. the pairs, taken in order as P' = 4P + pair from P = 0, make n itself
#    after the 25th (n < 2^50), so after it R^2 <= n <= R^2 + 2R: R is
#    floor(sqrt(n)), and rest = n - R^2, which the sticky bit tests.
def root_by_bits_lemma():
    p, r, rest, pair = z3.Ints("P R rest pair")
    x, trial = 4 * rest + pair, 4 * r + 1
    take = x >= trial
    rest2, r2 = z3.If(take, x - trial, x), z3.If(take, 2 * r + 1, 2 * r)
    kept = z3.And(r >= 0, rest + r * r == p, rest >= 0, rest <= 2 * r, pair >= 0, pair <= 3)
    # The invariant, for every R at once; then the bounds, which need no
    # square, for each j, a constant in each.
    out = [("the root's step by pairs keeps its invariant", kept,
            z3.And(rest2 + r2 * r2 == 4 * p + pair, rest2 >= 0, rest2 <= 2 * r2), [p, r, rest, pair])]
    for j in range(25):
        out.append(("the root's step by pairs keeps its values below 2^28, and R' below 2^%d, at pair %d" % (j + 1, j),
                    z3.And(r >= 0, r < 1 << j, rest >= 0, rest <= 2 * r, pair >= 0, pair <= 3),
                    z3.And(r2 < 1 << (j + 1), x < 1 << 28, trial < 1 << 28, 2 * r + 1 < 1 << 28), [r, rest, pair]))
    out.append(("the root by pairs is floor(sqrt(n)) once P is n, and rest is n less its square",
                z3.And(r >= 0, rest + r * r == p, rest >= 0, rest <= 2 * r),
                z3.And(r * r <= p, p < (r + 1) * (r + 1), (rest == 0) == (r * r == p)), [p, r, rest]))
    n = z3.BitVec("n", 64)
    made = z3.BitVecVal(0, 64)
    for j in range(25):
        made = made * 4 + (z3.LShR(n, 48 - 2 * j) & 3)
    out.append(("the 25 pairs of n, taken from the top, make n", z3.ULT(n, N_END), made == n, [n]))
    return out


def root_by_bits_claims(module, build, fn="_ZN7abceval12root_by_bitsEm"):
    f = module.function(fn)
    n = z3.BitVec("n", 64)
    value, poison, undefined = f.run([n])
    root, sticky = value.fields[0].term, value.fields[1].term
    domain = z3.And(z3.UGE(n, N_LOW), z3.ULT(n, N_END))
    name = "root_by_bits (%s)" % build

    def search(failed=None):
        """An n where the code's root is wrong, for a fault: the IR run on
        the squares, the squares less one and the last n of each floor at
        the domain's ends and on a sample between; then anywhere."""
        rng = random.Random(20261226)
        ms = [isqrt(N_LOW), isqrt(N_LOW) + 1, isqrt(N_END - 1)] + [rng.randrange(isqrt(N_LOW), isqrt(N_END)) for _ in range(200)]
        for m in ms:
            for v in (m * m - 1, m * m, m * m + 2 * m):
                if N_LOW <= v < N_END:
                    at = [(n, z3.BitVecVal(v, 64))]
                    got_root = z3.simplify(z3.substitute(root, *at)).as_long()
                    got_sticky = z3.simplify(z3.substitute(sticky, *at)).as_long() != 0
                    if (got_root, got_sticky) != (isqrt(v), isqrt(v) ** 2 != v):
                        return {"n": v}
        s = z3.BitVec("s", 64)
        return find(domain, z3.And(is_floor_root(s, n), z3.Or(root != s, (sticky != 0) != (s * s != n))), [n])

    out = [(name + " is defined", domain, z3.And(z3.Not(poison), z3.Not(undefined)), [n], search)]
    signs = [x for kind, x, y, _ in f.binaries if kind == "ashr" and z3.is_bv_value(y) and y.as_long() == 31]
    if len(signs) != 25:
        def shape():
            raise Failed("%s tests the sign of a difference %d times where the loop takes 25 steps" % (name, len(signs)))
        return out + [(name + " takes 25 steps", None, shape, [n], search)]

    # The state before step j > 0, from its difference (rest << 2 | pair) -
    # (root << 2 | 1): the terms that the IR makes of the rest and the root.
    def state(j):
        difference = signs[j]
        shifted, trial = (difference.arg(0), difference.arg(1)) if z3.is_app_of(difference, z3.Z3_OP_BSUB) else (None, None)
        ok = (shifted is not None and z3.is_app_of(shifted, z3.Z3_OP_BOR) and z3.is_app_of(shifted.arg(0), z3.Z3_OP_BSHL)
              and z3.is_app_of(trial, z3.Z3_OP_BOR) and z3.is_app_of(trial.arg(0), z3.Z3_OP_BSHL))
        if not ok:
            raise llvm_smt.Unsupported("%s: step %d's difference is %s" % (name, j, difference))
        return shifted.arg(0).arg(0), trial.arg(0).arg(0)

    ROOT, REST = z3.BitVecs("root rest", 32)

    def step(j, rest, root):
        pair = z3.Extract(31, 0, z3.LShR(n, 48 - 2 * j) & 3)
        x, trial = rest * 4 + pair, root * 4 + 1
        take = z3.UGE(x, trial)
        return z3.If(take, x - trial, x), z3.If(take, root * 2 + 1, root * 2)

    # Step 0 from the state 0, 0, which the IR holds as constants: what it
    # makes of the rest and the root after it is step 0's, for every n.
    rest1, root1 = state(1)
    want_rest, want_root = step(0, z3.BitVecVal(0, 32), z3.BitVecVal(0, 32))
    out.append((name + " takes the step for pair 0 from root 0 and rest 0", domain,
                z3.And(rest1 == want_rest, root1 == want_root), [n], search))
    for j in range(1, 25):
        rest, root_j = state(j)
        pairs = [(rest, REST), (root_j, ROOT)]
        allowed = z3.And(z3.ULT(ROOT, 1 << j), z3.ULE(REST, 2 * ROOT), domain)
        want_rest, want_root = step(j, REST, ROOT)
        if j < 24:
            rest_next, root_next = (z3.substitute(t, *pairs) for t in state(j + 1))
            out.append(("%s takes the step for pair %d" % (name, j), allowed,
                        z3.And(rest_next == want_rest, root_next == want_root), [ROOT, REST, n], search))
        else:
            r, st = (z3.substitute(t, *pairs) for t in (root, sticky))
            out.append(("%s returns the root and whether rest is left, after the step for pair 24" % name, allowed,
                        z3.And(r == z3.ZeroExt(32, want_root), (st != 0) == (want_rest != 0)), [ROOT, REST, n],
                        search))
    return out


# The scaling into the roots' domain: for every d in [1, 2^62), the k the
# code takes makes d * 4^k = n + g with 2^48 <= n < 2^50 and 0 <= g < 1,
# and dropped is set exactly when g > 0. In whole numbers: for k >= 0, n is
# d * 4^k itself; for k < 0, n * 4^-k <= d < (n + 1) * 4^-k, and g > 0
# exactly when d is not n * 4^-k.
#
# By pairs, the code's two loops run as many times as d needs: the reader
# follows each up to 25 passes, and a claim of definedness shows no d takes
# more.
def scaling_is_right(d, n, dropped, K):
    """The scaling's property for d in [1, 2^62): n = d * 4^K, or d / 4^-K
    rounded down with `dropped` set exactly when that drops a bit, in
    [2^48, 2^50), with -6 <= K <= 24 (d of 1 to 62 bits). Compared in 128
    bits, where no shift of d or n wraps: so it admits one n, K and
    `dropped` for each d (proved below), not also a wrapped one."""
    wide_d, wide_n, wide_k = z3.ZeroExt(64, d), z3.ZeroExt(64, n), z3.SignExt(64, K)
    up, down = 2 * wide_k, -2 * wide_k
    return z3.And(K >= -6, K <= 24, z3.UGE(n, N_LOW), z3.ULT(n, N_END),
                  z3.If(K >= 0, z3.And(wide_n == wide_d << up, dropped == 0),
                        z3.And(z3.ULE(wide_n << down, wide_d), z3.ULT(wide_d, (wide_n + 1) << down),
                               (dropped != 0) == ((wide_n << down) != wide_d))))


def scaling_property_claims():
    """The property pins the scaling's output: two answers for one d that
    both have it are the same answer."""
    d, n, K, other_n, other_k = z3.BitVecs("d n K other_n other_k", 64)
    dropped, other_dropped = z3.BitVecs("dropped other_dropped", 1)
    both = z3.And(z3.UGE(d, 1), z3.ULT(d, 1 << 62), scaling_is_right(d, n, dropped, K),
                  scaling_is_right(d, other_n, other_dropped, other_k))
    return [("the scaling's property admits one n, k and sticky bit for each d", both,
             z3.And(n == other_n, K == other_k, dropped == other_dropped),
             [d, n, K, dropped, other_n, other_k, other_dropped])]


def scaled_claims(module, build):
    d = z3.BitVec("d", 64)
    word, ok = defined(module.function("proved_scaled"), [d], 25)
    # n * 256 + dropped * 128 + k + 64
    n, dropped = z3.LShR(word, 8), z3.Extract(7, 7, word)
    K = z3.ZeroExt(57, z3.Extract(6, 0, word)) - 64
    name = "the scaling (%s)" % build
    domain = z3.And(z3.UGE(d, 1), z3.ULT(d, 1 << 62))
    # One claim for every d: split by the width of d, it took ten times as long.
    return [(name + " is defined", domain, ok, [d]),
            (name + " brings d into [2^48, 2^50) by pairs of bits, with its sticky bit", domain,
             scaling_is_right(d, n, dropped, K), [d])]


# The glue of rounded_root: with d * 4^k = n + g (0 <= g < 1) and s =
# floor(sqrt(n)), s is also floor(sqrt(d * 4^k)), and sqrt(d * 4^k) is s
# exactly when g = 0 and n = s^2. So the root's floor and sticky bit, from
# n's, and k are what round_to_single takes for sqrt(d) = (s + f) * 2^-k.
def glue_lemma():
    n, s = z3.Ints("n s")
    g = z3.Real("g")
    x = n + g
    base = z3.And(n >= 0, s >= 0, s * s <= n, n < (s + 1) * (s + 1), g >= 0, g < 1)
    return [("floor(sqrt(n + g)) = floor(sqrt(n)) for 0 <= g < 1", base, z3.And(s * s <= x, x < (s + 1) * (s + 1)),
             [n, s, g]),
            ("sqrt(n + g) is floor(sqrt(n)) exactly when g = 0 and n is its square", base,
             (s * s == x) == z3.And(g == 0, s * s == n), [n, s, g])]


# rounded_root on its own IR, where clang puts its parts in one body (or,
# in the root-by-bits build, calls the root), proved by cut points, each
# joint apart:
#
# 1. the root's argument in rounded_root's IR (the dividend of its first
#    division, or the argument of its call of the root) is the n of
#    proved_scaled's IR, whose claims make it the scaling's;
# 2. with that n free in [2^48, 2^50) (and, where the root is called, the
#    call's result free as the root's claims leave it: a floor in [2^24,
#    2^25) and a sticky byte of 0 or 1), rounded_root's IR gives what
#    proved_round_to_single's IR gives for the root of n (root_by_newton's
#    IR, or the call's result), the scaling's k and its dropped bits or
#    the root's sticky bit: which the glue and the claims of each part make
#    sqrt(d) rounded once.
#
# Asked as one query, the composition gave no answer in two minutes; cut
# so, each joint takes seconds.
def joint_claims(evaluate, roundings, build, fn="_ZN7abceval12rounded_rootEm"):
    d, n = z3.BitVecs("d n", 64)
    f = evaluate.function(fn)
    value, poison, undefined = f.run([d], 25)
    word, _, _ = roundings.function("proved_scaled").run([d], 25)
    scaled_n, dropped = z3.LShR(word.term, 8), z3.Extract(7, 7, word.term)
    k = z3.Extract(31, 0, z3.ZeroExt(57, z3.Extract(6, 0, word.term))) - 64
    domain = z3.And(z3.UGE(d, 1), z3.ULT(d, 1 << 62))
    n_domain = z3.And(domain, z3.UGE(n, N_LOW), z3.ULT(n, N_END))
    name = "rounded_root (%s)" % build
    roots = {llvm_smt._source_name(r) for r in ("_ZN7abceval12root_by_bitsEm", "_ZN7abceval14root_by_newtonEm")}
    called = [c for c in f.module_calls if llvm_smt._source_name(c[0]) in roots]
    if called:
        if len(called) != 1 or f.divisions:
            raise llvm_smt.Unsupported("%s: not one call of the root and no division: %s" % (name, called))
        callee, (argument,), result = called[0]
        root, sticky = result.fields[0].term, result.fields[1].term
        # What the callee's claims leave of its result for n in the domain.
        root_range = z3.And(z3.UGE(root, 1 << 24), z3.ULT(root, 1 << 25), z3.ULE(sticky, 1))
        callee_value, _, _ = evaluate.function(callee).run([n])
        callee_sticky = callee_value.fields[1].term
        # The floor's range, in whole numbers: s^2 <= n < (s + 1)^2 there.
        whole_s, whole_n = z3.Ints("s n")
        lemmas = [(callee + "'s sticky byte is 0 or 1", z3.And(z3.UGE(n, N_LOW), z3.ULT(n, N_END)),
                   z3.ULE(callee_sticky, 1), [n]),
                  ("a floor root of n in [2^48, 2^50) lies in [2^24, 2^25)",
                   z3.And(whole_s >= 0, whole_s * whole_s <= whole_n, whole_n < (whole_s + 1) * (whole_s + 1),
                          whole_n >= N_LOW, whole_n < N_END),
                   z3.And(whole_s >= 1 << 24, whole_s < 1 << 25), [whole_s, whole_n])]
        joint_domain = z3.And(n_domain, root_range)
        variables = [d, n, root, sticky]
    else:
        if len(f.divisions) != 2:
            raise llvm_smt.Unsupported("%s: %d divisions, not the root's two" % (name, len(f.divisions)))
        argument = f.divisions[0][0]
        newton, _, _ = evaluate.function("_ZN7abceval14root_by_newtonEm").run([n])
        root, sticky = newton.fields[0].term, newton.fields[1].term
        lemmas = []
        joint_domain = n_domain
        variables = [d, n]
    # The root's argument as n, free.
    body = z3.substitute(value.term, (argument, n))
    inexact = z3.If(z3.Or(dropped != 0, sticky != 0), z3.BitVecVal(1, 1), z3.BitVecVal(0, 1))
    rounded, _, _ = roundings.function("proved_round_to_single").run([z3.BitVecVal(0, 1), root, -k, inexact])

    def at(c):
        """rounded_root's IR at d = c, its call of the root (if any) given
        the callee's own IR at the call's argument."""
        point = [(d, z3.BitVecVal(c, 64))]
        if called:
            given = z3.simplify(z3.substitute(argument, *point))
            callee_at, _, _ = evaluate.function(callee).run([given])
            point += [(root, z3.simplify(callee_at.fields[0].term)), (sticky, z3.simplify(callee_at.fields[1].term))]
        return z3.simplify(z3.substitute(value.term, *point)).as_long()

    def search(failed=None):
        """A d where the IR's result is not sqrt(d) rounded once, for a
        fault: the joint's counterexample may rest on an n that no d
        scales to, so the IR is run on the counterexample's d and on the
        points where the scaling and the root change (each width's ends,
        the squares and their neighbours) and a sample."""
        rng = random.Random(20270104)
        widths = [(1 << w) + j for w in range(62) for j in (-1, 0, 1)]
        squares = [r * r + j for r in (2, 3, 1 << 12, (1 << 12) + 1, 1 << 24, (1 << 24) + 1, 1 << 30) for j in (-1, 0, 1)]
        # Past 2^50, n = r^2 for a 25-bit r whose last bit is the one the
        # rounding drops and whose next is 0: a tie but for the bits the
        # scaling drops, which alone make it round up.
        ties = [r * r * 4 ** j + extra for r in ((1 << 24) + 1, (1 << 24) + 5, (1 << 25) - 3) for j in range(1, 6)
                for extra in (1, 4 ** j - 1)]
        points = ([failed["d"]] if failed and "d" in failed else []) + widths + squares + ties + [
            rng.randrange(1, 1 << 62) for _ in range(200)]
        for c in points:
            if 1 <= c < 1 << 62 and at(c) != reference("rounded_root", [c]):
                return {"d": c}
        return None

    return lemmas + [
        (name + " is defined", domain, z3.And(z3.Not(poison), z3.Not(undefined)), [d]),
        (name + ": the root's argument is the scaling's n", domain, argument == scaled_n, [d]),
        (name + ": with that n free, the result is the rounding of its root at the scaling's k", joint_domain,
         body == rounded.term, variables, search)]


# t = t1 - t2 rounded once to single, for t1 and t2 each zero or a normal
# single with 1 <= |v| < 2^32 (t1 a 16-bit integer, t2 a rounded root of
# less than 2^62), split at the exact scaling:
#
# 1. the IR's difference D, the value whose magnitude it rounds, is
#    (t1 - t2) * 2^23 exactly, from each single's fields;
# 2. from any D below 2^56 in magnitude, the IR's result is what
#    round_to_single gives for |D|, D's sign and the exponent -23 (the
#    single nearest to D * 2^-23, ties to even, by its claims).
def difference_claims(module, roundings, fn="_ZN7abceval18rounded_differenceENS_6SingleES0_"):
    x, y = z3.BitVecs("t1 t2", 32)
    f = module.function(fn)
    bits, ok = defined(f, [x, y])
    taken = [a for kind, a in f.calls if kind == "abs"]

    def in_domain(v):
        field = z3.Extract(30, 23, v)
        return z3.Or(v == 0, z3.And(z3.UGE(field, 127), z3.ULE(field, 158)))

    def times_2_to_23(v):
        field = z3.ZeroExt(56, z3.Extract(30, 23, v))
        m = z3.ZeroExt(41, z3.Extract(22, 0, v)) | (1 << 23)
        magnitude = m << (field - 127)
        return z3.If(v == 0, z3.BitVecVal(0, 64), z3.If(z3.Extract(31, 31, v) == 1, -magnitude, magnitude))

    domain = z3.And(in_domain(x), in_domain(y))
    variables = [x, y]
    out = [("t = t1 - t2 is defined", domain, ok, variables)]
    if len(taken) != 1:
        def shape():
            raise Failed("rounded_difference takes %d magnitudes where it rounds one difference" % len(taken))
        return out + [("t = t1 - t2 rounds one difference", None, shape, variables)]
    d = taken[0]
    # The difference as the IR forms it: a sum of a term of t1 and one of t2,
    # each held to its exact scaling alone.
    # (Simplified first: a side's conditions of reach name the other's
    # branches, as c or not c.)
    sides = [z3.simplify(d.arg(0)), z3.simplify(d.arg(1))] if z3.is_app_of(d, z3.Z3_OP_BADD) else []
    uses = [{str(v) for v in z3.z3util.get_vars(t)} for t in sides]
    if uses == [{"t2"}, {"t1"}]:
        sides.reverse()
    if [{str(v) for v in z3.z3util.get_vars(t)} for t in sides] != [{"t1"}, {"t2"}]:
        def shape():
            raise Failed("rounded_difference's difference is not a sum of a term of t1 and one of t2: %s" % d)
        return out + [("t = t1 - t2 is the sum of t1 * 2^23 and -t2 * 2^23", None, shape, variables)]
    out.append(("t = t1 - t2 scales t1 exactly by 2^23", in_domain(x), sides[0] == times_2_to_23(x), [x]))
    out.append(("t = t1 - t2 scales t2 exactly by -2^23", in_domain(y), sides[1] == -times_2_to_23(y), [y]))
    D = z3.BitVec("D", 64)
    result = z3.substitute(bits, (d, D))
    # The rounding is round_to_single's, whose claims above hold for every
    # magnitude below 2^64 at exponent -23 with the sticky bit clear.
    negative = z3.If(D < 0, z3.BitVecVal(1, 1), z3.BitVecVal(0, 1))
    single, _ = defined(roundings.function("proved_round_to_single"),
                        [negative, z3.If(D < 0, -D, D), z3.BitVecVal(-23, 32), z3.BitVecVal(0, 1)])
    out.append(("t = t1 - t2 rounds any difference below 2^56 in magnitude as round_to_single does, at 2^-23",
                z3.And(D > -(1 << 56), D < 1 << 56), result == single, [D]))
    out.append(("t = t1 - t2 is +0 for a difference of 0", domain, z3.substitute(result, (D, z3.BitVecVal(0, 64))) == 0,
                variables))
    return out


# The radicand, a^2 b^2 + b^2 c^2 + c^2 a^2 + a^2 + b^2 + c^2, on the IR of
# radicand(): what bit-blasting its 64-bit products against a 128-bit sum
# does not finish, proved in steps:
#
# 1. each square, a 32-bit product of a 16-bit value with itself, is exact
#    (its nsw flag holds) and at most 2^30;
# 2. from those bounds, every 64-bit sum and product after the squares has
#    an exact bound below 2^63 (the operands are never negative), so none
#    wraps and no nuw or nsw flag of theirs can break: each is the sum or
#    product of whole numbers;
# 3. the IR is poison only where one of those flags breaks (with each of
#    their conditions false, its poison is false);
# 4. in whole numbers, the IR's terms over the squares are the radicand's
#    polynomial (clang factors it, b^2 (a^2) + (a^2 + b^2) c^2 + ...).
def radicand_flag_conditions(function):
    """The conditions, as the reader recorded them, under which the flags
    of the radicand's IR that its claims show kept would break: a square's
    nsw (its exactness), and each flag of a 64-bit sum or product (its
    bound). A flag of any other operation is left in the poison."""
    return [condition for kind, flag, X, Y, condition in function.flags
            if (kind == "mul" and flag == "nsw" and X.size() == 32 and X.eq(Y))
            or (kind in ("add", "mul") and X.size() == 64)]


def radicand_claims(module, fn="_ZN7abceval8radicandEsss"):
    f = module.function(fn)
    a, b, c = z3.BitVecs("a b c", 16)
    value, poison, undefined = f.run([a, b, c])
    squares = [(X, r) for kind, X, Y, r in f.binaries if kind == "mul" and X.size() == 32 and X.eq(Y)]
    later = [op for op in f.binaries if op[1].size() == 64]
    whole = [z3.Int(v) for v in ("A", "B", "C")]

    def search(failed=None):
        """A triple whose radicand the IR gets wrong: its corners and a sample."""
        rng = random.Random(20270104)
        edges = (0, 1, -1, 181, 32767, -32768)
        points = [(x, y, z) for x in edges for y in edges for z in edges] + [
            tuple(rng.randrange(-32768, 32768) for _ in range(3)) for _ in range(200)]
        for point in points:
            at = z3.simplify(z3.substitute(value.term, *[(v, z3.BitVecVal(x, 16)) for v, x in zip((a, b, c), point)]))
            if at.as_long() != reference("radicand", list(point)):
                return dict(zip("abc", point))
        return None

    out = []
    if len(squares) != 3:
        def shape():
            raise Failed("radicand takes %d squares of 32 bits where it takes three" % len(squares))
        return [("the radicand takes three squares", None, shape, [], search)]
    for (X, r), name in zip(squares, "abc"):
        exact = z3.SignExt(32, X) * z3.SignExt(32, X) == z3.SignExt(32, r)
        out.append(("the radicand's square of %s is exact and at most 2^30" % name, z3.BoolVal(True),
                    z3.And(exact, z3.ULE(r, 1 << 30)), [a, b, c], search))

    def of(term, bounds):
        """The term in whole numbers over the squares, and its exact upper
        bound; its lower bound is 0 throughout. Any operation but a square,
        a zero extension, a sum or a product is refused."""
        for (X, r), v in zip(squares, whole):
            if term.eq(r):
                return v, 1 << 30
        if z3.is_app_of(term, z3.Z3_OP_ZERO_EXT):
            return of(term.arg(0), bounds)
        if z3.is_app_of(term, z3.Z3_OP_BADD) or z3.is_app_of(term, z3.Z3_OP_BMUL):
            parts = [of(term.arg(i), bounds) for i in range(term.num_args())]
            if z3.is_app_of(term, z3.Z3_OP_BADD):
                ints, high = z3.Sum([p[0] for p in parts]), sum(p[1] for p in parts)
            else:
                ints, high = parts[0][0], parts[0][1]
                for p in parts[1:]:
                    ints, high = ints * p[0], high * p[1]
            bounds.append((str(term)[:60], high))
            return ints, high
        raise Failed("the radicand's IR has an operation of its own: %s" % str(term)[:200])

    def bounded_below_2_63():
        bounds = []
        for kind, X, Y, r in later:
            of(r, bounds)
        over = [(t, high) for t, high in bounds if high >= 1 << 63]
        if not later or over:
            raise Failed("the radicand's IR may wrap: %s" % (over[:1] or "no 64-bit operation"))
        top = of(value.term, [])[1]
        if top >= 1 << 62:
            raise Failed("the radicand may reach %d, past 2^62" % top)

    out.append(("the radicand's 64-bit sums and products stay below 2^63, and it below 2^62, by bounds from the "
                "squares'", None, bounded_below_2_63, [], search))
    # On the poison as the reader built it, where each condition stands as
    # it was recorded.
    rest = z3.substitute(z3.Or(f.raw_poison, undefined),
                         *[(t, z3.BoolVal(False)) for t in radicand_flag_conditions(f)])
    out.append(("the radicand is poison only where a flag of its sums and products breaks", z3.BoolVal(True),
                z3.Not(rest), [a, b, c], search))
    A, B, C = whole
    nonnegative = z3.And([v >= 0 for v in whole] + [v <= 1 << 30 for v in whole])
    name = "the radicand's IR, in whole numbers over the squares, is a^2 b^2 + b^2 c^2 + c^2 a^2 + a^2 + b^2 + c^2"
    try:
        ints = of(value.term, [])[0]
    except Failed as e:
        def shape(why=e.args[0]):
            raise Failed(why)
        return out + [(name, None, shape, whole, search)]
    out.append((name, nonnegative, ints == A * B + B * C + C * A + A + B + C, whole, search))
    return out


# evaluate's chain on its own IR, where clang puts the wrapped sum, t1's
# single, the radicand and its rounding to double in one body and calls
# rounded_root and rounded_difference, whose results the reader leaves
# free: each joint apart,
#
# 1. the magnitude t1 is made from (the argument of its abs) is the wrapped
#    sum (b + c) a + (c + a) b + (b + a) c in 16 bits; with it free, t1 is
#    what proved_round_to_single's IR gives for it exactly (sign, |v|, 2^0,
#    nothing dropped), the single of the 16-bit value;
# 2. rounded_root's argument is round_to_double's IR at radicand's IR;
# 3. t2 is rounded_root's result, and t is rounded_difference's of t1 and
#    t2, in that order.
#
# 4. evaluate's own body is defined: its poison, with the radicand's flags'
#    conditions false and the radicand any value below 2^62 (as the
#    radicand's claims make them) and the wrapped sum any 16-bit value.
#
# With the claims of each part, t1 is the sum's single, t2 sqrt(D) rounded
# once for D the radicand rounded to double, and t their difference rounded
# once.
def evaluate_claims(module, roundings, fn="_ZN7abceval8evaluateEsss"):
    a, b, c = z3.BitVecs("a b c", 16)
    f = module.function(fn)
    value, poison, undefined = f.run([a, b, c])
    calls = {llvm_smt._source_name(callee): (arguments, result) for callee, arguments, result in f.module_calls}
    root_name, difference_name = (llvm_smt._source_name(n) for n in (
        "_ZN7abceval12rounded_rootEm", "_ZN7abceval18rounded_differenceENS_6SingleES0_"))
    taken = [x for kind, x in f.calls if kind == "abs"]

    def search(failed=None):
        """The counterexample's triple; for one of the wrapped sum v alone, a
        triple whose sum is v (the sum is 2 (ab + bc + ca): a = 1, b = v / 2,
        c = 0 where v is even)."""
        if failed and all(k in failed for k in "abc"):
            return {k: signed(failed[k], 16) for k in "abc"}
        if failed and "v" in failed and failed["v"] % 2 == 0:
            return {"a": 1, "b": signed(failed["v"], 16) // 2, "c": 0}
        return None

    if sorted(calls) != sorted([root_name, difference_name]) or len(f.module_calls) != 2 or len(taken) != 1:
        def shape():
            raise Failed("evaluate calls %s and takes %d magnitudes, not rounded_root, rounded_difference and one"
                         % (sorted(calls), len(taken)))
        return [("evaluate is its parts joined", None, shape, [a, b, c], search)]
    (argument,), t2_call = calls[root_name]
    (x1, x2), t_call = calls[difference_name]
    if len(value.fields) == 3:
        # Returned through memory (32-bit ARM): a field each.
        t1, t2, t_field = (field.term for field in value.fields)
    else:
        # Returned in registers: t1 and t2 in one 64-bit word, t in another.
        packed = value.fields[0].term
        t1, t2, t_field = z3.Extract(31, 0, packed), z3.Extract(63, 32, packed), value.fields[1].term
    # A single passed or returned in 64 bits (aarch64) is its low 32.
    low = lambda t: z3.Extract(31, 0, t) if t.size() > 32 else t
    sum16 = (b + c) * a + (c + a) * b + (b + a) * c
    V = z3.BitVec("v", 16)
    t1_of_v = z3.substitute(t1, (taken[0], V))
    negative = z3.If(V < 0, z3.BitVecVal(1, 1), z3.BitVecVal(0, 1))
    single, _, _ = roundings.function("proved_round_to_single").run(
        [negative, z3.ZeroExt(48, z3.If(V < 0, -V, V)), z3.BitVecVal(0, 32), z3.BitVecVal(0, 1)])
    radicand_function = module.function("_ZN7abceval8radicandEsss")  # the same name on every target
    radicand, _, _ = radicand_function.run([a, b, c])
    rounded, _, _ = module.function("_ZN7abceval15round_to_doubleEm").run([radicand.term])
    every = z3.BoolVal(True)
    # Defined: evaluate's poison with the radicand's flag conditions false
    # and the radicand a value R below 2^62, as its claims make them.
    conditions = radicand_flag_conditions(radicand_function)
    R = z3.BitVec("R", 64)
    rest = z3.substitute(z3.Or(f.raw_poison, undefined), *[(t, z3.BoolVal(False)) for t in conditions])
    rest = z3.substitute(rest, (radicand.term, R), (taken[0], V))
    return [
        ("evaluate is defined where the radicand's flags hold and it is below 2^62 (the wrapped sum any v)",
         z3.ULT(R, 1 << 62), z3.Not(rest), [a, b, c, R, V], search),
        ("evaluate: t1 is made from the wrapped sum", every, taken[0] == sum16, [a, b, c], search),
        ("evaluate: from the wrapped sum v, t1 is the single of v, exactly", every, t1_of_v == single.term, [V],
         search),
        ("evaluate: the root is taken of the radicand rounded to double", every, argument == rounded.term,
         [a, b, c], search),
        ("evaluate: t2 is rounded_root's result", every, t2 == t2_call.term, [a, b, c], search),
        ("evaluate: t is rounded_difference's of t1 and t2", every,
         z3.And(low(x1) == t1, low(x2) == t2_call.term, low(t_field) == t_call.term), [a, b, c],
         search),
    ]


def claims(clang, source_dir, work, only=None):
    """Every claim, group by group; with `only`, the one group of that name
    (what a planted fault must fail), whose IR alone is then made."""
    made = {}

    def ir(unit, *extra):
        if (unit, extra) not in made:
            made[(unit, extra)] = ir_of(clang, source_dir, work, unit, extra)
        return made[(unit, extra)]

    roundings, evaluate = "tests/proof/roundings.cpp", "src/core/evaluate.cpp"

    # Where size comes first (the .com and the page), round_shift stays one
    # copy, a function of its own: proved as that copy too.
    def one_copy():
        size_first = ir(evaluate, "-DABCEVAL_SIZE_FIRST")
        shared = [n for n in size_first.names() if "round_shift" in n]
        return [(name + " (one copy)", d, g, v) for name, d, g, v in round_shift_claims(size_first, shared[0])
                ] if shared else []

    # The DOS build's own flags (cmake/msdos.cmake): 16-bit code, size
    # first, the root by bits. Its round_shift is one copy that the others
    # call, and a call is what the reader refuses, so of it the parts that
    # call nothing are proved here: round_shift and the scaling by pairs.
    dos = ("-m16", "-march=i386", "-mregparm=3", "-freg-struct-return", "-fno-exceptions", "-fno-rtti",
           "-fno-asynchronous-unwind-tables", "-fno-pic", "-fno-stack-protector", "-Os", "-DABCEVAL_SIZE_FIRST",
           "-DABCEVAL_ROOT_BY_BITS")

    def dos_round_shift():
        module = ir(roundings, *dos)
        shared = [n for n in module.names() if "round_shift" in n and not n.startswith("proved")]
        if len(shared) != 1:
            raise llvm_smt.Unsupported("the DOS build's round_shift is not one copy: %s" % shared)
        return [(name + " (the DOS build)", d, g, v) for name, d, g, v in round_shift_claims(module, shared[0])]

    # The DOS build's groups at its own flags; where the IR is made for
    # another target (--target), they are left to the run at the host's.
    dos_groups = [] if TARGET else [
        ("round_shift (the DOS build)", dos_round_shift),
        ("scaled (the DOS build)", lambda: scaled_claims(ir(roundings, *dos), "the DOS build")),
    ]
    groups = [("round_shift", lambda: round_shift_claims(ir(roundings)))] + dos_groups + [
        ("round_to_single", lambda: round_to_single_claims(ir(roundings))),
        ("round_to_double", lambda: round_to_double_claims(ir(evaluate))),
        ("round_shift (one copy)", one_copy),
        ("decimal_digits", lambda: digit_count_claims(ir("src/core/fixed.cpp"))),
        ("the Newton step", lambda: newton_step_lemmas() + newton_quotient_bound()),
        ("root_by_newton", lambda: newton_claims(ir(evaluate))),
        ("the scaling's property", scaling_property_claims),
        ("scaled", lambda: scaled_claims(ir(roundings), "at once")),
        ("scaled_by_pairs", lambda: scaled_claims(ir(roundings, "-DABCEVAL_ROOT_BY_BITS"), "by pairs")),
        ("the glue", glue_lemma),
        ("rounded_root", lambda: joint_claims(ir(evaluate), ir(roundings), "default")),
        ("rounded_root (by pairs)", lambda: joint_claims(ir(evaluate, "-DABCEVAL_ROOT_BY_BITS"),
                                                         ir(roundings, "-DABCEVAL_ROOT_BY_BITS"), "by pairs")),
        ("t = t1 - t2", lambda: difference_claims(ir(evaluate), ir(roundings))),
        ("radicand", lambda: radicand_claims(ir(evaluate))),
        ("evaluate", lambda: evaluate_claims(ir(evaluate), ir(roundings))),
        ("the root by bits", root_by_bits_lemma),
        ("root_by_bits", lambda: root_by_bits_claims(ir(evaluate), "default")),
        ("root_by_bits (by pairs)", lambda: root_by_bits_claims(ir(evaluate, "-DABCEVAL_ROOT_BY_BITS"), "by pairs")),
    ]
    if TARGET:
        # At another target's flags, the claims on IR alone (the lemmas in
        # whole numbers are the same everywhere), and where that target
        # ships the root by bits (32-bit ARM), the groups of that build.
        lemmas = ("the Newton step", "the scaling's property", "the glue", "the root by bits")
        # There the digit count's definedness alone took 30 to 80 s of the
        # solver, against a limit of 120: it is left to that build's own
        # tests of the digit writer, run under qemu-arm.
        at_once = ("root_by_newton", "rounded_root", "root_by_bits", "scaled", "decimal_digits")
        by_bits = TARGET.startswith("arm-")
        groups = [(n, make) for n, make in groups if n not in lemmas and not (by_bits and n in at_once)]
        if by_bits:
            shipped = ("-DABCEVAL_ROOT_BY_BITS",)
            groups = [(n, make) for n, make in groups if n not in ("radicand", "evaluate", "t = t1 - t2")] + [
                ("t = t1 - t2", lambda: difference_claims(ir(evaluate, *shipped), ir(roundings, *shipped))),
                ("radicand", lambda: radicand_claims(ir(evaluate, *shipped))),
                ("evaluate", lambda: evaluate_claims(ir(evaluate, *shipped), ir(roundings, *shipped)))]
    out = []
    for name, make in groups:
        if only is None or name == only:
            out += make()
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
    if function.startswith("decimal_digits"):
        return len(str(args[0]))
    if function == "scaled":
        # n, whether d * 4^k > n, and k, as n * 256 + dropped * 128 + k + 64
        d, = args
        k = 0
        while d * 4 ** k >= 1 << 50:
            k -= 1
        while d * Fraction(4) ** k < 1 << 48:
            k += 1
        x = d * Fraction(4) ** k
        n = x.numerator // x.denominator
        return n * 256 + (x != n) * 128 + k + 64
    if function in ("root_by_newton", "root_by_bits"):
        # floor(sqrt(n)) and, below it, whether a remainder is left
        s = isqrt(args[0])
        return s << 1 | (s * s != args[0])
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
    if function == "rounded_root":
        # sqrt(d) rounded once to single, ties to even: m = floor(sqrt(d) /
        # 2^e) of 24 bits, and sqrt(d) against the midpoint above m 2^e by
        # exact squares.
        d, = args
        if d == 0:
            return 0
        e = (d.bit_length() - 1) // 2 - 23
        m = isqrt(d >> 2 * e) if e > 0 else isqrt(d << -2 * e)
        mid = Fraction(2 * m + 1, 2) * Fraction(2) ** e
        q = m if d < mid * mid else m + 1 if d > mid * mid else m + (m & 1)
        if q == 1 << 24:
            q, e = q >> 1, e + 1
        return (e + 23 + 127) << 23 | (q - (1 << 23))
    if function == "radicand":
        a, b, c = args
        return a * a * b * b + b * b * c * c + c * c * a * a + a * a + b * b + c * c
    if function == "evaluate":
        # t1 | t2 << 32 | t << 64: the wrapped sum's single, the root's, and
        # their difference rounded once (both multiples of 2^-23).
        a, b, c = args
        v = ((b + c) * a + (c + a) * b + (b + a) * c + 32768) % 65536 - 32768
        t1 = reference("round_to_single", [int(v < 0), abs(v), 0, 0])
        t2 = reference("rounded_root", [reference("round_to_double", [reference("radicand", args)])])
        field, fraction = t2 >> 23, t2 & 0x7FFFFF
        scaled_t2 = 0 if t2 == 0 else (fraction | 1 << 23) << (field - 127)
        difference = v * 2 ** 23 - scaled_t2
        t = reference("round_to_single", [int(difference < 0), abs(difference), -23, 0])
        return t1 | t2 << 32 | t << 64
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
            calls += [(writer, [n]) for writer in DIGIT_WRITERS]
    calls += [(writer, [rng.getrandbits(32)]) for _ in range(2000) for writer in DIGIT_WRITERS]
    # The roots where the floor or the remainder changes: m^2 - 1, m^2 and
    # m^2 + 1, at the ends of the domain, of each table interval and at a
    # sample of m; and n at each interval's ends.
    roots = {isqrt(N_LOW), isqrt(N_END - 1)} | {isqrt(k << 43) + j for k in range(32, 129) for j in (-1, 0, 1)}
    roots |= {rng.randrange(isqrt(N_LOW), isqrt(N_END - 1)) for _ in range(500)}
    ns = {m * m + j for m in roots for j in (-1, 0, 1)} | {(k << 43) + j for k in range(32, 129) for j in (-1, 0)}
    for n in sorted(x for x in ns if N_LOW <= x < N_END):
        calls += [("root_by_newton", [n]), ("root_by_bits", [n])]
    # The scaling at each width's ends, with and without the bits it drops.
    for w in range(1, 63):
        for d in {1 << (w - 1), (1 << w) - 1, (1 << (w - 1)) | 1, (1 << (w - 1)) | 2, (1 << (w - 1)) | 4,
                  (1 << (w - 1)) + rng.getrandbits(w - 1)}:
            calls.append(("scaled", [d]))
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


# What the driver calls a group of claims, where that is another name.
# A fault in the shared digit count shows in the pair writer, which takes
# the count for every value; the word writer counts only below 10^8.
RUN_AS = {"scaled_by_pairs": "scaled", "decimal_digits": "decimal_digits_by_pairs",
          "rounded_root (by pairs)": "rounded_root"}

# The program's digit writer and both of its forms (the driver is built at
# the clang build's flags, where the word writer is the program's).
DIGIT_WRITERS = ("decimal_digits", "decimal_digits_by_pairs", "decimal_digits_by_words")

# Faults the claims rule out: each planted alone in a copy of the sources.
# (file, text, its faulty form, the function whose claims must fail, how the
# counterexample's variables become the driver's arguments)
FAULTS = [
    ("src/core/round_shift.hpp", "return q + (past | (on & odd_or_sticky));", "return q + (past | on);",
     "round_shift", lambda m: [m["v"], signed(m["drop"], 32), m["sticky"]]),
    ("src/core/round_shift.hpp", "| static_cast<std::uint64_t>(sticky == Sticky::set);", ";",
     "round_shift", lambda m: [m["v"], signed(m["drop"], 32), m["sticky"]]),
    ("src/core/round_shift.hpp", "const std::uint64_t past = (half - rest) >> 63;",
     "const std::uint64_t past = (half - rest - 1) >> 63;",
     "round_shift", lambda m: [m["v"], signed(m["drop"], 32), m["sticky"]]),
    ("src/core/fixed.hpp", "std::bit_width(v) * 1233 >> 12", "std::bit_width(v) * 1200 >> 12",
     "decimal_digits", lambda m: [m["n"]]),
    ("src/core/fixed.hpp", "(v >= powers[t] ? 1 : 0)", "(v > powers[t] ? 1 : 0)",
     "decimal_digits", lambda m: [m["n"]]),
    ("src/core/single.hpp", "if (q == std::uint64_t{1} << 24) {", "if (q == std::uint64_t{1} << 25) {",
     "round_to_single", lambda m: [m["negative"], m["magnitude"], signed(m["exponent"], 32), m["sticky"]]),
    ("src/core/evaluate.cpp", "if (width <= 53) return s;", "if (width <= 54) return s;",
     "round_to_double", lambda m: [m["s"]]),
    ("src/core/scaled_root.hpp", "dropped = (d & ((std::uint64_t{1} << (-2 * k)) - 1)) != 0;",
     "dropped = (d & ((std::uint64_t{1} << (-2 * k - 1)) - 1)) != 0;", "scaled", lambda m: [m["d"]]),
    ("src/core/scaled_root.hpp", "dropped = dropped || (n & 3) != 0;", "dropped = dropped || (n & 1) != 0;",
     "scaled_by_pairs", lambda m: [m["d"]], ("-DABCEVAL_ROOT_BY_BITS",)),
    ("src/core/evaluate.cpp", "const std::uint64_t y2 = (y1 + n / y1) >> 1;", "const std::uint64_t y2 = y1;",
     "root_by_newton", lambda m: [m["n"]]),
    ("src/core/evaluate.cpp", "const std::uint64_t s = y2 - static_cast<std::uint64_t>(y2 * y2 > n);",
     "const std::uint64_t s = y2;", "root_by_newton", lambda m: [m["n"]]),
    ("src/core/evaluate.cpp", "ceiling_root((i + 33) << 43));", "ceiling_root((i + 33) << 43) + 200'000);",
     "root_by_newton", lambda m: [m["n"]]),
    ("src/core/evaluate.cpp", "const std::uint32_t trial = root << 2 | 1;", "const std::uint32_t trial = root << 2 | 3;",
     "root_by_bits", lambda m: [m["n"]]),
    ("src/core/evaluate.cpp", "rest = rest << 2 | word >> 30;", "rest = rest << 2 | word >> 31;",
     "root_by_bits", lambda m: [m["n"]]),
    ("src/core/evaluate.cpp", "for (int pairs = w == 0 ? 16 : 9;", "for (int pairs = w == 0 ? 16 : 8;",
     "root_by_bits", lambda m: [m["n"]]),
    # The joints of rounded_root, each of which its parts' claims alone let pass.
    ("src/core/scaled_root.hpp", "const bool inexact = x.dropped || s.sticky == Sticky::set;",
     "const bool inexact = s.sticky == Sticky::set;", "rounded_root", lambda m: [m["d"]]),
    ("src/core/evaluate.cpp", "if (d == 0) return {0};", "if (d <= 1) return {0};", "rounded_root",
     lambda m: [m["d"]]),
    ("src/core/scaled_root.hpp", "return round_to_single(Sign::positive, r.floor, -r.k, r.sticky);",
     "return round_to_single(Sign::positive, r.floor, r.k, r.sticky);", "rounded_root", lambda m: [m["d"]]),
    ("src/core/scaled_root.hpp", "const bool inexact = x.dropped || s.sticky == Sticky::set;",
     "const bool inexact = x.dropped;", "rounded_root (by pairs)", lambda m: [m["d"]], ("-DABCEVAL_ROOT_BY_BITS",)),
    # evaluate's chain and the radicand, each of which the parts' claims let pass.
    # The radicand's rounding to double skipped: the root of D itself, not of
    # D rounded, is rounded to single. No triple is known where that shows
    # (the root of D would have to lie within some 2^-55 of its own size of
    # a midpoint of two singles, and D and D rounded on its two sides), so
    # its refutation is all that is asked of it: no argument to run.
    ("src/core/evaluate.cpp", "const Single t2 = rounded_root(round_to_double(radicand(a, b, c)));",
     "const Single t2 = rounded_root(radicand(a, b, c));", "evaluate", None),
    ("src/core/evaluate.cpp", "return {t1, t2, rounded_difference(t1, t2)};",
     "return {t1, t2, rounded_difference(t2, t1)};", "evaluate", lambda m: [m["a"], m["b"], m["c"]]),
    ("src/core/evaluate.cpp", "return low16((ub + uc) * ua + (uc + ua) * ub + (ub + ua) * uc);",
     "return low16((ub + uc) * ua + (uc + ua) * ub + (ub + uc) * uc);", "evaluate",
     lambda m: [m["a"], m["b"], m["c"]]),
    ("src/core/evaluate.cpp", "return a2 * b2 + c2 + b2 * c2 + a2 + c2 * a2 + b2;",
     "return a2 * b2 + c2 + b2 * c2 + a2 + c2 * b2 + b2;", "radicand", lambda m: [m["a"], m["b"], m["c"]]),
    ("src/core/evaluate.cpp", "return a2 * b2 + c2 + b2 * c2 + a2 + c2 * a2 + b2;",
     "return a2 * b2 * c2 + c2 + b2 * c2 + a2 + c2 * a2 + b2;", "radicand", lambda m: [m["a"], m["b"], m["c"]]),
    ("src/core/evaluate.cpp", "const auto c2 = static_cast<std::uint64_t>(c * c);",
     "const auto c2 = static_cast<std::uint64_t>(c * c) << 3;", "radicand", lambda m: [m["a"], m["b"], m["c"]]),
]


def build_driver(clang, tree, flags, objects):
    """The driver, compiled from a tree's sources at a clang build's flags.
    A unit whose text and the project's headers it includes are those of
    one already compiled is not compiled again: a fault changes one or two
    of the four."""
    import hashlib
    import re
    os.makedirs(objects, exist_ok=True)
    compile_flags = ["-std=c++20", "-O3", "-DNDEBUG", *flags, "-I", os.path.join(tree, "src")]

    def sources(path, seen):
        if path not in seen and os.path.exists(path):
            seen.add(path)
            with open(path, "rb") as f:
                text = f.read()
            yield text
            for header in re.findall(rb'^#include "([^"]+)"', text, re.M):
                yield from sources(os.path.join(tree, "src", header.decode()), seen)

    made = []
    for unit in ("tests/proof/driver.cpp", "tests/proof/roundings.cpp", "src/core/evaluate.cpp", "src/core/fixed.cpp"):
        key = hashlib.sha256(repr((unit, flags)).encode() + b"".join(sources(os.path.join(tree, unit), set())))
        made.append(os.path.join(objects, key.hexdigest() + ".o"))
        if not os.path.exists(made[-1]):
            subprocess.run([clang, *compile_flags, "-c", "-o", made[-1] + ".part", os.path.join(tree, unit)], check=True)
            os.replace(made[-1] + ".part", made[-1])
    driver = os.path.join(tree, "driver")
    subprocess.run([clang, "-o", driver, *made], check=True)
    return driver


def plant(clang, source_dir, work):
    """Each fault must be refuted, and its counterexample confirmed by the
    compiled faulty code; returns how many were not."""
    missed = 0
    for k, (path, text, faulty, function, arguments, *build) in enumerate(FAULTS):
        flags = build[0] if build else ()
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
        wanted = claims(clang, copy, copy, only=function)
        refuted = None
        # The last first: a group's claims run from the narrowest width to
        # the widest, and most faults show at the widest (a carry, a mask);
        # all that matters here is that one claim fails.
        for claim in reversed(wanted):
            name, domain, goal, variables = claim[:4]
            try:
                check(name, domain, goal, variables)
            except Failed as e:
                print("fault %d: %s" % (k, e.args[0]))
                # A step of a proof in steps fails on values of its own: the
                # counterexample to the whole is then searched for.
                given = e.args[1] if len(e.args) > 1 else None
                model = claim[4](given) if len(claim) > 4 else given
                if model is not None:
                    refuted = (name, model)
                    break
        if refuted is None:
            print("NOT REFUTED: %s: %r as %r" % (path, text, faulty))
            missed += 1
            continue
        if arguments is None:
            print("refuted: %s as %r: %s (no input is known to show it)" % (path, faulty, refuted[0]))
            continue
        driver = build_driver(clang, copy, flags, os.path.join(work, "objects"))
        args = arguments(refuted[1])
        function = RUN_AS.get(function, function)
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
    global TARGET
    clang, source_dir, work = sys.argv[1:4]
    os.makedirs(work, exist_ok=True)
    if "--target" in sys.argv[4:]:
        TARGET = sys.argv[sys.argv.index("--target") + 1]
        FLAGS.extend(["--target=" + TARGET, "-fno-exceptions"])
        if TARGET.startswith("arm-"):
            # 32-bit ARM keeps the floating-point unit out by -mfpu=none
            # (cmake/armhf.cmake), where the others take -mgeneral-regs-only.
            FLAGS.remove("-mgeneral-regs-only")
            FLAGS.append("-mfpu=none")
    if "--plant" in sys.argv[4:]:
        return 1 if plant(clang, source_dir, work) else 0
    if "--differential" in sys.argv[4:]:
        return 1 if differential(sys.argv[sys.argv.index("--differential") + 1]) else 0
    failed = 0
    total = time.monotonic()
    for claim in claims(clang, source_dir, work):
        name, domain, goal, variables = claim[:4]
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
