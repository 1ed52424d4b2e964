/* The triples whose root in double lies exactly on the midpoint of two
   floats, where a program that rounds the double root again to float can
   give another t2 than the root rounded once: every one with |a| <= |b| and
   0 <= c <= MAX_C (the radicand is symmetric in a, b and c and takes their
   squares), found with the hardware's sqrt, which is what the floors round.
   Writes "-a b c" for each, so that the signs vary too. */
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv) {
  int max_c = argc > 1 ? atoi(argv[1]) : 0;
  for (int32_t a = 0; a <= 32768; ++a) {
    for (int32_t b = a; b <= 32768; ++b) {
      for (int32_t c = 0; c <= max_c; ++c) {
        uint64_t a2 = (uint64_t)(a * a), b2 = (uint64_t)(b * b), c2 = (uint64_t)(c * c);
        double d = (double)(a2 * b2 + b2 * c2 + c2 * a2 + a2 + b2 + c2);
        double r = sqrt(d);
        uint64_t u;
        memcpy(&u, &r, sizeof u);
        if ((u & 0x1FFFFFFF) == 0x10000000 && printf("%d %d %d\n", -a, b, c) < 0) return 1;
      }
    }
  }
  return fflush(stdout) == 0 ? 0 : 1;
}
