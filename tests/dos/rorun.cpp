// A program of the DOS tests: runs ABCEVAL.COM with its standard error on
// ERR.TXT. With no arguments, its standard output is on a file opened for
// reading only, so that every write it makes fails as DOS fails it, and
// standard input is passed on. Otherwise the first argument says what else
// to do, and the rest are abceval's: "w" puts its standard input on WO.TXT
// opened for writing only, so that every read fails; "p" writes where
// standard input's file was left, afterwards, in POS.TXT; "d" starts it with
// the direction flag set; "-" does none of these.
// Its own exit status is abceval's.
#include <cstdint>

#include "dos/int21.hpp"

using abceval::dos::int21;
using abceval::dos::offset;

namespace {

// EXEC's parameter block: the environment to inherit, then far pointers
// (offset, segment) to the command tail and two file control blocks.
struct [[gnu::packed]] ExecBlock {
  std::uint16_t environment;
  std::uint16_t tail_offset, tail_segment;
  std::uint16_t fcb1_offset, fcb1_segment;
  std::uint16_t fcb2_offset, fcb2_segment;
};

std::uint16_t code_segment() {
  std::uint16_t cs = 0;
  asm volatile("movw %%cs, %0" : "=r"(cs));
  return cs;
}

// Runs the program named at `path`; returns false when DOS cannot start it.
// DOS keeps SS:SP across the child's run; the other registers are given up.
// With `backwards`, the direction flag is set when DOS is called, as a
// program that starts others may leave it: the child must not count on it.
bool exec(const char* path, ExecBlock* block, bool backwards) {
  std::uint8_t carry = 0;
  auto direction = static_cast<std::uint32_t>(backwards);  // and then whatever DOS leaves in ECX
  asm volatile(
      "pushl %%ebp\n\t"
      "pushw %%ds\n\t"
      "movw %%ds, %%ax\n\t"
      "movw %%ax, %%es\n\t"
      "testb %%cl, %%cl\n\t"
      "jz 1f\n\t"
      "std\n"
      "1:\n\t"
      "movw $0x4b00, %%ax\n\t"
      "int $0x21\n\t"
      "cld\n\t"
      "popw %%ds\n\t"
      "popl %%ebp\n\t"
      "setc %0\n\t"
      "movw %%ds, %%ax\n\t"
      "movw %%ax, %%es"
      : "=m"(carry), "+c"(direction)
      : "d"(static_cast<std::uint32_t>(offset(path))), "b"(static_cast<std::uint32_t>(offset(block)))
      : "eax", "esi", "edi", "memory", "cc");
  return carry == 0;
}

}  // namespace

// Writes n in decimal to the file `name`.
void write_number(const char* name, std::uint32_t n) {
  char digits[10];
  std::uint16_t at = sizeof digits;
  do {
    digits[--at] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  const auto file = int21({.ax = 0x3C00, .cx = 0, .dx = offset(name)});
  if (file.carry) return;
  int21({.ax = 0x4000, .bx = file.ax, .cx = static_cast<std::uint16_t>(sizeof digits - at), .dx = offset(digits + at)});
  int21({.ax = 0x3E00, .bx = file.ax});
}

int main(int argc, char** argv) {
  const char mode = argc > 1 ? argv[1][0] : 'r';
  const std::uint16_t segment = code_segment();
  // A .com owns all memory: give back what lies past its 64 KiB.
  asm volatile("movw %%cs, %%ax\n\tmovw %%ax, %%es\n\tmovw $0x4a00, %%ax\n\tint $0x21"
               :
               : "b"(std::uint32_t{0x1000})
               : "eax", "memory", "cc");
  static const char read_only[] = "RO.TXT";
  static const char errors[] = "ERR.TXT";
  const auto err = int21({.ax = 0x3C00, .cx = 0, .dx = offset(errors)});
  if (err.carry || int21({.ax = 0x4600, .bx = err.ax, .cx = 2}).carry) return 102;
  if (mode == 'r') {
    const auto ro = int21({.ax = 0x3D00, .dx = offset(read_only)});
    if (ro.carry || int21({.ax = 0x4600, .bx = ro.ax, .cx = 1}).carry) return 101;
  }
  if (mode == 'w') {
    static const char write_only[] = "WO.TXT";
    const auto wo = int21({.ax = 0x3D01, .dx = offset(write_only)});
    if (wo.carry || int21({.ax = 0x4600, .bx = wo.ax, .cx = 0}).carry) return 104;
  }
  // The command tail: a count, the arguments after a blank each, a CR.
  static char tail[128];
  std::uint16_t n = 1;
  for (int i = 2; i < argc; ++i) {
    tail[n++] = ' ';
    for (const char* c = argv[i]; *c != '\0' && n < 126; ++c) tail[n++] = *c;
  }
  tail[0] = static_cast<char>(n - 1);
  tail[n] = '\r';
  static const char program[] = "ABCEVAL.COM";
  static char fcb[16] = {};
  ExecBlock block{0, offset(tail), segment, offset(fcb), segment, offset(fcb), segment};
  if (!exec(program, &block, mode == 'd')) return 103;
  const std::uint8_t status = int21({.ax = 0x4D00}).ax & 0xFF;
  if (mode == 'p') {
    const auto at = int21({.ax = 0x4201, .bx = 0, .cx = 0, .dx = 0});
    write_number("POS.TXT", static_cast<std::uint32_t>(at.dx) << 16 | at.ax);
  }
  return status;
}
