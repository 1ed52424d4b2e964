/* The reading and writing that the batch's floors share (bench/float_floor.c,
   bench/io_floor.c): 64 KiB blocks in and out, and a pointer over the block
   taken in, as a careful C programmer scans it: one loop over the block's
   bytes, a refill only where a number could reach past the block's end (the
   bytes not yet taken moved to its front first), and a byte that is no
   digit or blank kept past the last byte read, so that the loops need no
   bound. */
#ifndef ABCEVAL_BENCH_FLOOR_IO_H
#define ABCEVAL_BENCH_FLOOR_IO_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>
#include <unistd.h>

enum { block = 1 << 16, longest = 32 };
static unsigned char in[block + 1];
static char out[1 << 16];
static const unsigned char* at = in;
static const unsigned char* end = in;
static size_t out_at;
static int ended;

/* The bytes from `at` on moved to the front and the rest of the block read;
   the end marked by a byte that stops every loop below. */
static void refill(void) {
  size_t kept = (size_t)(end - at);
  memmove(in, at, kept);
  at = in;
  end = in + kept;
  while (!ended && (size_t)(end - in) < block) {
    ssize_t n = read(0, (unsigned char*)end, block - (size_t)(end - in));
    if (n <= 0) {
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

/* One number's low 16 bits, or 0 with *ok cleared at the end. A number of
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
  uint32_t m = 0;
  for (; *p >= '0' && *p <= '9'; ++p) m = m * 10 + (uint32_t)(*p - '0');
  at = p;
  return (short)(uint16_t)(negative ? 0u - m : m);
}

#endif
