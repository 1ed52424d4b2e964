/*
 * Formats rows and decimal numbers into room the caller owns and returns views of it, so a text
 * lasts only until that room is reused.
 */
#include "cli/batch.hpp"

#include "cli/batch_parts.hpp"
#include "core/expect.hpp"

namespace abceval {

std::string_view row_text(const std::int16_t* values, const Results& r, Decimals decimals, std::string_view between,
                          std::string_view end, char* room) {
  ABCEVAL_EXPECT(between.size() >= 1 && between.size() <= 2 && end.size() >= 1 && end.size() <= 2);
  std::size_t n = 0;
  // Null values leave n at 0, so the results start the row.
  if (values != nullptr) {
    for (int i = 0; i != 3; ++i) put_value(values[i], between, room, n);
  }
  put_results(r, decimals, between, end, room, n);
  return {room, n};
}

std::string_view decimal(std::uint32_t n, char (&digits)[10]) { return {digits, decimal_digits(n, digits)}; }

// The call fills digits before the view is returned.
std::string_view decimal(std::uint64_t n, char (&digits)[whole_room]) { return {digits, whole_digits(n, digits)}; }

}  // namespace abceval
