"""The proofs' own checker: a claim in whole numbers is solved in a process
of its own and ended at its bound whatever the solver does, and its answer
(proved, refuted with a counterexample) comes back from that process whole.

Usage: check_test.py (with z3 importable)"""

import os
import sys
import time
import unittest

import z3

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import proofs  # noqa: E402

X, Y, Z = z3.Ints("x y z")
POSITIVE = z3.And(X >= 1, Y >= 1, Z >= 1)


class Bounded(unittest.TestCase):
    def test_a_claim_the_solver_cannot_settle_fails_at_its_bound(self):
        # No cube is a sum of two (Euler): true, and beyond z3, which here
        # is given a minute of its own but a process bound of 2 s.
        start = time.monotonic()
        with self.assertRaises(proofs.Failed) as failed:
            proofs.check("cubes", POSITIVE, X * X * X + Y * Y * Y != Z * Z * Z, [X, Y, Z], limit_ms=60_000,
                         process_seconds=2)
        self.assertIn("no answer within 2 s", failed.exception.args[0])
        self.assertLess(time.monotonic() - start, 10)

    def test_a_claim_is_proved_and_refuted_through_its_process(self):
        self.assertGreaterEqual(proofs.check("squares", POSITIVE, X * X + Y * Y >= 2 * X * Y, [X, Y, Z]), 0)
        with self.assertRaises(proofs.Failed) as failed:
            proofs.check("no square is 49", POSITIVE, X * X != 49, [X, Y, Z])
        self.assertIn("counterexample", failed.exception.args[0])
        self.assertEqual(failed.exception.args[1]["x"], 7)

    def test_a_domain_that_cannot_hold_fails(self):
        with self.assertRaises(proofs.Failed) as failed:
            proofs.check("empty", z3.And(POSITIVE, X * X == 2), X > 0, [X, Y, Z])
        self.assertIn("not satisfiable", failed.exception.args[0])


if __name__ == "__main__":
    unittest.main()
