// The text of a value as strings: the program's, and the C library's %.6f
// (in the locale in force, the C locale unless a test sets another).
#pragma once

#include <cstdio>
#include <string>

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
