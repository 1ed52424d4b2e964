// The pure parts' tables of cases, checked by a program that runs where
// GoogleTest cannot: inside DOS, built by the same 16-bit toolchain as
// abceval.com. Built for the host too, where its output must be the same
// byte for byte but for the line ends.
//
// It prints one line per failure, then a line per block of sampled triples
// with a hash of their results' bits and texts, then a summary. The status
// is 0 when every row held.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "console.hpp"
#include "core/evaluate.hpp"
#include "core/fixed.hpp"
#include "core/read_values.hpp"
#include "core_cases.hpp"

using namespace abceval;

namespace {

// A line of text in the making; long enough for any line printed here.
class Line {
 public:
  Line& operator<<(std::string_view s) {
    for (const char ch : s) {
      if (size_ != sizeof text_) text_[size_++] = ch;
    }
    return *this;
  }
  Line& operator<<(long long v) {
    char digits[24];
    std::size_t n = 0;
    const bool negative = v < 0;
    auto magnitude = negative ? 0 - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    do {
      digits[n++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    if (negative) *this << "-";
    while (n != 0) *this << std::string_view(&digits[--n], 1);
    return *this;
  }
  Line& hex(std::uint64_t v) {
    for (int shift = 60; shift >= 0; shift -= 4) *this << std::string_view(&"0123456789abcdef"[v >> shift & 15], 1);
    return *this;
  }
  void print() {
    *this << console::line_end();
    console::write_output(text_, size_);
  }

 private:
  char text_[200];
  std::size_t size_ = 0;
};

std::size_t length(const char* s) {
  std::size_t n = 0;
  while (s[n] != '\0') ++n;
  return n;
}

// The string's text. (No C library here: nothing may call strlen or memcmp,
// as string_view's own conversion and comparison would.)
std::string_view view(const char* s) { return {s, length(s)}; }

bool same(std::string_view x, std::string_view y) {
  if (x.size() != y.size()) return false;
  for (std::size_t i = 0; i != x.size(); ++i) {
    if (x[i] != y[i]) return false;
  }
  return true;
}

std::string_view text_of(Single v, char (&buffer)[fixed_max]) { return {buffer, fixed(v, buffer)}; }

int failures = 0;
int checked = 0;

void expect_text(std::string_view what, long long a, long long b, long long c, Single got, const char* want) {
  ++checked;
  char buffer[fixed_max];
  const std::string_view text = text_of(got, buffer);
  if (same(text, view(want))) return;
  ++failures;
  Line line;
  line << "FAIL " << what << " " << a << " " << b << " " << c << ": " << text << ", want " << view(want);
  line.print();
}

void check_known_rows() {
  for (const cases::Row& row : cases::known_rows) {
    const Results r = evaluate(row.a, row.b, row.c);
    expect_text("t1", row.a, row.b, row.c, r.t1, row.t1);
    expect_text("t2", row.a, row.b, row.c, r.t2, row.t2);
    expect_text("t", row.a, row.b, row.c, r.t, row.t);
  }
}

void check_numbers(const cases::Number* first, const cases::Number* last) {
  for (; first != last; ++first) {
    ++checked;
    ByteSource in(first->text, length(first->text));
    const Values v = read_values(in);
    if (v.count == 1 && v.a == first->value) continue;
    ++failures;
    Line line;
    line << "FAIL read \"" << view(first->text) << "\": " << v.a << " (" << v.count << " values), want "
         << first->value;
    line.print();
  }
}

void check_texts(const cases::Text* first, const cases::Text* last) {
  for (; first != last; ++first) {
    ++checked;
    char buffer[fixed_max];
    const std::string_view text = text_of(Single{std::bit_cast<std::uint32_t>(first->value)}, buffer);
    if (same(text, view(first->text))) continue;
    ++failures;
    Line line;
    line << "FAIL text: " << text << ", want " << view(first->text);
    line.print();
  }
}

// Division of 64-bit integers, which a 16-bit target does by a routine of
// its own: the quotients and remainders the compiler worked out itself.
struct Division {
  std::uint64_t n, d, q, r;
};

constexpr Division division(std::uint64_t n, std::uint64_t d) { return {n, d, n / d, n % d}; }

constexpr Division divisions[] = {
    division(0, 1),
    division(1, 1),
    division(9, 10),
    division(10, 10),
    division(1'859'775'360'000'000, 10),
    division(0xFFFF'FFFF'FFFF'FFFFu, 1),
    division(0xFFFF'FFFF'FFFF'FFFFu, 10),
    division(0xFFFF'FFFF'FFFF'FFFFu, 0xFFFF'FFFF'FFFF'FFFFu),
    division(0xFFFF'FFFF'FFFF'FFFEu, 0xFFFF'FFFF'FFFF'FFFFu),
    // A divisor past 2^63: a quotient of at most one.
    division(0xFFFF'FFFF'FFFF'FFFFu, 0x8000'0000'0000'0001u),
    division(0x8000'0000'0000'0000u, 3),
    division(0x1'0000'0000u, 0xFFFF'FFFFu),
    division(0x0123'4567'89AB'CDEFu, 0x1'0000'0001u),
};

void check_divisions() {
  for (const Division& row : divisions) {
    ++checked;
    // Through volatile, so that the division happens here at run time.
    volatile std::uint64_t n = row.n;
    volatile std::uint64_t d = row.d;
    const std::uint64_t q = n / d;
    const std::uint64_t r = n % d;
    if (q == row.q && r == row.r) continue;
    ++failures;
    Line line;
    line << "FAIL divide ";
    line.hex(row.n) << " by ";
    line.hex(row.d) << ": ";
    line.hex(q) << " rest ";
    line.hex(r);
    line.print();
  }
}

// Triples over the whole 16-bit range from a fixed generator, hashed in
// blocks: a difference from the host's run points at its block.
constexpr int sample_blocks = 16;
constexpr int block_size = 256;

void print_sample() {
  std::uint32_t state = 2026;
  const auto next16 = [&state] {
    state = state * 1'664'525u + 1'013'904'223u;
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(state >> 16) - 0x8000);
  };
  for (int block = 0; block != sample_blocks; ++block) {
    std::uint64_t hash = 0xCBF2'9CE4'8422'2325u;  // FNV-1a
    const auto mix = [&hash](std::string_view bytes) {
      for (const char ch : bytes) hash = (hash ^ static_cast<unsigned char>(ch)) * 0x100'0000'01B3u;
    };
    for (int i = 0; i != block_size; ++i) {
      const std::int16_t a = next16();
      const std::int16_t b = next16();
      const std::int16_t c = next16();
      const Results r = evaluate(a, b, c);
      for (const Single v : {r.t1, r.t2, r.t}) {
        const auto bits = std::bit_cast<std::array<char, sizeof v>>(v);
        mix({bits.data(), bits.size()});
        char buffer[fixed_max];
        mix(text_of(v, buffer));
      }
    }
    Line line;
    line << "sample block " << block << ": ";
    line.hex(hash);
    line.print();
  }
}

}  // namespace

int main() {
  check_known_rows();
  check_numbers(std::begin(cases::wrapping_numbers), std::end(cases::wrapping_numbers));
  check_numbers(std::begin(cases::saturating_numbers), std::end(cases::saturating_numbers));
  check_texts(std::begin(cases::plain_texts), std::end(cases::plain_texts));
  check_texts(std::begin(cases::tied_texts), std::end(cases::tied_texts));
  check_divisions();
  print_sample();
  Line line;
  line << checked << " cases checked, " << failures << " failures, " << sample_blocks * block_size
       << " triples sampled";
  line.print();
  return failures == 0 ? 0 : 1;
}
