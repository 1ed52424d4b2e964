// The core's steps checked over their whole domains, each against a
// reference that shares no code with the program:
//
// - text: the fixed-point text of every binary32 value below 2^32 in
//   magnitude, both signs, the subnormals included (2,667,577,344 values),
//   read back (its shape and its sign and number of millionths) against an
//   exact computation of the value's millionths in 128-bit integers; the
//   reference's text from those, and the reading back, are first checked
//   against the C library's %.6f;
// - exact: the exact text of every binary32 value below 2^32 in magnitude
//   that is a multiple of 2^-23 (every value the program makes is one),
//   both signs, and zero (553,648,127 values), read back (its shape, its
//   sign and its value times 10^23) against the value times 10^23 as a
//   128-bit integer; the reference's text from that integer, with its
//   decimals cut after the last one not zero, and the reading back, are
//   first checked against the C library's %.23f;
// - roots: rounded_root at every switch point. It is monotone, since it is
//   a correct rounding by the three steps that evaluate.hpp states and
//   steps_test.cpp checks, so it is right for every radicand of the range
//   exactly when, for each single-precision value r from 1 up, the least d
//   whose root rounds to r or more, worked out from r alone, gives r or more
//   and d - 1 gives less. Where the roots of neighbouring integers lie more
//   than a step apart, several values share one d; above that, d gives r
//   and d - 1 the value below it;
// - integers: rounded_difference for every integer difference of magnitude
//   below 2^31, against the processor's conversion of the integer to float:
//   that is t whenever t2 is 2^24 or more (t2 is then an integer).
//
// They link the core as the program does, without the quick suite's
// checked preconditions: what is checked here is the code that ships.
//
// Usage: exhaustive [text] [exact] [roots] [integers]   (all by default).
// Prints what each check covered and how long it took, and when a check
// fails, how long it took to find the first failure; exits 1 on any.
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <string>

#include "core/evaluate.hpp"
#include "core/fixed.hpp"
#include "cores.hpp"
#include "reference.hpp"

using namespace abceval;
using u128 = unsigned __int128;

namespace {

const auto start = std::chrono::steady_clock::now();

double seconds() { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); }

std::atomic<long long> failures{0};
std::atomic<bool> failed_once{false};
std::mutex report_lock;

void fail(const char* what, const std::string& given, const std::string& got, const std::string& want) {
  if (!failed_once.exchange(true)) std::printf("first failure after %.1f s\n", seconds());
  if (failures.fetch_add(1) >= 10) return;
  std::lock_guard<std::mutex> hold(report_lock);
  std::printf("FAIL %s for %s: got %s, want %s\n", what, given.c_str(), got.c_str(), want.c_str());
}

std::string hex_bits(std::uint32_t bits) { return reference::hex(std::bit_cast<float>(bits)); }

// The value's exact number of millionths: m * 2^e * 10^6, rounded to the
// nearest integer, ties to even. m * 10^6 is below 2^44, so 64 bits hold it
// shifted left by e <= 8; shifted right by 64 or more it is below half a
// unit (2^63 and more), and rounds to 0.
std::uint64_t reference_millionths(std::uint32_t bits) {
  const unsigned field = (bits >> 23) & 0xFFu;
  const std::uint64_t m = field == 0 ? bits & 0x7F'FFFFu : (bits & 0x7F'FFFFu) | 0x80'0000u;
  const int e = field == 0 ? -149 : static_cast<int>(field) - 150;
  const std::uint64_t exact = m * 1'000'000u;
  if (e >= 0) return exact << e;
  const int shift = -e;
  if (shift >= 64) return 0;
  std::uint64_t millionths = exact >> shift;
  const std::uint64_t rest = exact - (millionths << shift);
  const std::uint64_t half = std::uint64_t{1} << (shift - 1);
  if (rest > half || (rest == half && (millionths & 1) != 0)) ++millionths;
  return millionths;
}

