"""The reader of clang's IR against functions written here in IR, each with
what it must mean: a fault in the reader could make every proof on it hold
for nothing, so its rules are tested apart from the proofs.

Usage: llvm_smt_test.py (with z3 importable)"""

import os
import sys
import unittest

import z3

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import llvm_smt  # noqa: E402


def meaning(body, params="i32 noundef %0, i32 noundef %1", returns="i32", name="f"):
    module = llvm_smt.Module("define dso_local %s @%s(%s) {\n%s\n}\n" % (returns, name, params, body))
    return module.function(name)


def holds(claim):
    s = z3.Solver()
    s.add(z3.Not(claim))
    return s.check() == z3.unsat


def can(claim):
    s = z3.Solver()
    s.add(claim)
    return s.check() == z3.sat


X, Y = z3.BitVec("x", 32), z3.BitVec("y", 32)


class Arithmetic(unittest.TestCase):
    def test_flags_make_poison_only_where_broken(self):
        for flags, broken in (("nsw", z3.SignExt(1, X) + z3.SignExt(1, Y) != z3.SignExt(1, X + Y)),
                              ("nuw", z3.ULT(X + Y, X)), ("", z3.BoolVal(False))):
            f = meaning("  %%3 = add %si32 %%0, %%1\n  ret i32 %%3" % (flags + " " if flags else ""))
            value, poison, undefined = f.run([X, Y])
            self.assertTrue(holds(value.term == X + Y))
            self.assertTrue(holds(poison == broken), flags)
            self.assertTrue(holds(z3.Not(undefined)))
            # Each flag's condition recorded, for a proof that shows it kept.
            self.assertEqual([(kind, flag) for kind, flag, *_ in f.flags], [("add", flags)] if flags else [])
            if flags:
                self.assertTrue(holds(f.flags[0][4] == broken))

    def test_a_shift_by_the_width_or_more_is_poison(self):
        f = meaning("  %3 = lshr i32 %0, %1\n  ret i32 %3")
        value, poison, _ = f.run([X, Y])
        self.assertTrue(holds(poison == z3.UGE(Y, 32)))
        self.assertTrue(holds(z3.Implies(z3.ULT(Y, 32), value.term == z3.LShR(X, Y))))

    def test_shl_nuw_is_poison_where_bits_are_lost(self):
        f = meaning("  %3 = shl nuw i32 %0, 4\n  ret i32 %3")
        _, poison, _ = f.run([X, Y])
        self.assertTrue(holds(poison == (z3.LShR(X, 28) != 0)))

    def test_division_by_zero_is_undefined(self):
        f = meaning("  %3 = udiv i32 %0, %1\n  ret i32 %3")
        value, _, undefined = f.run([X, Y])
        self.assertTrue(holds(undefined == (Y == 0)))
        self.assertTrue(holds(z3.Implies(Y != 0, value.term == z3.UDiv(X, Y))))

    def test_ctlz_of_zero_is_poison_only_where_the_call_says(self):
        for flag, zero_poison in (("true", True), ("false", False)):
            f = meaning("  %%3 = call i32 @llvm.ctlz.i32(i32 %%0, i1 %s)\n  ret i32 %%3" % flag)
            value, poison, _ = f.run([X, Y])
            self.assertTrue(holds(poison == (z3.BoolVal(zero_poison) and X == 0)) if zero_poison
                            else holds(z3.Not(poison)))
            self.assertTrue(holds(z3.Implies(X == 1, value.term == 31)))
            self.assertTrue(holds(z3.Implies(X == 0x80000000, value.term == 0)))
            if not zero_poison:
                self.assertTrue(holds(z3.Implies(X == 0, value.term == 32)))


    def test_funnel_shifts_take_the_high_or_low_word_of_the_two(self):
        # The two words as one number of 64 bits, shifted, in Python's own
        # integers; for a constant count and for one given at run time.
        pairs = [(0x1234_5678, 0x9ABC_DEF0), (0xFFFF_FFFF, 0), (0, 0xFFFF_FFFF), (0x8000_0001, 0x7FFF_FFFE)]
        for kind in ("fshl", "fshr"):
            for count in (0, 1, 2, 30, 31, 32, 34, 63):
                def want(a, b):
                    both, s = a << 32 | b, count % 32
                    return (both << s >> 32) & 0xFFFF_FFFF if kind == "fshl" else (both >> s) & 0xFFFF_FFFF
                for given in ("%d" % count, "%2"):
                    f = meaning("  %%4 = tail call i32 @llvm.%s.i32(i32 %%0, i32 %%1, i32 %s)\n  ret i32 %%4"
                                % (kind, given), params="i32 noundef %0, i32 noundef %1, i32 noundef %2")
                    for a, b in pairs:
                        # A count at run time is a term until the end.
                        c = z3.BitVec("c", 32)
                        value, poison, _ = f.run([z3.BitVecVal(a, 32), z3.BitVecVal(b, 32), c])
                        got = z3.simplify(z3.substitute(value.term, (c, z3.BitVecVal(count, 32))))
                        self.assertEqual(got.as_long(), want(a, b), (kind, count, given, a, b))
                        self.assertTrue(z3.is_false(z3.simplify(poison)))

    def test_cttz_counts_from_the_low_end(self):
        f = meaning("  %3 = call i32 @llvm.cttz.i32(i32 %0, i1 false)\n  ret i32 %3")
        value, poison, _ = f.run([X, Y])
        self.assertTrue(holds(z3.Not(poison)))
        for x, count in ((1, 0), (0x80000000, 31), (0x30, 4), (0, 32)):
            self.assertTrue(holds(z3.Implies(X == x, value.term == count)), hex(x))


