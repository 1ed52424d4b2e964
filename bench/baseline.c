/* The same dialogue in plain C with stdio, as the baseline for the start-up
   figure: what a straightforward C program of this kind costs to run once.
   Built with -O2 -fno-math-errno, so it too needs only the C library. */
#include <math.h>
#include <stdio.h>

int main(void) {
  short a = 0, b = 0, c = 0;
  printf("enter the values for a,b,c:");
  scanf("%hd%hd%hd", &a, &b, &c);
  short t1i = (short)((b + c) * a + (c + a) * b + (b + a) * c);
  double a2 = (double)a * a, b2 = (double)b * b, c2 = (double)c * c;
  double s = a2 * b2 + c2 + b2 * c2 + a2 + c2 * a2 + b2;
  float t1 = t1i;
  float t2 = (float)sqrt(s);
  float t = t1 - t2;
  printf("%f\n%f\n%f\n", t1, t2, t);
  getchar();
  return 0;
}
