// DOS's services, through INT 21h. The program lives in one segment, so a
// pointer's low 16 bits are its offset there and DS already holds the segment.
#pragma once

#include <cstdint>

namespace abceval::dos {

struct Registers {
  std::uint16_t ax = 0;
  std::uint16_t bx = 0;
  std::uint16_t cx = 0;
  std::uint16_t dx = 0;
  bool carry = false;  // set by DOS on a failure; AX then holds the error code
};

inline Registers int21(Registers r) {
  std::uint8_t carry = 0;
  asm volatile("int $0x21\n\tsetc %4" : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "=m"(carry) : : "cc", "memory");
  r.carry = carry != 0;
  return r;
}

inline std::uint16_t offset(const void* p) { return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(p)); }

}  // namespace abceval::dos