class Control(unittest.TestCase):
    def test_branches_and_phis_choose_by_the_condition(self):
        f = meaning("  %3 = icmp ult i32 %0, %1\n  br i1 %3, label %4, label %6\n"
                    "4:\n  %5 = sub i32 %1, %0\n  br label %8\n"
                    "6:\n  %7 = sub i32 %0, %1\n  br label %8\n"
                    "8:\n  %9 = phi i32 [ %5, %4 ], [ %7, %6 ]\n  ret i32 %9")
        value, poison, undefined = f.run([X, Y])
        self.assertTrue(holds(value.term == z3.If(z3.ULT(X, Y), Y - X, X - Y)))
        self.assertTrue(holds(z3.And(z3.Not(poison), z3.Not(undefined))))

    def test_poison_returned_on_one_path_only_is_poison_there(self):
        f = meaning("  %3 = icmp eq i32 %1, 0\n  br i1 %3, label %4, label %6\n"
                    "4:\n  %5 = add nsw i32 %0, 1\n  ret i32 %5\n"
                    "6:\n  ret i32 %0")
        _, poison, _ = f.run([X, Y])
        self.assertTrue(holds(poison == z3.And(Y == 0, X == 0x7FFFFFFF)))

    def test_a_branch_on_poison_is_undefined(self):
        f = meaning("  %3 = shl i32 1, %1\n  %4 = icmp eq i32 %3, %0\n  br i1 %4, label %5, label %6\n"
                    "5:\n  ret i32 0\n6:\n  ret i32 1")
        _, _, undefined = f.run([X, Y])
        self.assertTrue(holds(undefined == z3.UGE(Y, 32)))

    # Counts up from 0 until it reaches x (at least once): x passes.
    COUNT = ("  br label %3\n3:\n  %4 = phi i32 [ 0, %2 ], [ %5, %3 ]\n  %5 = add i32 %4, 1\n"
             "  %6 = icmp eq i32 %5, %0\n  br i1 %6, label %7, label %3\n7:\n  ret i32 %5")

    def test_a_loop_is_refused_without_a_bound(self):
        with self.assertRaises(llvm_smt.Unsupported):
            meaning(self.COUNT).run([X, Y])

    def test_a_loop_is_followed_pass_by_pass_and_past_its_bound_undefined(self):
        value, _, undefined = meaning(self.COUNT).run([X, Y], trips=5)
        # Each pass's values leave with it; more passes than the bound, or
        # none that ends, is undefined.
        self.assertTrue(holds(z3.Implies(z3.And(z3.UGE(X, 1), z3.ULE(X, 5)), value.term == X)))
        self.assertTrue(holds(undefined == z3.Or(X == 0, z3.UGT(X, 5))))

    def test_a_loop_of_more_than_one_block_is_refused(self):
        f = meaning("  br label %3\n3:\n  %4 = phi i32 [ 0, %2 ], [ %5, %6 ]\n  %5 = add i32 %4, 1\n  br label %6\n"
                    "6:\n  %7 = icmp eq i32 %5, %0\n  br i1 %7, label %8, label %3\n8:\n  ret i32 %5")
        with self.assertRaises(llvm_smt.Unsupported):
            f.run([X, Y], trips=5)

    def test_an_unknown_instruction_is_refused(self):
        f = meaning("  %3 = fadd float 1.0, 2.0\n  ret i32 %0")
        with self.assertRaises(llvm_smt.Unsupported):
            f.run([X, Y])


