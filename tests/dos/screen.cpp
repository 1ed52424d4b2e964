// A program of the DOS tests, run right after abceval at the console: it
// writes the 80x25 text screen to standard output, one line per row with
// the blanks at its end left out, then whether console input is still
// waiting (INT 21h, AH = 0Bh), so that a test can read back what a person
// would have seen and what was left for the next program.
#include <cstdint>

#include "console.hpp"
#include "dos/int21.hpp"

namespace {

// The byte at offset `at` of the colour text screen's segment, B800h.
std::uint8_t screen_byte(std::uint16_t at) {
  std::uint8_t byte = 0;
  const std::uint16_t segment = 0xB800;
  asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%2), %0" : "=q"(byte) : "r"(segment), "r"(std::uint32_t{at}));
  return byte;
}

}  // namespace

int main() {
  using abceval::console::line_end;
  using abceval::console::write_output;
  for (std::uint16_t row = 0; row != 25; ++row) {
    char text[80];
    int size = 0;
    for (std::uint16_t column = 0; column != 80; ++column) {
      // Each cell is a character and then its colour.
      text[column] = static_cast<char>(screen_byte(static_cast<std::uint16_t>((row * 80 + column) * 2)));
      if (text[column] != ' ' && text[column] != '\0') size = column + 1;
    }
    write_output(text, static_cast<std::size_t>(size));
    write_output(line_end().data(), line_end().size());
  }
  const bool waiting = (abceval::dos::int21({.ax = 0x0B00}).ax & 0xFF) != 0;
  const std::string_view verdict = waiting ? "input waiting: yes" : "input waiting: no";
  write_output(verdict.data(), verdict.size());
  write_output(line_end().data(), line_end().size());
  return 0;
}
