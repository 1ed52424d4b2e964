/* A triple's t1, t2 and t in the hardware's floating point, giving the
   batch's own values: the one computation that bench/float_floor.c and
   bench/float_core.cpp both time. C, and C++ as well.

   The wrapped sum in unsigned arithmetic, which wraps (its low 16 bits are
   the sum's); the radicand exact in 64-bit integers, rounded to double by
   the conversion; its root by the hardware's sqrt, rounded to float once:
   sqrt rounds to double, and rounding that again to float differs from
   rounding the root itself only where the double lies on a midpoint of two
   floats (its 29 bits below a float's last one exactly 1 and 28 zeros).
   There the sign of fma(r, r, -d) (an exact 50-bit square against a
   double, rounded once) tells which side the root lies on. t by float
   subtraction, exact in double and rounded once. */
#ifndef ABCEVAL_BENCH_FLOAT_RESULTS_H
#define ABCEVAL_BENCH_FLOAT_RESULTS_H

#include <math.h>
#include <stdint.h>
#include <string.h>

static inline float root_once(double d) {
  double r = sqrt(d);
  uint64_t u;
  memcpy(&u, &r, sizeof u);
  if ((u & 0x1FFFFFFF) == 0x10000000) {
    double e = fma(r, r, -d);
    if (e != 0) {
      u = e < 0 ? u + 0x10000000 : u - 0x10000000;
      memcpy(&r, &u, sizeof r);
    }
  }
  return (float)r;
}

/* results[0..2]: t1, t2 and t for a, b and c. */
static inline void float_results(int16_t a, int16_t b, int16_t c, float results[3]) {
  uint32_t ua = (uint16_t)a, ub = (uint16_t)b, uc = (uint16_t)c;
  int16_t t1 = (int16_t)(uint16_t)((ub + uc) * ua + (uc + ua) * ub + (ub + ua) * uc);
  uint64_t a2 = (uint64_t)(a * a), b2 = (uint64_t)(b * b), c2 = (uint64_t)(c * c);
  results[0] = t1;
  results[1] = root_once((double)(a2 * b2 + c2 + b2 * c2 + a2 + c2 * a2 + b2));
  results[2] = results[0] - results[1];
}

#endif
