/* The reading and writing that the batch's floors share (bench/float_floor.c,
   bench/io_floor.c): 64 KiB blocks in and out, and a pointer over the block
   taken in, one byte at a time. */
#ifndef ABCEVAL_BENCH_FLOOR_IO_H
#define ABCEVAL_BENCH_FLOOR_IO_H

#include <stddef.h>
#include <stdint.h>
#include <unistd.h>

static unsigned char in[1 << 16];
static char out[1 << 16];
static size_t in_at, in_end, out_at;
static int ended;

static int next_byte(void) {
  if (in_at == in_end) {
    if (ended) return -1;
    ssize_t n = read(0, in, sizeof in);
    if (n <= 0) {
      ended = 1;
      return -1;
    }
    in_at = 0;
    in_end = (size_t)n;
  }
  return in[in_at++];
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

/* One number's low 16 bits, or 0 with *ok cleared at the end. */
static short number(int* ok) {
  int ch = next_byte();
  while (ch == ' ' || (ch >= '\t' && ch <= '\r')) ch = next_byte();
  int negative = ch == '-';
  if (ch == '-' || ch == '+') ch = next_byte();
  if (ch < '0' || ch > '9') {
    *ok = 0;
    return 0;
  }
  uint32_t m = 0;
  for (; ch >= '0' && ch <= '9'; ch = next_byte()) m = m * 10 + (uint32_t)(ch - '0');
  return (short)(uint16_t)(negative ? 0u - m : m);
}

#endif
