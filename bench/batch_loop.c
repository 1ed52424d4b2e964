/* The loop a user would write to evaluate a file of triples in plain C:
   scanf for the numbers, the C library's floating point for the results,
   printf for the line (the values as read, then the results, as the
   batch writes them), and a 64 KiB output buffer. The baseline for the
   batch figure. Built with -O2 -fno-math-errno. */
#include <math.h>
#include <stdio.h>

int main(void) {
  static char buffer[65536];
  setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
  short a = 0, b = 0, c = 0;
  while (scanf("%hd%hd%hd", &a, &b, &c) == 3) {
    short t1i = (short)((b + c) * a + (c + a) * b + (b + a) * c);
    double a2 = (double)a * a, b2 = (double)b * b, c2 = (double)c * c;
    double s = a2 * b2 + c2 + b2 * c2 + a2 + c2 * a2 + b2;
    float t1 = t1i;
    float t2 = (float)sqrt(s);
    float t = t1 - t2;
    printf("%d\t%d\t%d\t%f\t%f\t%f\n", a, b, c, t1, t2, t);
  }
  return 0;
}
