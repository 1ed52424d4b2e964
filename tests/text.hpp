// The text of a value as strings: the program's, the C library's %.6f (in
// the locale in force, the C locale unless a test sets another), and the
// C++ library's std::to_chars at six decimals.
#pragma once

#include <charconv>
#include <cstdio>
#include <string>
#include <system_error>

#include "core/fixed.hpp"
#include "reference.hpp"

inline std::string fixed_text(abceval::Single v) {
  char buffer[abceval::fixed_max];
  return {buffer, abceval::fixed(v, buffer)};
}

inline std::string fixed_text(float v) { return fixed_text(reference::single(v)); }

inline std::string printf_text(float v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.6f", static_cast<double>(v));
  return buffer;
}

// What the C++ standard defines as printf's %.6f in the C locale, by another
// library's code (the C++ library's, not the C library's) and several times
// faster: the sweep's reference, which takes three for each of 10^8 triples.
// FixedText.AgreesWithTheCLibrary holds the program to printf itself, and
// LibraryText.IsTheCLibrarysText holds this to it.
inline std::string library_text(float v) {
  char buffer[64];
  const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 6);
  return r.ec == std::errc{} ? std::string(buffer, r.ptr) : std::string("(no room)");
}