class Steps(unittest.TestCase):
    # What a proof in steps names the values between them by.
    def test_divisions_comparisons_and_calls_are_kept_in_order(self):
        f = meaning("  %3 = udiv i32 %0, %1\n  %4 = icmp ult i32 %3, %1\n  %5 = udiv i32 %1, %3\n"
                    "  %6 = call i32 @llvm.abs.i32(i32 %5, i1 false)\n  ret i32 %6")
        f.run([X, Y])
        self.assertEqual([(str(a), str(b)) for a, b, _ in f.divisions], [("x", "y"), ("y", "UDiv(x, y)")])
        self.assertEqual([(c, str(a), str(b)) for c, a, b in f.comparisons], [("ult", "UDiv(x, y)", "y")])
        self.assertEqual([(k, str(a)) for k, a in f.calls], [("abs", "UDiv(y, UDiv(x, y))")])


class Memory(unittest.TestCase):
    def test_a_constant_table_is_read_and_its_end_kept(self):
        # An array of its own, and an array that is a struct's one field.
        forms = {
            "array": ("@t = private unnamed_addr constant [3 x i32] [i32 7, i32 11, i32 13], align 4\n",
                      "getelementptr inbounds [3 x i32], [3 x i32]* @t, i64 0, i64 %2"),
            "struct": ('%"struct.T" = type { [3 x i32] }\n'
                       '@t = internal unnamed_addr constant %"struct.T" { [3 x i32] [i32 7, i32 11, i32 13] }, align 4\n',
                       'getelementptr inbounds %"struct.T", %"struct.T"* @t, i64 0, i32 0, i64 %2'),
        }
        for form, (table, address) in forms.items():
            with self.subTest(form):
                module = llvm_smt.Module(table + "define dso_local i32 @f(i32 noundef %0) {\n  %2 = zext i32 %0 to i64\n"
                                         "  %3 = " + address + "\n  %4 = load i32, i32* %3, align 4\n  ret i32 %4\n}\n")
                value, _, undefined = module.function("f").run([X])
                self.assertTrue(holds(z3.Implies(X == 1, value.term == 11)))
                self.assertTrue(holds(z3.Implies(X == 2, value.term == 13)))
                self.assertTrue(holds(undefined == z3.UGE(X, 3)))

    def test_other_memory_is_any_value(self):
        f = meaning("  %3 = load i32, i32* %1, align 4\n  ret i32 %3", params="i32 noundef %0, i32* %1")
        value, _, _ = f.run([X, None])
        self.assertTrue(can(value.term == 5) and can(value.term == 6))

    # Two passes, each adding what it loads from the caller's memory (or a
    # frozen poison) to a sum: the passes' values are each their own, so
    # the sum may be odd.
    TWICE = ("  br label %3\n3:\n  %4 = phi i32 [ 0, %2 ], [ %7, %3 ]\n  %5 = phi i32 [ 0, %2 ], [ %8, %3 ]\n"
             "  %6 = VALUE\n  %7 = add i32 %4, %6\n  %8 = add i32 %5, 1\n"
             "  %9 = icmp eq i32 %8, 2\n  br i1 %9, label %10, label %3\n10:\n  ret i32 %7")

    def test_each_pass_of_a_loop_loads_and_freezes_a_value_of_its_own(self):
        for value_text in ("load i32, i32* %1, align 4", "freeze i32 poison"):
            with self.subTest(value_text):
                f = meaning(self.TWICE.replace("VALUE", value_text), params="i32 noundef %0, i32* %1")
                value, _, _ = f.run([X, None], trips=3)
                self.assertTrue(can(value.term & 1 == 1), "the passes' values are one")

    def test_a_call_of_the_modules_own_function_is_any_value_and_kept(self):
        module = llvm_smt.Module(
            "define dso_local { i64, i8 } @g(i64 noundef %0) {\n  %2 = insertvalue { i64, i8 } undef, i64 %0, 0\n"
            "  %3 = insertvalue { i64, i8 } %2, i8 0, 1\n  ret { i64, i8 } %3\n}\n"
            "define dso_local i64 @f(i64 noundef %0) {\n  %2 = add i64 %0, 1\n"
            "  %3 = tail call { i64, i8 } @g(i64 noundef %2) #5\n  %4 = extractvalue { i64, i8 } %3, 0\n"
            "  ret i64 %4\n}\n")
        f = module.function("f")
        x = z3.BitVec("x", 64)
        value, _, _ = f.run([x])
        # Not g's meaning, but any value: a proof may rest only on what is
        # proved of g; the call and its argument are kept for it.
        self.assertTrue(can(value.term != x + 1))
        (callee, arguments, result), = f.module_calls
        self.assertEqual(callee, "g")
        self.assertTrue(holds(arguments[0] == x + 1))
        self.assertTrue(holds(value.term == result.fields[0].term))

    def test_a_call_of_another_function_is_refused(self):
        f = meaning("  %3 = call i32 @elsewhere(i32 %0)\n  ret i32 %3")
        with self.assertRaises(llvm_smt.Unsupported):
            f.run([X, Y])

    def test_a_loop_that_stores_and_loads_is_refused(self):
        f = meaning(self.TWICE.replace("VALUE", "load i32, i32* %1, align 4").replace(
            "  %7 = add", "  store i32 %8, i32* %1, align 4\n  %7 = add"), params="i32 noundef %0, i32* %1")
        with self.assertRaises(llvm_smt.Unsupported):
            f.run([X, None], trips=3)



