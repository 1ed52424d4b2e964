/* The input and output floor for the batch: the same reading and the same
   large writes as bench/float_floor.c, and a fixed 40-byte line for each
   triple in place of any arithmetic or formatting. Built with -O2. */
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
