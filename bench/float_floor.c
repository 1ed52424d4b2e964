/* The hardware-float floor for the batch: what a C program that uses the
   processor's floating point, and nothing slower than it must, takes for
   the same rows. The input read in large blocks and scanned by a pointer,
   with no call per byte (bench/floor_io.h);
   the radicand in 64-bit integers, rounded to double by the conversion,
   its root by the hardware's sqrt and rounded again to float; t in double
   and rounded to float; each value written by a hand-written fixed-point
   formatter (six decimals through doubles, two digits a step, a whole
   value at once: for the values of these rows, mostly of few digits, the
   pairs taken from the low end, as many as there are, were faster here
   than ten digits from independent divisions); one large write at a time.
   Its rows are the batch's on ordinary inputs, but not on every input: its
   root is rounded twice, and its decimals through doubles. Built with -O2;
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

static void put_unsigned(uint32_t u) {
  char digits[12];
  int n = 12;
  for (; u >= 100; u /= 100) {
    n -= 2;
    memcpy(digits + n, pairs + 2 * (u % 100), 2);
  }
  if (u >= 10) {
    n -= 2;
    memcpy(digits + n, pairs + 2 * u, 2);
  } else {
    digits[--n] = (char)('0' + u);
  }
  memcpy(out + out_at, digits + n, (size_t)(12 - n));
  out_at += (size_t)(12 - n);
}

static void put_whole(int v) {
  if (v < 0) out[out_at++] = '-';
  put_unsigned(v < 0 ? 0u - (uint32_t)v : (uint32_t)v);
}

/* v with six decimals: the whole part, then the fraction times 10^6
   rounded to nearest in double, two digits a step; a whole value at once.
   Every value here is below 2^32. */
static void put_fixed(float v) {
  double x = fabs((double)v);
  uint32_t whole = (uint32_t)x;
  uint32_t micro = (uint32_t)lrint((x - (double)whole) * 1e6);
  if (micro == 1000000) {
    whole += 1;
    micro = 0;
  }
  if (signbit(v)) out[out_at++] = '-';
  put_unsigned(whole);
  if (micro == 0) {
    memcpy(out + out_at, ".000000", 7);
  } else {
    out[out_at] = '.';
    memcpy(out + out_at + 1, pairs + 2 * (micro / 10000), 2);
    memcpy(out + out_at + 3, pairs + 2 * (micro / 100 % 100), 2);
    memcpy(out + out_at + 5, pairs + 2 * (micro % 100), 2);
  }
  out_at += 7;
}

int main(void) {
  make_pairs();
  for (;;) {
    int ok = 1;
    short a = number(&ok), b = number(&ok), c = number(&ok);
    if (!ok) break;
    short t1i = (short)((b + c) * a + (c + a) * b + (b + a) * c);
    uint64_t a2 = (uint64_t)(a * a), b2 = (uint64_t)(b * b), c2 = (uint64_t)(c * c);
    double d = (double)(a2 * b2 + c2 + b2 * c2 + a2 + c2 * a2 + b2);
    float t1 = t1i;
    float t2 = (float)sqrt(d);
    float t = (float)((double)t1 - (double)t2);
    put_whole(a);
    out[out_at++] = '\t';
    put_whole(b);
    out[out_at++] = '\t';
    put_whole(c);
    out[out_at++] = '\t';
    put_fixed(t1);
    out[out_at++] = '\t';
    put_fixed(t2);
    out[out_at++] = '\t';
    put_fixed(t);
    out[out_at++] = '\n';
    if (out_at > sizeof out - 256) flush();
  }
  flush();
  return 0;
}