// The value's text: the digits of its millionths with the point six places
// from the right, after a "-" where the sign bit is set.
std::size_t reference_text(std::uint32_t bits, char* out) {
  auto n = reference_millionths(bits);
  char digits[32];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
    if (count == 6) digits[count++] = '.';
  } while (n != 0 || count < 8);
  std::size_t length = 0;
  if ((bits >> 31) != 0) out[length++] = '-';
  while (count != 0) out[length++] = digits[--count];
  return length;
}

// The sign and the millionths that a text has the shape to give, read
// back: -?(0|[1-9][0-9]*)\.[0-9]{6} with at most 13 integer digits, so that
// the millionths stay below 2^64 (a value here has at most 10); false for
// any other text. The shape and these two fix the text, byte for byte, as the
// reference writes it: reading the program's text back and comparing
// numbers checks what comparing it with the reference's text checks, and
// takes no division per digit.
bool read_back(const char* text, std::size_t length, bool& negative, std::uint64_t& millionths) {
  std::size_t i = 0;
  negative = length != 0 && text[0] == '-';
  i += negative ? 1 : 0;
  const std::size_t point = length >= 8 ? length - 7 : 0;
  if (point <= i || text[point] != '.') return false;
  if (text[i] == '0' && point != i + 1) return false;  // a leading zero
  if (point - i > 13) return false;
  // The digits before the point, then the six after it.
  std::uint64_t n = 0;
  unsigned bad = 0;
  for (; i != point; ++i) {
    const unsigned digit = static_cast<unsigned>(static_cast<unsigned char>(text[i])) - '0';
    bad |= digit > 9 ? 1u : 0u;
    n = n * 10 + digit;
  }
  for (i = point + 1; i != length; ++i) {
    const unsigned digit = static_cast<unsigned>(static_cast<unsigned char>(text[i])) - '0';
    bad |= digit > 9 ? 1u : 0u;
    n = n * 10 + digit;
  }
  millionths = n;
  return bad == 0;
}

// The reference itself, against the C library's %.6f of the value widened
// to double, on a sample of every kind of value in the domain; and the
// reading back of a text, which must give the reference's sign and
// millionths from its text and refuse every text of another shape.
void check_the_text_reference() {
  const char* const misshapen[] = {"", ".000000", "-.000000", "00.000000", "01.000000", "1.00000", "1.0000000",
                                   "1,000000", "1.00000x", "--1.000000", "+1.000000", "1.000 00", "123456789012345.000000"};
  for (const char* text : misshapen) {
    bool negative = false;
    std::uint64_t millionths = 0;
    if (read_back(text, std::strlen(text), negative, millionths)) fail("reading back", text, "read", "refused");
  }
  std::mt19937 gen(20261222);
  for (int i = 0; i != 1'000'000; ++i) {
    const auto bits = static_cast<std::uint32_t>((gen() & 0x8000'0000u) | (gen() % 159) << 23 | (gen() & 0x7F'FFFFu));
    char mine[64];
    const std::string ours(mine, reference_text(bits, mine));
    char theirs[64];
    std::snprintf(theirs, sizeof theirs, "%.6f", static_cast<double>(std::bit_cast<float>(bits)));
    if (ours != theirs) fail("the text reference", hex_bits(bits), ours, theirs);
    bool negative = false;
    std::uint64_t millionths = 0;
    if (!read_back(mine, ours.size(), negative, millionths) || negative != ((bits >> 31) != 0) ||
        millionths != reference_millionths(bits)) {
      fail("reading back", ours, "other", "the reference's sign and millionths");
    }
  }
}

// Values below 2^32 in magnitude: biased exponents 0..158, both signs.
constexpr std::uint64_t text_values = std::uint64_t{2} * 159 << 23;

