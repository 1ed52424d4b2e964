#include "cli/batch.hpp"

#include <initializer_list>


namespace abceval {

std::string_view row_text(const Results& r, std::string_view between, std::string_view end, char (&room)[row_room]) {
  std::size_t n = 0;
  const Single values[] = {r.t1, r.t2, r.t};
  for (int i = 0; i != 3; ++i) {
    n += fixed(values[i], room + n);
    for (const char ch : i == 2 ? end : between) room[n++] = ch;
  }
  return {room, n};
}

std::string_view decimal(std::uint32_t n, char (&digits)[10]) {
  std::size_t at = sizeof digits;
  do {
    digits[--at] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  return {digits + at, sizeof digits - at};
}

namespace {

// Appends the parts to the outcome's message; they fit its room by its size.
void say(BatchOutcome& outcome, std::initializer_list<std::string_view> parts) {
  for (const std::string_view part : parts) {
    for (const char ch : part) outcome.message[outcome.message_size++] = ch;
  }
}

}  // namespace

BatchOutcome run_batch(ByteSource& in, Rows out, std::string_view line_end, Charset charset) {
  BatchOutcome outcome;
  std::uint32_t lines = 0;
  for (;;) {
    std::int16_t v[3] = {};
    int read = 0;
    Scan scan{};
    for (; read != 3; ++read) {
      scan = scan_number(in, lines);
      if (scan.found != Found::number) break;
      v[read] = scan.value;
    }
    if (read != 3) {
      switch (scan.found) {
        case Found::end:
          if (read != 0) {
            outcome.end = BatchEnd::short_input;
            const char count = static_cast<char>('0' + read);
            say(outcome, {"the input ends after ", {&count, 1}, " of a triple's 3 values"});
          }
          break;
        case Found::error:
          outcome.end = BatchEnd::read_error;
          outcome.error = in.error();
          break;
        default: {
          outcome.end = BatchEnd::bad_input;
          char digits[10];
          char word[quoted_room];
          const std::string_view quoted = quote_word(in, scan.sign, charset, word);
          if (in.error() != 0) {
            // The word may go on past the failed read: the failure is what to say.
            outcome.end = BatchEnd::read_error;
            outcome.error = in.error();
            break;
          }
          say(outcome, {"line ", decimal(lines + 1, digits), ": '", quoted, "' is not a number"});
          break;
        }
      }
      return outcome;
    }
    char room[row_room];
    if (!out.put(out.context, row_text(evaluate(v[0], v[1], v[2]), "\t", line_end, room))) {
      outcome.end = BatchEnd::write_error;
      return outcome;
    }
  }
}

}  // namespace abceval
