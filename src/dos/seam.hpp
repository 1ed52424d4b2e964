// The parts of the DOS console layer that decide, kept apart from the calls
// to DOS that act, so that they can be tested where there is no DOS.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace abceval::console::dos {

// From a handle's device information word (INT 21h, AX = 4400h): a
// character device, such as the console or NUL, rather than a file.
constexpr bool is_device(std::uint16_t info) { return (info & 0x80u) != 0; }

// The console's keyboard: a character device that is the standard input
// device. NUL and the serial ports are devices but not this.
constexpr bool is_console_input(std::uint16_t info) { return (info & 0x81u) == 0x81u; }

// The console's screen: a character device that is the standard output
// device. NUL is a device but not this.
constexpr bool is_console_output(std::uint16_t info) { return (info & 0x82u) == 0x82u; }

// The error number for DOS's error code of a failed call.
int error_number(std::uint16_t code);

// The outcome of one write of `requested` bytes (INT 21h, AH = 40h), as an
// error number: 0 when all was written. DOS reports a full disk not as a
// failure but as fewer bytes written than asked for.
int write_error(bool carry, std::uint16_t ax, std::uint16_t requested);

// What the error number stands for, in the words the C libraries use.
std::string_view error_text(int error);

// A key read without echo (INT 21h, AH = 07h) that gives 0 is an extended
// key (a function key, an arrow, Alt with a letter): its second code follows
// and belongs to the same keystroke.
constexpr bool is_extended_prefix(std::uint8_t code) { return code == 0; }

// Ctrl-C typed in a line at the console. MS-DOS ends the program as the key
// comes; DOSBox's DOS puts its code, 03h, into the line instead, and hands
// it over with the line. A line that holds it is one that Ctrl-C cut short.
// Redirected input holds 03h as a byte like any other: this is for the
// console's lines alone.
constexpr std::uint8_t control_c = 0x03;
// The status of a program that Ctrl-C ended, as a shell gives it.
constexpr std::uint8_t interrupted_status = 130;
constexpr bool holds_control_c(const unsigned char* line, std::size_t size) {
  for (std::size_t i = 0; i != size; ++i)
    if (line[i] == control_c) return true;
  return false;
}

}  // namespace abceval::console::dos
