/* The reading and writing that the batch's floors share (bench/float_floor.c,
   bench/io_floor.c): 1 MiB blocks in and out, and a pointer over the block
   taken in, as a careful C programmer scans it: one loop over the block's
   bytes, a refill only where a number could reach past the block's end (the
   bytes not yet taken moved to its front first), and a byte that is no
   digit or blank kept past the last byte read, so that the loops need no
   bound.

   A number reads as the batch reads it: an optional sign and digits, its
   16-bit value the low bits of its magnitude (negated after a "-"), and a
   magnitude of 2^32 or more standing for 2^31 - 1 (-2^31 after a "-"), so
   that it reads as -1 (0 after a "-"). What the floors do not check is the
   batch's word rule: a number must end at a blank, where here it ends at
   the first byte that is no digit, and a word that is no number (3.5, 12x)
   ends the input rather than being said. Their input has no such word. */
#ifndef ABCEVAL_BENCH_FLOOR_IO_H
#define ABCEVAL_BENCH_FLOOR_IO_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>
#include <unistd.h>

enum { block = 1 << 20, longest = 32 };
static unsigned char in[block + 1];
static char out[1 << 20];
static const unsigned char* at = in;
static const unsigned char* end = in;
static size_t out_at;
static int ended;

/* The bytes from `at` on moved to the front and the rest of the block read;
   the end marked by a byte that stops every loop below. A failed read ends
   the program with status 2, as the batch's does. */
static void refill(void) {
  size_t kept = (size_t)(end - at);
  memmove(in, at, kept);
  at = in;
  end = in + kept;
  while (!ended && (size_t)(end - in) < block) {
    ssize_t n = read(0, (unsigned char*)end, block - (size_t)(end - in));
    if (n < 0) _exit(2);
    if (n == 0) {
      ended = 1;
      break;
    }
    end += n;
    if ((size_t)(end - in) >= longest) break;
  }
  *(unsigned char*)end = 'x';
}

static void flush(void) {
  size_t done = 0;
  while (done < out_at) {
    ssize_t n = write(1, out + done, out_at - done);
    if (n <= 0) _exit(2);
    done += (size_t)n;
  }
  out_at = 0;
}

static int blank(unsigned char ch) { return ch == ' ' || (ch >= '\t' && ch <= '\r'); }

/* One number's 16-bit value, or 0 with *ok cleared at the end. A number of
   more than `longest` bytes is not read whole: the rows do not have one. */
static short number(int* ok) {
  for (;;) {
    while (blank(*at)) ++at;
    if (at != end) break;
    if (ended) {
      *ok = 0;
      return 0;
    }
    refill();
  }
  if (end - at < longest && !ended) refill();
  const unsigned char* p = at;
  int negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  if (*p < '0' || *p > '9') {
    *ok = 0;
    return 0;
  }
  /* Past ten digits after any leading zeros, or at 2^32 and more, the
     magnitude saturates; up to 19 digits m is exact, and past them their
     count tells. */
  while (*p == '0') ++p;
  const unsigned char* digits = p;
  uint64_t m = 0;
  for (unsigned digit; (digit = (unsigned)(*p - '0')) < 10; ++p) m = m * 10 + digit;
  at = p;
  if (p - digits > 10 || m >= ((uint64_t)1 << 32)) return negative ? 0 : -1;
  return (short)(uint16_t)(negative ? 0u - (uint32_t)m : (uint32_t)m);
}

#endif
