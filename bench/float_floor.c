/* The hardware-float floor for the batch: what a plain C program takes for
   the batch's own rows when it uses the processor's floating point and
   nothing slower than it must. No SIMD and no tricks with words: the input
   read in 1 MiB blocks and scanned by a pointer (bench/floor_io.h, which
   also says the word rule it does not check); the radicand exact in 64-bit
   integers and rounded to double by the conversion; its root by the
   hardware's sqrt, rounded to float, and mended where that rounding is a
   second one that can go wrong; t by float subtraction; each value written
   exactly from its bits, two digits a step; 1 MiB writes.

   Its rows are the batch's on every input of numbers: sqrt rounds the root
   to double, and rounding that again to float differs from rounding the
   root itself only where the double lies on a midpoint of two floats. There
   an exact test with fma (m * m - d, one rounding of an exact 50-bit square
   and a double, whose sign is the sign of the exact difference) tells which
   side of the midpoint the root lies on. Built with -O2 -fno-math-errno;
   reads standard input, writes standard output. */
#include <math.h>
#include <stdint.h>
#include <string.h>

#include "floor_io.h"

/* "00" to "99", for two digits a step. */
static char pairs[200];

static void make_pairs(void) {
  for (int i = 0; i != 100; ++i) {
    pairs[2 * i] = (char)('0' + i / 10);
    pairs[2 * i + 1] = (char)('0' + i % 10);
  }
}

/* The number of decimal digits of u, from 1 to 10. */
static int digit_count(uint32_t u) {
  int n = 1;
  if (u >= 100000) {
    n += 5;
    u /= 100000;
  }
  if (u >= 100) {
    n += 2;
    u /= 100;
  }
  if (u >= 10) n += 1;
  if (u >= 100) n += 1;
  return n;
}

/* u's digits at o, two a step from the low end; past them. */
static char* put_unsigned(char* o, uint32_t u) {
  char* e = o + digit_count(u);
  char* p = e;
  for (; u >= 100; u /= 100) {
    p -= 2;
    memcpy(p, pairs + 2 * (u % 100), 2);
  }
  if (u >= 10) {
    memcpy(p - 2, pairs + 2 * u, 2);
  } else {
    p[-1] = (char)('0' + u);
  }
  return e;
}

static char* put_whole(char* o, int v) {
  *o = '-';
  o += v < 0;
  return put_unsigned(o, v < 0 ? 0u - (uint32_t)v : (uint32_t)v);
}

/* v with six decimals, rounded to nearest with ties to even, from its
   exact value. Every value of a row is a multiple of 2^-23 below 2^32 in
   magnitude (t1 whole, t2 0 or at least 1, t their difference rounded), so
   |v| 2^23 is an integer below 2^55: its whole part, and its fraction f <
   2^23 times 10^6 (below 2^43) shifted back by 23 bits. */
static char* put_fixed(char* o, float v) {
  uint64_t x = (uint64_t)fabs((double)v * 8388608.0);
  uint32_t whole = (uint32_t)(x >> 23);
  uint64_t scaled = (x & 0x7FFFFF) * 1000000;
  uint32_t micro = (uint32_t)(scaled >> 23);
  uint64_t rest = scaled & 0x7FFFFF;
  micro += rest > 0x400000 || (rest == 0x400000 && (micro & 1));
  if (micro == 1000000) {
    whole += 1;
    micro = 0;
  }
  *o = '-';
  o += signbit(v) != 0;
  o = put_unsigned(o, whole);
  o[0] = '.';
  memcpy(o + 1, pairs + 2 * (micro / 10000), 2);
  memcpy(o + 3, pairs + 2 * (micro / 100 % 100), 2);
  memcpy(o + 5, pairs + 2 * (micro % 100), 2);
  return o + 7;
}

/* sqrt(d) rounded to float once. A double on the midpoint of two floats
   has its 29 bits below a float's last one exactly 1 and 28 zeros. */
static float root(double d) {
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

int main(void) {
  make_pairs();
  for (;;) {
    int ok = 1;
    short a = number(&ok), b = number(&ok), c = number(&ok);
    if (!ok) break;
    /* In unsigned arithmetic, which wraps; its low 16 bits are the sum's. */
    uint32_t ua = (uint16_t)a, ub = (uint16_t)b, uc = (uint16_t)c;
    short t1i = (short)(uint16_t)((ub + uc) * ua + (uc + ua) * ub + (ub + ua) * uc);
    uint64_t a2 = (uint64_t)(a * a), b2 = (uint64_t)(b * b), c2 = (uint64_t)(c * c);
    double d = (double)(a2 * b2 + c2 + b2 * c2 + a2 + c2 * a2 + b2);
    float t1 = t1i;
    float t2 = root(d);
    float t = t1 - t2;
    char* o = out + out_at;
    o = put_whole(o, a);
    *o++ = '\t';
    o = put_whole(o, b);
    *o++ = '\t';
    o = put_whole(o, c);
    *o++ = '\t';
    o = put_fixed(o, t1);
    *o++ = '\t';
    o = put_fixed(o, t2);
    *o++ = '\t';
    o = put_fixed(o, t);
    *o++ = '\n';
    out_at = (size_t)(o - out);
    if (out_at > sizeof out - 256) flush();
  }
  flush();
  return 0;
}
