/* The hardware-float floor for the batch: what a C program that uses the
   processor's floating point, and nothing slower than it must, takes for
   the same rows. The input read in large blocks and scanned by a pointer;
   the radicand in 64-bit integers, rounded to double by the conversion,
   its root by the hardware's sqrt and rounded again to float; t in double
   and rounded to float; each value written by a hand-written fixed-point
   formatter (six decimals, through doubles); one large write at a time.
   Its rows are the batch's on ordinary inputs, but not on every input: its
   root is rounded twice, and its decimals through doubles. Built with -O2;
   reads standard input, writes standard output. */
#include <math.h>
#include <stdint.h>

#include "floor_io.h"

static void put_whole(long long v) {
  char digits[24];
  int n = 0;
  unsigned long long u = v < 0 ? 0ull - (unsigned long long)v : (unsigned long long)v;
  if (v < 0) out[out_at++] = '-';
  do {
    digits[n++] = (char)('0' + u % 10);
    u /= 10;
  } while (u != 0);
  while (n != 0) out[out_at++] = digits[--n];
}

/* v with six decimals: the whole part, then the fraction times 10^6
   rounded to nearest in double. */
static void put_fixed(float v) {
  double x = fabs((double)v);
  unsigned long long whole = (unsigned long long)x;
  long long micro = llrint((x - (double)whole) * 1e6);
  if (micro == 1000000) {
    whole += 1;
    micro = 0;
  }
  if (signbit(v)) out[out_at++] = '-';
  put_whole((long long)whole);
  out[out_at++] = '.';
  for (long long p = 100000; p != 0; p /= 10) out[out_at++] = (char)('0' + micro / p % 10);
}

int main(void) {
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
