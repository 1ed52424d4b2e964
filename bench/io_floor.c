/* The input and output floor for the batch: the same reading and the same
   large writes as bench/float_floor.c, and a fixed 40-byte line for each
   triple in place of any arithmetic or formatting. Built with -O2. */
#include "floor_io.h"

int main(void) {
  static const char line[41] = "0\t0\t0\t0.000000\t0.000000\t0.000000\t......\n";
  for (;;) {
    int ok = 1;
    volatile short a = number(&ok), b = number(&ok), c = number(&ok);
    (void)a, (void)b, (void)c;
    if (!ok) break;
    for (int i = 0; i != 40; ++i) out[out_at++] = line[i];
    if (out_at > sizeof out - 64) flush();
  }
  flush();
  return 0;
}
