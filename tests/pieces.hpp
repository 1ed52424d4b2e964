// Input served as a pipe or a slow producer serves it: in pieces of a given
// size, then its end, or a failed read with a given error number.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>

#include "core/read_values.hpp"

namespace testing_pieces {

// How a table's input reaches the reading: each way meets a path of its own.
enum class Serving {
  byte_at_a_time,  // every byte a refill of its own: the scan a byte at a time, across refills
  in_five,         // pieces of five bytes
  whole,           // one refill: every number but one that ends the input scanned in place
};
inline constexpr Serving servings[] = {Serving::byte_at_a_time, Serving::in_five, Serving::whole};

inline const char* name(Serving s) {
  return s == Serving::byte_at_a_time ? "a byte at a time" : s == Serving::in_five ? "in pieces of five" : "whole";
}

struct Pieces {
  std::string input;
  std::size_t piece;
  int error = 0;  // the read after the input fails with it, where not 0
  std::size_t at = 0;

  Pieces(std::string text, Serving s, int fails_with = 0)
      : input(std::move(text)),
        piece(s == Serving::byte_at_a_time ? 1
              : s == Serving::in_five      ? 5
                                           : std::max<std::size_t>(input.size(), 1)),
        error(fails_with) {}
  Pieces(std::string text, std::size_t size, int fails_with = 0)
      : input(std::move(text)), piece(size), error(fails_with) {}

  static abceval::Read refill(void* self, const unsigned char*& first, const unsigned char*& last, int& error) {
    auto& p = *static_cast<Pieces*>(self);
    if (p.at == p.input.size()) {
      error = p.error;
      return p.error != 0 ? abceval::Read::error : abceval::Read::end;
    }
    const std::size_t n = std::min(p.piece, p.input.size() - p.at);
    first = reinterpret_cast<const unsigned char*>(p.input.data()) + p.at;
    last = first + n;
    p.at += n;
    return abceval::Read::bytes;
  }
};

}  // namespace testing_pieces