# What 32-bit ARM and aarch64 make of the same functions: a struct returned
# through memory the caller gives (sret) or as an array of words, a struct
# of one field passed as an array of one, a narrow value in a wide argument,
# and a function that is one call of another.
TARGETS = """%"struct.Root" = type { i64, i8 }
define dso_local void @_ZN7abceval4rootEy(%"struct.Root"* noalias nocapture writeonly sret(%"struct.Root") align 8 %0, i64 noundef %1) {
  %3 = getelementptr inbounds %"struct.Root", %"struct.Root"* %0, i32 0, i32 1
  %4 = trunc i64 %1 to i8
  store i8 %4, i8* %3, align 8
  %5 = getelementptr inbounds %"struct.Root", %"struct.Root"* %0, i32 0, i32 0
  %6 = lshr i64 %1, 1
  store i64 %6, i64* %5, align 8, !tbaa !11
  ret void
}
define dso_local i64 @_ZN7abceval6callerEy(i64 noundef %0) {
  %2 = alloca %"struct.Root", align 8
  call void @_ZN7abceval4rootEy(%"struct.Root"* nonnull sret(%"struct.Root") align 8 %2, i64 noundef %0) #9, !noalias !23
  %3 = getelementptr inbounds %"struct.Root", %"struct.Root"* %2, i32 0, i32 0
  %4 = load i64, i64* %3, align 8
  ret i64 %4
}
define dso_local [2 x i64] @_ZN7abceval5pairsEm(i64 noundef %0) {
  %2 = insertvalue [2 x i64] poison, i64 %0, 0
  %3 = add i64 %0, 1
  %4 = insertvalue [2 x i64] %2, i64 %3, 1
  ret [2 x i64] %4
}
define dso_local i32 @_ZN7abceval3oneENS_6SingleE([1 x i32] %0) {
  %2 = extractvalue [1 x i32] %0, 0
  %3 = xor i32 %2, 1
  ret i32 %3
}
define dso_local i32 @_ZN7abceval4wideENS_6SingleE(i64 %0) {
  %2 = trunc i64 %0 to i32
  ret i32 %2
}
define dso_local i32 @_ZN7abceval7forwardEj(i32 noundef %0) {
  %2 = insertvalue [1 x i32] poison, i32 %0, 0
  %3 = tail call i32 @_ZN7abceval3oneENS_6SingleE([1 x i32] %2)
  ret i32 %3
}
"""


