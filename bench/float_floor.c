/* The hardware-float floor for the batch: what a plain C program takes for
   the batch's own rows when it uses the processor's floating point and
   nothing slower than it must. No SIMD and no tricks with words: the input
   read in 1 MiB blocks and scanned by a pointer (bench/floor_io.h, which
   also says the word rule it does not check); t1, t2 and t in the
   hardware's floating point, the root rounded to float once
   (bench/float_results.h, which says how, and why its rows are the
   batch's on every input of numbers); each value written exactly from its
   bits, two digits a step; 1 MiB writes. Built with -O2 -fno-math-errno;
   reads standard input, writes standard output. */
#include <math.h>
#include <stdint.h>
#include <string.h>

#include "float_results.h"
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

int main(void) {
  make_pairs();
  for (;;) {
    int ok = 1;
    short a = number(&ok), b = number(&ok), c = number(&ok);
    if (!ok) break;
    float results[3];
    float_results(a, b, c, results);
    float t1 = results[0], t2 = results[1], t = results[2];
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