long long check_texts(int k, int n) {
  const std::uint64_t first = text_values * static_cast<std::uint64_t>(k) / static_cast<std::uint64_t>(n);
  const std::uint64_t last = text_values * static_cast<std::uint64_t>(k + 1) / static_cast<std::uint64_t>(n);
  for (std::uint64_t i = first; i != last; ++i) {
    const std::uint64_t half = text_values / 2;
    const auto bits = static_cast<std::uint32_t>((i >= half ? 0x8000'0000u : 0u) | (i >= half ? i - half : i));
    char got[fixed_max];
    const std::size_t length = fixed(Single{bits}, got);
    bool negative = false;
    std::uint64_t millionths = 0;
    if (!read_back(got, length, negative, millionths) || negative != ((bits >> 31) != 0) ||
        millionths != reference_millionths(bits)) {
      char want[64];
      fail("text", hex_bits(bits), std::string(got, length), std::string(want, reference_text(bits, want)));
    }
  }
  return static_cast<long long>(last - first);
}

// The value's exact text from the value times 10^23, an integer for a
// multiple of 2^-23: m * 5^23 * 2^(e + 23), below 2^109; its digits with the
// point 23 places from the right, then the zeros past the sixth decimal cut.
// Returns the length written to out (64 bytes at least).
std::size_t reference_exact(std::uint32_t bits, char* out) {
  const unsigned field = (bits >> 23) & 0xFFu;
  const std::uint64_t m = field == 0 ? bits & 0x7F'FFFFu : (bits & 0x7F'FFFFu) | 0x80'0000u;
  const int e = (field == 0 ? -149 : static_cast<int>(field) - 150) + 23;
  constexpr std::uint64_t five_to_23 = 11920928955078125u;
  u128 n = static_cast<u128>(m) * five_to_23;
  n = e >= 0 ? n << e : n >> -e;  // the caller gives only multiples of 2^-23
  char digits[48];
  int count = 0;
  // n < 2^109: its last 16 digits from n mod 10^16, the rest from n / 10^16,
  // below 2^56, both in 64 bits (one 128-bit division, not one a digit).
  constexpr std::uint64_t ten_to_16 = 10'000'000'000'000'000u;
  std::uint64_t low = static_cast<std::uint64_t>(n % ten_to_16);
  std::uint64_t high = static_cast<std::uint64_t>(n / ten_to_16);
  for (; count != 16; low /= 10) digits[count++] = static_cast<char>('0' + static_cast<int>(low % 10));
  // At least 24 digits: one before the point.
  do {
    digits[count++] = static_cast<char>('0' + static_cast<int>(high % 10));
    high /= 10;
  } while (high != 0 || count < 24);
  int cut = 0;  // trailing zeros to drop, leaving six decimals at least
  while (cut < 17 && digits[cut] == '0') ++cut;
  std::size_t length = 0;
  if ((bits >> 31) != 0 && m != 0) out[length++] = '-';
  for (int i = count - 1; i >= cut; --i) {
    out[length++] = digits[i];
    if (i == 23) out[length++] = '.';
  }
  return length;
}

// The value times 10^23 of a multiple of 2^-23: m * 5^23 * 2^(e + 23).
u128 reference_scaled(std::uint32_t bits) {
  const unsigned field = (bits >> 23) & 0xFFu;
  const std::uint64_t m = field == 0 ? bits & 0x7F'FFFFu : (bits & 0x7F'FFFFu) | 0x80'0000u;
  const int e = (field == 0 ? -149 : static_cast<int>(field) - 150) + 23;
  const u128 n = static_cast<u128>(m) * 11920928955078125u;  // 5^23
  return e >= 0 ? n << e : n >> -e;
}

