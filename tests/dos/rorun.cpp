// A program of the DOS tests: runs ABCEVAL.COM with its standard output on a
// file opened for reading only, so that every write it makes fails as DOS
// fails it, and its standard error on ERR.TXT. Standard input is passed on.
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
bool exec(const char* path, ExecBlock* block) {
  std::uint8_t carry = 0;
  asm volatile(
      "pushl %%ebp\n\t"
      "pushw %%ds\n\t"
      "movw %%ds, %%ax\n\t"
      "movw %%ax, %%es\n\t"
      "movw $0x4b00, %%ax\n\t"
      "int $0x21\n\t"
      "popw %%ds\n\t"
      "popl %%ebp\n\t"
      "setc %0\n\t"
      "movw %%ds, %%ax\n\t"
      "movw %%ax, %%es"
      : "=m"(carry)
      : "d"(static_cast<std::uint32_t>(offset(path))), "b"(static_cast<std::uint32_t>(offset(block)))
      : "eax", "ecx", "esi", "edi", "memory", "cc");
  return carry == 0;
}

}  // namespace

int main() {
  const std::uint16_t segment = code_segment();
  // A .com owns all memory: give back what lies past its 64 KiB.
  asm volatile("movw %%cs, %%ax\n\tmovw %%ax, %%es\n\tmovw $0x4a00, %%ax\n\tint $0x21"
               :
               : "b"(std::uint32_t{0x1000})
               : "eax", "memory", "cc");
  static const char read_only[] = "RO.TXT";
  static const char errors[] = "ERR.TXT";
  const auto ro = int21({.ax = 0x3D00, .dx = offset(read_only)});
  const auto err = int21({.ax = 0x3C00, .cx = 0, .dx = offset(errors)});
  if (ro.carry || err.carry) return 100;
  if (int21({.ax = 0x4600, .bx = ro.ax, .cx = 1}).carry) return 101;
  if (int21({.ax = 0x4600, .bx = err.ax, .cx = 2}).carry) return 102;
  static const char program[] = "ABCEVAL.COM";
  static char tail[] = {0, '\r'};
  static char fcb[16] = {};
  ExecBlock block{0, offset(tail), segment, offset(fcb), segment, offset(fcb), segment};
  if (!exec(program, &block)) return 103;
  return int21({.ax = 0x4D00}).ax & 0xFF;
}