class Targets(unittest.TestCase):
    def setUp(self):
        self.module = llvm_smt.Module(TARGETS)

    def test_a_struct_returned_through_memory_is_its_stores(self):
        n = z3.BitVec("n", 64)
        value, poison, undefined = self.module.function("_ZN7abceval4rootEy").run([n])
        self.assertEqual(len(value.fields), 2)
        self.assertTrue(holds(value.fields[0].term == z3.LShR(n, 1)))
        self.assertTrue(holds(value.fields[1].term == z3.Extract(7, 0, n)))
        self.assertTrue(holds(z3.Not(z3.Or(poison, undefined))))

    def test_found_by_its_source_name_on_either_target(self):
        self.assertEqual(self.module.function("_ZN7abceval4rootEm").name, "_ZN7abceval4rootEy")
        self.assertEqual(self.module.function("_ZN7abceval5pairsEy").name, "_ZN7abceval5pairsEm")
        with self.assertRaises(llvm_smt.Unsupported):
            self.module.function("_ZN7abceval4rootEj")

    def test_a_call_through_memory_leaves_its_fields_free_and_kept(self):
        n = z3.BitVec("n", 64)
        f = self.module.function("_ZN7abceval6callerEy")
        value, _, _ = f.run([n])
        (callee, arguments, result), = f.module_calls
        self.assertEqual(callee, "_ZN7abceval4rootEy")
        self.assertTrue(holds(arguments[0] == n))
        self.assertTrue(holds(value.term == result.fields[0].term))
        # Free: not the callee's own result.
        self.assertTrue(can(value.term != z3.LShR(n, 1)))

    def test_an_array_returned_is_its_fields(self):
        n = z3.BitVec("n", 64)
        value, _, _ = self.module.function("_ZN7abceval5pairsEm").run([n])
        self.assertTrue(holds(z3.And(value.fields[0].term == n, value.fields[1].term == n + 1)))

    def test_a_struct_of_one_passed_as_an_array_of_one(self):
        value, _, _ = self.module.function("_ZN7abceval3oneENS_6SingleE").run([X])
        self.assertTrue(holds(value.term == X ^ 1))

    def test_a_call_inlined_is_the_callees_body_and_else_any_value(self):
        f = self.module.function("_ZN7abceval7forwardEj")
        inlined, _, _ = f.run([X], inline=True)
        self.assertTrue(holds(inlined.term == X ^ 1))
        free, _, _ = f.run([X])
        self.assertTrue(can(free.term != X ^ 1))

    def test_a_narrow_term_in_a_wide_argument_leaves_its_high_bits_free(self):
        f = self.module.function("_ZN7abceval4wideENS_6SingleE")
        value, _, _ = f.run([X])
        self.assertTrue(holds(value.term == X))
        g = llvm_smt.Module("define dso_local i64 @g(i64 %0) {\n  ret i64 %0\n}\n").function("g")
        whole, _, _ = g.run([X])
        self.assertTrue(can(z3.Extract(63, 32, whole.term) != 0))


if __name__ == "__main__":
    unittest.main()