// The sign and the value times 10^23 that an exact text has the shape to
// give, read back: -?(0|[1-9][0-9]{0,9})\.[0-9]{6,23}, its last decimal not
// 0 past the sixth; false for any other text. The shape and these two fix
// the text, byte for byte, as the reference writes it (its decimals are the
// fewest, from six, that the value needs): reading the program's text back
// and comparing numbers checks what comparing it with the reference's text
// checks, and takes no division.
bool read_back_exact(const char* text, std::size_t length, bool& negative, u128& scaled) {
  std::size_t i = 0;
  negative = length != 0 && text[0] == '-';
  i += negative ? 1 : 0;
  std::size_t point = i;
  while (point != length && text[point] != '.') ++point;
  if (point == length || point == i || point - i > 10) return false;
  if (text[i] == '0' && point != i + 1) return false;  // a leading zero
  const std::size_t decimals = length - point - 1;
  if (decimals < 6 || decimals > 23 || (decimals > 6 && text[length - 1] == '0')) return false;
  // The whole part, then the 23 decimals (those past the text's as 0s) in
  // two parts of 11 and 12, each in 64 bits; joined in 128.
  constexpr std::uint64_t powers[13] = {1, 10, 100, 1'000, 10'000, 100'000, 1'000'000, 10'000'000, 100'000'000,
                                        1'000'000'000, 10'000'000'000, 100'000'000'000, 1'000'000'000'000};
  std::uint64_t whole = 0;
  std::uint64_t high = 0;  // decimals 1 to 11
  std::uint64_t low = 0;   // decimals 12 to 23
  unsigned bad = 0;
  for (; i != point; ++i) {
    const unsigned digit = static_cast<unsigned>(static_cast<unsigned char>(text[i])) - '0';
    bad |= digit > 9 ? 1u : 0u;
    whole = whole * 10 + digit;
  }
  const std::size_t split = point + 1 + (decimals < 11 ? decimals : 11);
  for (i = point + 1; i != split; ++i) {
    const unsigned digit = static_cast<unsigned>(static_cast<unsigned char>(text[i])) - '0';
    bad |= digit > 9 ? 1u : 0u;
    high = high * 10 + digit;
  }
  for (; i != length; ++i) {
    const unsigned digit = static_cast<unsigned>(static_cast<unsigned char>(text[i])) - '0';
    bad |= digit > 9 ? 1u : 0u;
    low = low * 10 + digit;
  }
  if (bad != 0) return false;
  high *= powers[11 - (split - point - 1)];
  low *= powers[12 - (length - split)];
  scaled = (static_cast<u128>(whole) * powers[11] + high) * powers[12] + low;
  return true;
}

// The reference itself, against the C library's %.23f, which glibc prints
// exactly, on a sample of the domain; and the reading back, which must give
// the reference's sign and value from its text and refuse every text of
// another shape.
void check_the_exact_reference() {
  const char* const misshapen[] = {"", ".000000", "00.000000", "01.5", "1.00000", "1.0000000", "1.5000000",
                                   "1,000000", "1.00000x", "+1.000000", "12345678901.000000",
                                   "1.000000000000000000000001", "--1.000000"};
  for (const char* text : misshapen) {
    bool negative = false;
    u128 scaled = 0;
    if (read_back_exact(text, std::strlen(text), negative, scaled)) fail("reading back", text, "read", "refused");
  }
  std::mt19937 gen(20261225);
  for (int i = 0; i != 1'000'000; ++i) {
    const auto field = static_cast<std::uint32_t>(127 + gen() % 32);
    const auto bits = static_cast<std::uint32_t>((gen() & 0x8000'0000u) | field << 23 | (gen() & 0x7F'FFFFu));
    char theirs[80];
    std::snprintf(theirs, sizeof theirs, "%.23f", static_cast<double>(std::bit_cast<float>(bits)));
    std::string cut = theirs;
    while (cut.size() - cut.find('.') > 7 && cut.back() == '0') cut.pop_back();
    char mine[64];
    const std::string ours(mine, reference_exact(bits, mine));
    if (ours != cut) fail("the exact reference", hex_bits(bits), ours, cut);
    bool negative = false;
    u128 scaled = 0;
    if (!read_back_exact(mine, ours.size(), negative, scaled) || negative != ((bits >> 31) != 0) ||
        scaled != reference_scaled(bits)) {
      fail("reading back", ours, "other", "the reference's sign and value");
    }
  }
}

// The multiples of 2^-23 below 2^32: for each biased exponent f of 1..158,
// the fractions whose value m * 2^(f - 150) keeps no bit below 2^-23, that
// is, those that are multiples of 2^(127 - f) where f < 127. Then zero.
long long check_exacts(int k, int n) {
  long long checked = 0;
  for (std::uint32_t f = 1; f != 159; ++f) {
    if (f < 104) continue;  // m would need more than 23 trailing zeros
    const std::uint32_t step = f < 127 ? std::uint32_t{1} << (127 - f) : 1;
    const std::uint32_t count = (std::uint32_t{1} << 23) / step;
    const std::uint32_t first = static_cast<std::uint32_t>(std::uint64_t{count} * static_cast<std::uint64_t>(k) / static_cast<std::uint64_t>(n));
    const std::uint32_t last = static_cast<std::uint32_t>(std::uint64_t{count} * static_cast<std::uint64_t>(k + 1) / static_cast<std::uint64_t>(n));
    for (std::uint32_t j = first; j != last; ++j) {
      for (const std::uint32_t sign : {0u, 0x8000'0000u}) {
        const std::uint32_t bits = sign | f << 23 | j * step;
        char got[exact_max];
        const std::size_t length = exact(Single{bits}, got);
        bool negative = false;
        u128 scaled = 0;
        if (!read_back_exact(got, length, negative, scaled) || negative != (sign != 0) ||
            scaled != reference_scaled(bits)) {
          char want[64];
          fail("exact text", hex_bits(bits), std::string(got, length), std::string(want, reference_exact(bits, want)));
        }
        ++checked;
      }
    }
  }
  if (k == 0) {
    char got[exact_max];
    const std::string zero(got, exact(Single{0}, got));
    if (zero != "0.000000") fail("exact text", "0", zero, "0.000000");
    ++checked;
  }
  return checked;
}

// The largest radicand: all three inputs -32768.
constexpr std::uint64_t largest_d = 3 * (std::uint64_t{1} << 60) + 3 * (std::uint64_t{1} << 30);

// The least d whose root rounds to the value with these bits or more, for
// values of at least 1 (and below 2^32): from the midpoint between it and
// the value below, squared exactly.
std::uint64_t switch_point(std::uint32_t bits) {
  const std::uint64_t q = (bits & 0x7F'FFFFu) | 0x80'0000u;
  const int e = static_cast<int>((bits >> 23) & 0xFFu) - 150;  // r = q * 2^e
  // In units of 2^(e-2): r is 4q, and the midpoint 4q - 2, or 4q - 1 where r
  // is a power of two and the step below it is half as wide.
  const std::uint64_t mid = q == 0x80'0000u ? 4 * q - 1 : 4 * q - 2;
  const u128 square = static_cast<u128>(mid) * mid;  // midpoint^2 * 2^(4 - 2e)
  const int shift = 4 - 2 * e;
  // At an exact tie the even significand wins: r's when q is even.
  const bool r_wins_a_tie = (q & 1) == 0;
  if (shift <= 0) {
    const auto whole = static_cast<std::uint64_t>(square << -shift);
    return r_wins_a_tie ? whole : whole + 1;
  }
  const auto whole = static_cast<std::uint64_t>(square >> shift);
  const bool fraction = (square & ((static_cast<u128>(1) << shift) - 1)) != 0;
  if (fraction) return whole + 1;
  return r_wins_a_tie ? whole : whole + 1;
}

// The values from 1.0 (bits 0x3F800000) up to the root of the largest d.
long long check_roots(int k, int n, std::uint32_t last_bits) {
  const std::uint32_t first_bits = 0x3F80'0000u;
  const std::uint64_t span = last_bits - first_bits + 1;
  const auto share = [&](int i) {
    return static_cast<std::uint32_t>(first_bits +
                                      span * static_cast<std::uint64_t>(i) / static_cast<std::uint64_t>(n));
  };
  const std::uint32_t from = share(k);
  const std::uint32_t to = share(k + 1);
  for (std::uint32_t bits = from; bits != to; ++bits) {
    const std::uint64_t d = switch_point(bits);
    // Positive values order as their bits do.
    const Single at = rounded_root(d);
    const Single before = rounded_root(d - 1);
    if (at.bits < bits) {
      fail("root at its switch point", std::to_string(d), hex_bits(at.bits), "at least " + hex_bits(bits));
    }
    if (before.bits >= bits) {
      fail("root just below its switch point", std::to_string(d - 1), hex_bits(before.bits),
           "less than " + hex_bits(bits));
    }
  }
  return to - from;
}

// n = x - y with x = n mod 256 and y a multiple of 256 below 2^31 + 256:
// both are single-precision values, as rounded_difference requires.
long long check_integers(int k, int n) {
  const std::int64_t first = -(std::int64_t{1} << 31) + 1;
  const std::int64_t count = (std::int64_t{1} << 32) - 1;
  const std::int64_t from = first + count * k / n;
  const std::int64_t to = first + count * (k + 1) / n;
  for (std::int64_t i = from; i != to; ++i) {
    const std::int64_t x = i & 255;
    const std::int64_t y = x - i;
    const Single got =
        rounded_difference(reference::single(static_cast<float>(x)), reference::single(static_cast<float>(y)));
    const auto want = static_cast<float>(i);
    if (got.bits != reference::bits(want))
      fail("integer difference", std::to_string(i), hex_bits(got.bits), reference::hex(want));
  }
  return to - from;
}

bool wanted(int argc, char** argv, const char* name) {
  if (argc <= 1) return true;
  for (int i = 1; i != argc; ++i) {
    if (std::strcmp(argv[i], name) == 0) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::printf("threads: %d\n", cores());
  if (wanted(argc, argv, "text")) {
    check_the_text_reference();
    const double begun = seconds();
    const long long n = on_all_cores(check_texts);
    std::printf("exhaustive: the text of every binary32 below 2^32, both signs: %lld checked (%.1f s)\n", n,
                seconds() - begun);
  }
  if (wanted(argc, argv, "exact")) {
    check_the_exact_reference();
    const double begun = seconds();
    const long long n = on_all_cores(check_exacts);
    std::printf("exhaustive: the exact text of every multiple of 2^-23 below 2^32, both signs: %lld checked (%.1f s)\n",
                n, seconds() - begun);
  }
  if (wanted(argc, argv, "roots")) {
    const double begun = seconds();
    const std::uint32_t last = rounded_root(largest_d).bits;
    // The top of the range: past the last switch point the function stays
    // at this value, which must be the root of the largest radicand.
    if (!reference::is_rounded_root(largest_d, std::bit_cast<float>(last))) {
      fail("root of the largest radicand", std::to_string(largest_d), hex_bits(last), "its rounded root");
    }
    const long long n = on_all_cores([last](int k, int threads) { return check_roots(k, threads, last); });
    std::printf("exhaustive: the root at every switch point up to the largest radicand: %lld checked (%.1f s)\n", n,
                seconds() - begun);
  }
  if (wanted(argc, argv, "integers")) {
    const double begun = seconds();
    const long long n = on_all_cores(check_integers);
    std::printf("exhaustive: every integer difference below 2^31 rounded to single: %lld checked (%.1f s)\n", n,
                seconds() - begun);
  }
  const long long failed = failures.load();
  std::printf("exhaustive: %lld failures; %.1f s in all\n", failed, seconds());
  return failed == 0 ? 0 : 1;
}
