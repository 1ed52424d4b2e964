// The explanation against the tests' own computation of every number in it:
// the pair sum in plain 64-bit integers, S by the other formula, D and both
// shortcuts by the processor's doubles, the values around the root by its
// floats placed by exact comparisons of squares, the root's decimals by
// 128-bit squares, and every exact decimal text by long multiplication in
// decimal digits (no code of the program's own).
#include "cli/explain.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <cstdio>
#include <cstring>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core_cases.hpp"
#include "reference.hpp"

using namespace abceval;

namespace {

struct Step {
  std::string text;
  Mark mark;
  StepKind kind;
  std::vector<StepNumber> numbers;
};

std::vector<Step> steps_of(const std::string& typed) {
  ByteSource in(typed.data(), typed.size());
  const Values values = read_values(in);
  std::vector<Step> steps;
  explain(values, {[](void* context, const abceval::Step& step) {
                     static_cast<std::vector<Step>*>(context)->push_back(
                         {std::string(step.text), step.mark, step.kind,
                          std::vector<StepNumber>(step.numbers, step.numbers + step.count)});
                   },
                   &steps});
  return steps;
}

// q * 2^e exactly in decimal, by schoolbook multiplication of decimal
// digits: q * 5^-e with the point -e digits from its end, or q * 2^e.
std::string exact_decimal(std::uint64_t q, int e, bool negative = false) {
  std::vector<int> digits;  // least significant first
  for (std::uint64_t n = q; n != 0; n /= 10) digits.push_back(static_cast<int>(n % 10));
  const auto times = [&digits](int k) {
    int carry = 0;
    for (int& d : digits) {
      const int v = d * k + carry;
      d = v % 10;
      carry = v / 10;
    }
    for (; carry != 0; carry /= 10) digits.push_back(carry % 10);
  };
  for (int i = 0; i < e; ++i) times(2);
  for (int i = 0; i < -e; ++i) times(5);
  const std::size_t point = e < 0 ? static_cast<std::size_t>(-e) : 0;
  while (digits.size() <= point) digits.push_back(0);
  std::string text = q != 0 && negative ? "-" : "";
  for (std::size_t i = digits.size(); i-- > point;) text += static_cast<char>('0' + digits[i]);
  std::string fraction;
  for (std::size_t i = point; i-- > 0;) fraction += static_cast<char>('0' + digits[i]);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  return fraction.empty() ? text : text + "." + fraction;
}

std::string exact_text(double v) {
  int e = 0;
  const double m = std::frexp(std::fabs(v), &e);  // |v| = m * 2^e, m in [0.5, 1)
  const auto q = static_cast<std::uint64_t>(std::ldexp(m, 64 - 11));
  return exact_decimal(q, e - 53, v < 0);
}

std::string exact_text(float v) { return exact_text(static_cast<double>(v)); }

// The floats around sqrt(d) for d >= 1, as trace_test finds them.
struct Around {
  float below, above;
  int place;  // the sign of sqrt(d) - midpoint; 2 when sqrt(d) is below itself
};

int compare_with_square(std::uint64_t d, float v) {
  int e = 0;
  const double m = std::frexp(static_cast<double>(v), &e);
  return reference::compare_with_square(d, static_cast<std::uint64_t>(std::ldexp(m, 24)), e - 24);
}

Around around_root(std::uint64_t d) {
  const float infinity = std::numeric_limits<float>::infinity();
  float below = reference::as_single(static_cast<float>(std::sqrt(static_cast<double>(d))));
  while (compare_with_square(d, below) < 0) below = std::nextafter(below, 0.0f);
  while (compare_with_square(d, std::nextafter(below, infinity)) >= 0) below = std::nextafter(below, infinity);
  if (compare_with_square(d, below) == 0) return {below, below, 2};
  const float above = std::nextafter(below, infinity);
  int e = 0;
  const double m = std::frexp(static_cast<double>(below), &e);
  const auto q = static_cast<std::uint64_t>(std::ldexp(m, 24));
  return {below, above, reference::compare_with_square(d, 2 * q + 1, e - 25)};
}

// sqrt(d) rounded once to a float, found from the processor's root and
// moved to the value that the exact check accepts.
float rounded_root(std::uint64_t d) {
  if (d == 0) return 0.0f;
  float f = reference::as_single(static_cast<float>(std::sqrt(static_cast<double>(d))));
  for (int step = 0; !reference::is_rounded_root(d, f); ++step) {
    if (step > 4) ADD_FAILURE() << "no rounded root near " << f << " for " << d;
    if (step > 4) break;
    const float down = std::nextafter(f, 0.0f);
    f = reference::is_rounded_root(d, down) ? down : std::nextafter(f, 2 * f);
  }
  return f;
}

std::string apart(std::int64_t n, const std::string& what) {
  return std::to_string(n < 0 ? -n : n) + (n < 0 ? " less than " : " more than ") + what;
}

// An unsigned number of any size, in 32-bit limbs, least significant
// first: the root's decimals are checked by squares past 128 bits, on
// 32-bit processors too.
struct Big {
  std::vector<std::uint32_t> limbs;

  explicit Big(std::uint64_t n = 0) {
    for (; n != 0; n >>= 32) limbs.push_back(static_cast<std::uint32_t>(n));
  }

  Big times(std::uint32_t k) const {
    Big r;
    std::uint64_t carry = 0;
    for (const std::uint32_t limb : limbs) {
      carry += std::uint64_t{limb} * k;
      r.limbs.push_back(static_cast<std::uint32_t>(carry));
      carry >>= 32;
    }
    if (carry != 0) r.limbs.push_back(static_cast<std::uint32_t>(carry));
    return r;
  }

  Big times(const Big& other) const {
    Big r;
    r.limbs.assign(limbs.size() + other.limbs.size(), 0);
    for (std::size_t i = 0; i != limbs.size(); ++i) {
      std::uint64_t carry = 0;
      for (std::size_t j = 0; j != other.limbs.size(); ++j) {
        carry += std::uint64_t{limbs[i]} * other.limbs[j] + r.limbs[i + j];
        r.limbs[i + j] = static_cast<std::uint32_t>(carry);
        carry >>= 32;
      }
      r.limbs[i + other.limbs.size()] = static_cast<std::uint32_t>(carry);
    }
    r.trim();
    return r;
  }

  Big times_ten_to(int k) const {
    Big r = *this;
    for (int i = 0; i < k; ++i) r = r.times(10);
    return r;
  }

  // Up to 31 doublings a product: each is one pass over the limbs.
  Big times_two_to(int k) const {
    Big r = *this;
    for (; k > 0; k -= 31) r = r.times(std::uint32_t{1} << (k < 31 ? k : 31));
    return r;
  }

  void trim() {
    while (!limbs.empty() && limbs.back() == 0) limbs.pop_back();
  }

  Big plus(const Big& other) const {
    Big r;
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i != std::max(limbs.size(), other.limbs.size()); ++i) {
      carry += std::uint64_t{i < limbs.size() ? limbs[i] : 0u} + (i < other.limbs.size() ? other.limbs[i] : 0u);
      r.limbs.push_back(static_cast<std::uint32_t>(carry));
      carry >>= 32;
    }
    if (carry != 0) r.limbs.push_back(static_cast<std::uint32_t>(carry));
    return r;
  }

  // This less other, for other at most this.
  Big minus(const Big& other) const {
    Big r;
    std::uint64_t borrow = 0;
    for (std::size_t i = 0; i != limbs.size(); ++i) {
      const std::uint64_t take = (i < other.limbs.size() ? other.limbs[i] : 0u) + borrow;
      borrow = std::uint64_t{limbs[i]} < take ? 1 : 0;
      r.limbs.push_back(static_cast<std::uint32_t>((std::uint64_t{limbs[i]} + (borrow << 32)) - take));
    }
    r.trim();
    return r;
  }

  friend bool operator<(const Big& x, const Big& y) {
    if (x.limbs.size() != y.limbs.size()) return x.limbs.size() < y.limbs.size();
    for (std::size_t i = x.limbs.size(); i-- > 0;) {
      if (x.limbs[i] != y.limbs[i]) return x.limbs[i] < y.limbs[i];
    }
    return false;
  }
};

// True when q * 2^e is sqrt(d) rounded to the nearest double, ties to
// even: (2q - 1)^2 <= 4 d 4^-e <= (2q + 1)^2 in exact integers, an end
// taken only by an even q, and q of 53 bits (or 2^53 from a carry, or d 0).
bool is_rounded_double_root(std::uint64_t d, std::uint64_t q, int e) {
  if (d == 0) return q == 0;
  if (q < (std::uint64_t{1} << 52) || q > (std::uint64_t{1} << 53) || e > 0) return false;
  const Big scaled = Big(d).times_two_to(2 - 2 * e);  // 4 d 2^-2e
  const Big low = Big(2 * q - 1).times(Big(2 * q - 1));
  const Big high = Big(2 * q + 1).times(Big(2 * q + 1));
  const bool even = q % 2 == 0;
  const bool above_low = low < scaled || (!(scaled < low) && even);
  const bool below_high = scaled < high || (!(high < scaled) && even);
  return above_low && below_high;
}

// sqrt(d) rounded once to a double: the processor's root, which the x87
// unit may round twice (to 64 bits, then to 53), moved to the value that
// the exact check accepts.
double double_root(std::uint64_t d) {
  const double start = reference::as_double(std::sqrt(static_cast<double>(d)));
  for (const double r : {start, std::nextafter(start, 0.0), std::nextafter(start, 2 * start + 1)}) {
    int e = 0;
    const double m = std::frexp(r, &e);
    if (is_rounded_double_root(d, static_cast<std::uint64_t>(std::ldexp(m, 53)), e - 53)) return r;
  }
  ADD_FAILURE() << "no rounded double root near " << start << " for " << d;
  return start;
}

// A decimal cut after its digits, "X.Y...", read as x / 10^k: its digits
// make x, and k is the count after the point.
struct Cut {
  std::uint64_t x = 0;
  int k = 0;
};

Cut read_cut(const std::string& text, std::size_t start) {
  Cut cut;
  const std::size_t end = text.find("...", start);
  EXPECT_NE(end, std::string::npos) << text;
  if (end == std::string::npos) return cut;
  const std::string shown = text.substr(start, end - start);
  const std::size_t point = shown.find('.');
  EXPECT_NE(point, std::string::npos) << text;
  EXPECT_LE(shown.size(), 20u) << text;  // below 2^64, or too long already
  if (point == std::string::npos || shown.size() > 20) return cut;
  cut.k = static_cast<int>(shown.size() - point - 1);
  for (const char ch : shown) {
    if (ch != '.') cut.x = cut.x * 10 + static_cast<unsigned>(ch - '0');
  }
  return cut;
}

// The midpoint above a float `below` as m * 2^e: (2q + 1) * 2^(e - 25) for
// below = q * 2^(e - 24), q of 24 bits; and sqrt(d) against numbers scaled by
// 10^k and by 2^s, s = max(0, -e), all in exact integers.
struct MidpointOf {
  std::uint64_t m;
  int e;
  explicit MidpointOf(float below) {
    int exponent = 0;
    const double f = std::frexp(static_cast<double>(below), &exponent);
    m = 2 * static_cast<std::uint64_t>(std::ldexp(f, 24)) + 1;
    e = exponent - 25;
  }
  int s() const { return e < 0 ? -e : 0; }
  // mid * 10^k * 2^s
  Big scaled(int k) const { return Big(m).times_ten_to(k).times_two_to(e > 0 ? e : 0); }
};

// Is 10^-k <= |sqrt(d) - mid|? Below the midpoint, sqrt(d) <= mid -
// 10^-k; above it, sqrt(d) >= mid + 10^-k; each squared, in units of
// 10^-k 2^-s (never equal: sqrt(d) is irrational here).
bool apart_by(std::uint64_t d, int k, const MidpointOf& mid, bool below) {
  const Big d_scaled = Big(d).times_ten_to(2 * k).times_two_to(2 * mid.s());
  const Big m = mid.scaled(k);
  const Big unit = Big(1).times_two_to(mid.s());  // far below m
  const Big r = below ? m.minus(unit) : m.plus(unit);
  const Big square = r.times(r);
  return below ? d_scaled < square : square < d_scaled;
}

// "sqrt(D) = X..., " holds the truncation of sqrt(d) to k decimals, for the
// least k at which 10^-k <= |sqrt(d) - mid|: then it stands nearer to
// sqrt(d) than the midpoint does, which is checked apart.
void expect_decimals(const std::string& text, std::uint64_t d, float below_value, bool below) {
  const Cut cut = read_cut(text, text.find("sqrt(D) = ") + 10);
  ASSERT_GE(cut.k, 1) << text;
  // x^2 <= d 100^k < (x + 1)^2.
  const Big scaled = Big(d).times_ten_to(2 * cut.k);
  EXPECT_FALSE(scaled < Big(cut.x).times(Big(cut.x))) << text;
  EXPECT_TRUE(scaled < Big(cut.x + 1).times(Big(cut.x + 1))) << text;
  const MidpointOf mid(below_value);
  EXPECT_TRUE(apart_by(d, cut.k, mid, below)) << text << ": the midpoint lies within 10^-k";
  if (cut.k > 1) {
    EXPECT_FALSE(apart_by(d, cut.k - 1, mid, below)) << text << ": fewer decimals show the distance";
  }
  // Nearer than the midpoint: below it, sqrt(d) - T < mid - sqrt(d), that is
  // 4 d < (mid + T)^2; above it, T > mid. In units of 10^-k 2^-s.
  const Big at = Big(cut.x).times_two_to(mid.s());
  if (below) {
    const Big sum = mid.scaled(cut.k).plus(at);  // mid + T
    EXPECT_TRUE(Big(d).times(4).times_ten_to(2 * cut.k).times_two_to(2 * mid.s()) < sum.times(sum))
        << text << ": the midpoint is nearer";
  } else {
    EXPECT_TRUE(mid.scaled(cut.k) < at) << text << ": the midpoint is nearer";
  }
}

// "lies below it by X..., less than half a double's step there, H," holds
// |sqrt(d) - mid| cut after its second significant digit, and H, half the
// step of the doubles at the midpoint, is more than it.
void expect_miss(const std::string& text, std::uint64_t d, float below_value, bool below, double root) {
  const std::size_t by = text.find(" it by ");
  ASSERT_NE(by, std::string::npos) << text;
  const Cut miss = read_cut(text, by + 7);
  EXPECT_TRUE(miss.x >= 10 && miss.x < 100) << text;
  // q / 10^j <= |sqrt(d) - mid| < (q + 1) / 10^j: below the midpoint,
  // mid - (q + 1) / 10^j < sqrt(d) <= mid - q / 10^j; above it, mid + q /
  // 10^j <= sqrt(d) < mid + (q + 1) / 10^j. In units of 10^-j 2^-s, each
  // side squared against d 100^j 4^s (the ends are never sqrt(d) itself).
  const MidpointOf mid(below_value);
  const Big d_scaled = Big(d).times_ten_to(2 * miss.k).times_two_to(2 * mid.s());
  const auto square_at = [&](std::uint64_t q, bool minus) {
    // (mid 10^j 2^s -+ q 2^s)^2; q 2^s below 2^33 here, mid's scaled value far above.
    const Big m = mid.scaled(miss.k);
    const Big step = Big(q).times_two_to(mid.s());
    const Big r = minus ? m.minus(step) : m.plus(step);
    return r.times(r);
  };
  if (below) {
    EXPECT_TRUE(d_scaled < square_at(miss.x, true)) << text;
    EXPECT_TRUE(square_at(miss.x + 1, true) < d_scaled) << text;
  } else {
    EXPECT_TRUE(square_at(miss.x, false) < d_scaled) << text;
    EXPECT_TRUE(d_scaled < square_at(miss.x + 1, false)) << text;
  }
  // Half the step of the doubles at the root in double, which is the midpoint.
  int e = 0;
  std::frexp(root, &e);
  const double half_step = std::ldexp(1.0, e - 54);
  EXPECT_NE(text.find("less than half a double's step there, " + exact_text(half_step) + ","), std::string::npos)
      << text;
  EXPECT_LT(static_cast<double>(miss.x) * std::pow(10.0, -miss.k), half_step) << text;
}

// A number as a step's data gives it, in the text it stands for: m * 2^e
// exactly, or, with decimals, that many millionths (or tenths, ...) with
// all of them written, and "..." where it is cut.
std::string number_text(const StepNumber& n) {
  if (n.decimals == 0) return exact_decimal(n.m, n.e, n.negative) + (n.cut ? "..." : "");
  std::string units = exact_decimal(n.m, n.e);  // a whole number of 10^-decimals
  EXPECT_EQ(units.find('.'), std::string::npos) << units;
  if (units.size() <= n.decimals) units.insert(0, n.decimals + 1 - units.size(), '0');
  units.insert(units.size() - n.decimals, ".");
  return (n.negative ? "-" : "") + units + (n.cut ? "..." : "");
}

// The kinds of step a triple met, for a sample to show that it meets them all.
struct Kinds {
  bool wrapped = false, to_double = false, radicand_tie = false, tie = false, beside_midpoint = false,
       exact_root = false, whole_root_beside_midpoint = false, rounded_difference = false, difference_tie = false,
       root_shortcut_differs = false, sum_shortcut_differs = false, decimal_tie = false, decimal_between = false,
       negative_bits = false;
};

// The words of a tie, naming the value it goes to, which must be the one
// whose significand ends in 0.
std::string tie_to(const std::string& even) { return "a tie, which goes to the even one, " + even + " (its last bit, 0)"; }

// A double's last significand bit, from the processor's own double.
int last_bit(double v) { return static_cast<int>(std::bit_cast<std::uint64_t>(v) & 1); }
int last_bit(float v) { return static_cast<int>(reference::bits(v) & 1); }

// The six-decimal text of a value, by the decimal digits of its exact text
// alone: the first six decimals, the text one millionth up, and where the
// digits past the sixth place the value, with a tie going to the even last
// digit. The exact text comes from exact_decimal, which multiplies digits.
struct SixDecimals {
  std::string exact, lower, upper, printed;
  int place;  // -1 nearer the lower, 0 a tie, 1 nearer the upper, 2 the lower itself
};

SixDecimals six_decimals(float v) {
  SixDecimals r;
  r.exact = exact_text(v);
  const bool negative = r.exact[0] == '-';
  std::string whole = r.exact.substr(negative ? 1 : 0), fraction;
  if (const std::size_t point = whole.find('.'); point != std::string::npos) {
    fraction = whole.substr(point + 1);
    whole.resize(point);
  }
  std::string rest = fraction.size() > 6 ? fraction.substr(6) : "";
  fraction.resize(6, '0');
  std::string digits = whole + fraction;  // the lower, in millionths
  std::string up = digits;                // one millionth more, by carrying
  std::size_t i = up.size();
  while (i > 0 && up[i - 1] == '9') up[--i] = '0';
  if (i == 0) {
    up.insert(up.begin(), '1');
  } else {
    ++up[i - 1];
  }
  const auto text = [negative](const std::string& millionths) {
    return (negative ? "-" : "") + millionths.substr(0, millionths.size() - 6) + "." +
           millionths.substr(millionths.size() - 6);
  };
  r.lower = text(digits);
  r.upper = text(up);
  r.place = rest.empty() ? 2 : rest == "5" ? 0 : rest[0] >= '5' ? 1 : -1;
  const bool lower_even = (digits.back() - '0') % 2 == 0;
  r.printed = r.place == 1 || (r.place == 0 && !lower_even) ? r.upper : r.lower;
  return r;
}

// A single's bits as the explanation gives them, from the processor's
// float: its sign, its exponent's 8 and the power they mean, its 23 others.
std::string bits_text(float v) {
  const std::uint32_t bits = reference::bits(v);
  const auto field = [bits](int low, int count) {
    std::string text;
    for (int i = low + count - 1; i >= low; --i) text += static_cast<char>('0' + ((bits >> i) & 1));
    return text;
  };
  const int exponent = static_cast<int>((bits >> 23) & 0xFF);
  return "sign " + field(31, 1) + ", exponent " + field(23, 8) +
         ((bits & 0x7FFF'FFFF) == 0 ? std::string(" (zero)") : " (2^" + std::to_string(exponent - 127) + ")") +
         ", significand " + field(0, 23);
}

void expect_explained(int a, int b, int c, Kinds* kinds = nullptr) {
  Kinds unused;
  Kinds& seen = kinds != nullptr ? *kinds : unused;
  const std::string typed = std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c);
  SCOPED_TRACE(typed);
  const std::vector<Step> steps = steps_of(typed);
  ASSERT_EQ(steps.size(), 10u);
  const char* const starts[] = {"Read: ",
                                "t1: ",
                                "S = ",
                                "D = ",
                                "sqrt(D) = ",
                                "t",
                                "Shortcut: the root taken in double precision",
                                "Shortcut: the radicand summed in double precision",
                                "To six decimals, as printed: t1 = ",
                                "Bits, as single precision holds each result"};
  for (std::size_t i = 0; i != 10; ++i) {
    EXPECT_EQ(steps[i].text.rfind(starts[i], 0), 0u) << steps[i].text;
    // Every slot of every pattern was given what it writes.
    EXPECT_EQ(steps[i].text.find("[unset]"), std::string::npos) << steps[i].text;
    EXPECT_EQ(steps[i].text.find('%'), std::string::npos) << steps[i].text;
  }
  const auto has = [&steps](std::size_t i, const std::string& part) {
    EXPECT_NE(steps[i].text.find(part), std::string::npos) << "'" << part << "' not in: " << steps[i].text;
  };

  has(0, "a = " + std::to_string(a) + ", b = " + std::to_string(b) + ", c = " + std::to_string(c) + ".");

  const std::int64_t pair_sum = 2 * (std::int64_t{a} * b + std::int64_t{b} * c + std::int64_t{c} * a);
  const auto t1 = static_cast<std::int16_t>(static_cast<std::uint16_t>(pair_sum & 0xFFFF));
  has(1, " = " + std::to_string(pair_sum) + ", ");
  has(1, "t1 = " + std::to_string(t1) + ".");
  EXPECT_EQ(steps[1].mark, pair_sum == t1 ? Mark::none : Mark::wrapped);
  seen.wrapped |= pair_sum != t1;

  const std::uint64_t s = reference::radicand(a, b, c);
  const std::uint64_t d = reference::hardware_double(s);
  has(2, "= " + std::to_string(s) + ", exactly");
  has(3, "= " + std::to_string(d));
  if (d == s) {
    EXPECT_EQ(steps[3].mark, Mark::none);
  } else {
    has(3, "D = " + std::to_string(d) + ", which is " + apart(static_cast<std::int64_t>(d - s), "S") + ".");
    EXPECT_EQ(steps[3].mark, Mark::to_double);
    seen.to_double = true;
    // The doubles around S: D and its neighbour on S's other side, by the
    // processor's own step from D (every double here is a whole number).
    const double hardware = static_cast<double>(d);
    const std::uint64_t next = static_cast<std::uint64_t>(
        std::nextafter(hardware, d > s ? 0.0 : std::numeric_limits<double>::infinity()));
    const std::uint64_t lower = d > s ? next : d, upper = d > s ? d : next;
    const std::uint64_t mid = lower + (upper - lower) / 2;
    const std::string pair = std::to_string(lower) + " and " + std::to_string(upper);
    if (s == mid) {
      has(3, "S is exactly the midpoint " + std::to_string(mid) + " of the doubles " + pair + ", " +
                 tie_to(std::to_string(d)) + ": D = ");
      EXPECT_EQ(last_bit(hardware), 0) << d;
      seen.radicand_tie = true;
    } else {
      has(3, "S lies between the doubles " + pair + ", " + (s < mid ? "below" : "above") + " their midpoint " +
                 std::to_string(mid) + ", so it rounds " + (s < mid ? "down" : "up") + ": D = ");
    }
  }

  const float t2 = rounded_root(d);
  has(4, "t2 = " + exact_text(t2) + ".");
  if (d != 0) {
    const Around around = around_root(d);
    if (around.place == 2) {
      has(4, "sqrt(D) = " + exact_text(t2) + " exactly");
      EXPECT_EQ(steps[4].mark, Mark::none);
      seen.exact_root = true;
    } else {
      has(4, "values " + exact_text(around.below) + " and " + exact_text(around.above));
      const double mid = (static_cast<double>(around.below) + around.above) / 2;  // exact in double
      EXPECT_EQ(steps[4].mark, Mark::once_to_single);
      if (around.place == 0) {
        has(4, "sqrt(D) = " + exact_text(mid) + " exactly, halfway between the single-precision values " +
                   exact_text(around.below) + " and " + exact_text(around.above) + ": " + tie_to(exact_text(t2)) +
                   ": t2 = ");
        EXPECT_EQ(last_bit(t2), 0);
        seen.tie = true;
      } else {
        has(4, std::string(around.place < 0 ? "below" : "above") + " their midpoint " + exact_text(mid));
        // A whole root past a single's 24 bits is said exactly; any other
        // by its decimals.
        const std::uint64_t whole_root = reference::whole_root(d);
        if (whole_root * whole_root == d) {
          has(4, "sqrt(D) = " + std::to_string(whole_root) + " exactly, between");
          seen.whole_root_beside_midpoint = true;
        } else {
          expect_decimals(steps[4].text, d, around.below, around.place < 0);
        }
        seen.beside_midpoint = true;
      }
    }
  } else {
    has(4, "sqrt(D) = 0 exactly");
  }

  const double difference = static_cast<double>(t1) - t2;  // exact: both below 2^32, multiples of 2^-23
  const float t = reference::as_single(reference::rounded_difference(static_cast<float>(t1), t2));
  if (difference == t) {
    has(5, "t = t1 - t2 = " + exact_text(t) + ", exactly");
  } else {
    has(5, "t1 - t2 = " + exact_text(difference) + " exactly");
    has(5, "t = " + exact_text(t) + ".");
    seen.rounded_difference = true;
    // The single on the difference's other side of t; a tie when the
    // difference is their midpoint (a sum of two singles, exact in double).
    const float other = std::nextafter(t, static_cast<float>(difference < t ? -INFINITY : INFINITY));
    const bool t_nearer_zero = std::fabs(t) < std::fabs(other);
    if (static_cast<double>(t) + other == 2 * difference) {
      has(5, "halfway between the single-precision values " + exact_text(t_nearer_zero ? t : other) + " and " +
                 exact_text(t_nearer_zero ? other : t) + ": " + tie_to(exact_text(t)) + ": t = ");
      EXPECT_EQ(last_bit(t), 0);
      seen.difference_tie = true;
    } else {
      has(5, "exactly, rounded once to single precision: t = ");
    }
  }

  // The shortcuts as most calculations take them, in the processor's doubles.
  const double root = double_root(d);
  const float via_double = reference::as_single(static_cast<float>(root));
  has(6, "Shortcut: the root taken in double precision, " + exact_text(root) + ", and rounded again to single gives " +
             exact_text(via_double));
  if (via_double == t2) {
    has(6, ", the same t2.");
  } else {
    // Only on a midpoint can the root in double part from t2.
    const Around around = around_root(d);
    has(6, "not " + exact_text(t2) + ". That root is exactly the midpoint " + exact_text(root) +
               ": the exact root lies " + (around.place < 0 ? "below" : "above") + " it by ");
    has(6, "so the second rounding sees " + tie_to(exact_text(via_double)) + ". The program rounds");
    EXPECT_EQ(last_bit(via_double), 0);
    EXPECT_EQ(root, (static_cast<double>(around.below) + around.above) / 2);
    expect_miss(steps[6].text, d, around.below, around.place < 0, root);
    EXPECT_EQ(steps[6].mark, Mark::twice);
    seen.root_shortcut_differs = true;
  }
  const std::uint64_t whole_sum = reference::radicand_summed_in_double(a, b, c);
  if (whole_sum == s) {
    has(7, "S itself here, and gives the same t2.");
  } else {
    has(7, "is " + std::to_string(whole_sum));
    has(7, apart(static_cast<std::int64_t>(whole_sum - s), "S"));
    const float via_sum = rounded_root(whole_sum);
    has(7, "its root gives " + exact_text(via_sum) + (via_sum == t2 ? ", the same t2." : ", not "));
    EXPECT_EQ(steps[7].mark, Mark::at_every_step);
    seen.sum_shortcut_differs |= via_sum != t2;
  }

  // Each result to six decimals, and its bits.
  const std::pair<const char*, float> results[] = {{"t1", static_cast<float>(t1)}, {"t2", t2}, {"t", t}};
  for (const auto& [name, value] : results) {
    const SixDecimals six = six_decimals(value);
    const std::string said = std::string(name) + " = " + six.exact;
    if (six.place == 2) {
      has(8, said + " is exactly " + six.printed);
    } else if (six.place == 0) {
      has(8, said + " is exactly the midpoint of " + six.lower + " and " + six.upper +
                 ", a tie, which goes to the even last digit, " + six.printed);
      seen.decimal_tie = true;
    } else {
      has(8, said + " lies between " + six.lower + " and " + six.upper + ", " +
                 (six.place < 0 ? "below" : "above") + " their midpoint, so it rounds " +
                 (six.place < 0 ? "down" : "up") + " to " + six.printed);
      seen.decimal_between = true;
    }
    // As the C library prints it too, from the same exact value.
    char printed[64];
    std::snprintf(printed, sizeof printed, "%.6f", static_cast<double>(value));
    EXPECT_EQ(six.printed, printed);
    has(9, said + ": " + bits_text(value));
    seen.negative_bits |= value < 0;
  }
}

TEST(Explain, EveryStepOfASampleAndTheKnownRowsAgreesWithTheReference) {
  // Values of every size, as the roundings differ by the size of S: small
  // ones, whose roots have many decimals, and large ones, past 2^53.
  std::mt19937 random(20261225);
  std::uniform_int_distribution<int> any(-32768, 32767), small(-40, 40);
  Kinds seen;
  for (int i = 0; i != 3000; ++i) {
    if (i % 3 == 0) {
      expect_explained(small(random), small(random), small(random), &seen);
    } else {
      expect_explained(any(random), any(random), i % 3 == 1 ? small(random) : any(random), &seen);
    }
  }
  // The examples' kinds too, since a tie and a differing sum are rare.
  for (const cases::Row& row : cases::known_rows) expect_explained(row.a, row.b, row.c, &seen);
  EXPECT_TRUE(seen.wrapped && seen.to_double && seen.radicand_tie && seen.tie && seen.beside_midpoint &&
              seen.exact_root && seen.rounded_difference && seen.difference_tie && seen.root_shortcut_differs &&
              seen.sum_shortcut_differs && seen.decimal_tie && seen.decimal_between && seen.negative_bits);
}

// Each step gives its kind, in order, and each number its text names as
// data: each, written exactly by the test's own decimal writer, stands in
// the text as a whole number of it, and S and t1's sums are the test's own.
TEST(Explain, EveryStepGivesItsNumbersAsData) {
  const char* const triples[] = {"1 2 3",          "-8122 1103 9225", "-30011 -28730 1281", "4096 4097 0",
                                 "150 150 150",    "40000 70000 -40000", "0 0 0", "5 6 -4294967296",
                                 "-32768 -32768 -32768", "1 2"};
  for (const char* typed : triples) {
    const std::vector<Step> steps = steps_of(typed);
    ASSERT_EQ(steps.size(), 10u) << typed;
    ByteSource in(typed, std::strlen(typed));
    const Values v = read_values(in);
    const std::int64_t a = v.a, b = v.b, c = v.c;
    for (std::size_t k = 0; k != steps.size(); ++k) {
      const Step& step = steps[k];
      EXPECT_EQ(static_cast<std::size_t>(step.kind), k) << typed;
      // In the order the text names them: each found after the one before.
      std::size_t from = 0;
      for (const StepNumber& n : step.numbers) {
        const std::string shown = number_text(n);
        // A whole number of the text: no digit, point or sign glued to it.
        bool found = false;
        for (std::size_t at = step.text.find(shown, from); at != std::string::npos && !found;
             at = step.text.find(shown, at + 1)) {
          const auto part_of_a_number = [](char ch) { return std::isdigit(static_cast<unsigned char>(ch)) != 0; };
          const bool starts = at == 0 || (!part_of_a_number(step.text[at - 1]) && step.text[at - 1] != '-');
          const std::size_t end = at + shown.size();
          const bool ends = end == step.text.size() || !part_of_a_number(step.text[end]) ||
                            (step.text[end] == '.' && end + 1 < step.text.size() && step.text[end + 1] == ' ');
          found = starts && ends;
          if (found) from = end;
        }
        EXPECT_TRUE(found) << typed << ", step " << k << ": " << shown << " not in: " << step.text;
      }
    }
    // S, and t1's sum before and after its wrap, by the test's own sums.
    const auto sq = [](std::int64_t x) { return static_cast<std::uint64_t>(x * x); };
    const std::uint64_t radicand = sq(a) * sq(b) + sq(c) + sq(b) * sq(c) + sq(a) + sq(c) * sq(a) + sq(b);
    ASSERT_EQ(steps[2].numbers.size(), 1u) << typed;
    EXPECT_EQ(steps[2].numbers[0].m << steps[2].numbers[0].e, radicand) << typed;
    const std::int64_t sum = (b + c) * a + (c + a) * b + (b + a) * c;
    const auto wrapped = static_cast<std::int16_t>(static_cast<std::uint16_t>(sum & 0xFFFF));
    ASSERT_EQ(steps[1].numbers.size(), 2u) << typed;
    EXPECT_EQ(steps[1].numbers[0].negative ? -static_cast<std::int64_t>(steps[1].numbers[0].m)
                                          : static_cast<std::int64_t>(steps[1].numbers[0].m),
              sum)
        << typed;
    EXPECT_EQ(steps[1].numbers[1].negative ? -static_cast<std::int64_t>(steps[1].numbers[1].m)
                                          : static_cast<std::int64_t>(steps[1].numbers[1].m),
              wrapped)
        << typed;
  }
}

TEST(Explain, TheRootIsSaidExactlyOrByDecimalsNearerThanTheMidpoint) {
  // Each kind of root, checked by expect_explained in exact integers: whole
  // roots past a single's 24 bits ((ab + 1)^2 is S for c = 0 and b = a + 1,
  // and D while S is below 2^53),
  // roots a hair from the midpoint (there the root in double is the
  // midpoint), ties, and whole roots that are singles.
  struct Case {
    int a, b, c;
    const char* shown;
  };
  const Case table[] = {
      {5793, 5794, 0, "sqrt(D) = 33564643 exactly, between the single-precision values 33564640 and 33564644, "
                      "above their midpoint 33564642, so it rounds up: t2 = 33564644."},
      {-8000, -8001, 0, "sqrt(D) = 64008001 exactly, between"},
      {9000, 9001, 0, "sqrt(D) = 81009001 exactly, between"},
      {-8122, 1103, 9225, "sqrt(D) = 76142059.999999993..., between"},
      {-30011, -28730, 1281, "sqrt(D) = 863856992 exactly, halfway"},
      {1, 2, 0, "sqrt(D) = 3 exactly, a single-precision value"},
      {4095, 4096, 0, "sqrt(D) = 16773121 exactly, a single-precision value"},
  };
  Kinds seen;
  for (const Case& c : table) {
    expect_explained(c.a, c.b, c.c, &seen);
    const std::string typed = std::to_string(c.a) + " " + std::to_string(c.b) + " " + std::to_string(c.c);
    const std::vector<Step> steps = steps_of(typed);
    ASSERT_EQ(steps.size(), 10u);
    EXPECT_EQ(steps[4].text.rfind(c.shown, 0), 0u) << typed << ": " << steps[4].text;
  }
  EXPECT_TRUE(seen.whole_root_beside_midpoint && seen.tie && seen.exact_root && seen.root_shortcut_differs);
}

TEST(Explain, TheShortcutsPartFromTheProgramWhereTheyAreKnownTo) {
  // The two examples: the root rounded twice (its double the midpoint
  // itself), and the radicand summed in doubles, whose root rounds down
  // where the program's tie goes up.
  struct Case {
    const char* typed;
    std::size_t step;
    const char* shown;
  };
  const Case table[] = {
      {"-8122 1103 9225", 6, "the root taken in double precision, 76142060, and rounded again to single gives "
                             "76142064, not 76142056. That root is exactly the midpoint 76142060: the exact root lies "
                             "below it by 0.0000000065..., less than half a double's step there, "
                             "0.000000007450580596923828125, so the second rounding sees a tie, which goes to the "
                             "even one, 76142064 (its last bit, 0)."},
      {"-8122 1103 9225", 4, "sqrt(D) = 76142059.999999993..., between the single-precision values 76142056 and "
                             "76142064, below their midpoint 76142060, so it rounds down: t2 = 76142056."},
      {"-8122 1103 9225", 7, "S itself here"},
      {"-30011 -28730 1281", 7, "is 746248902627287936. That is 127 less than S and 128 less than D, and its root "
                                "gives 863856960, not 863857024."},
      {"-30011 -28730 1281", 4, "sqrt(D) = 863856992 exactly, halfway between the single-precision values 863856960 "
                                "and 863857024: a tie, which goes to the even one, 863857024 (its last bit, 0): t2 = "
                                "863857024."},
      {"-30011 -28730 1281", 3, "S lies between the doubles 746248902627287936 and 746248902627288064, above their "
                                "midpoint 746248902627288000, so it rounds up: D = 746248902627288064, which is 1 "
                                "more than S."},
      {"-30011 -28730 1281", 6, "gives 863857024, the same t2."},
  };
  for (const Case& c : table) {
    const std::vector<Step> steps = steps_of(c.typed);
    ASSERT_EQ(steps.size(), 10u);
    EXPECT_NE(steps[c.step].text.find(c.shown), std::string::npos) << c.typed << ": " << steps[c.step].text;
  }
}

TEST(Explain, TheReadingShowsEachValueAsWrittenAndItsWrap) {
  struct Case {
    const char* typed;
    const char* read;
  };
  const Case table[] = {
      {"1 2 3", "Read: a = 1, b = 2, c = 3. "},
      {"+7 -0 007", "Read: a = 7, b = 0, c = 7. "},
      {"40000 70000 -40000", "Read: a = 40000 (low 16 bits: -25536), b = 70000 (low 16 bits: 4464), "
                             "c = -40000 (low 16 bits: 25536). "},
      {"65536 -32769 32768", "Read: a = 65536 (low 16 bits: 0), b = -32769 (low 16 bits: 32767), "
                             "c = 32768 (low 16 bits: -32768). "},
      {"4294967296 -99999999999999999999 5", "Read: a = 2^32 or more (read as 2^31 - 1; low 16 bits: -1), "
                                             "b = -(2^32 or more) (read as -2^31; low 16 bits: 0), c = 5. "},
      {"4294967295 -4294967295 -32768", "Read: a = 4294967295 (low 16 bits: -1), b = -4294967295 (low 16 bits: 1), "
                                        "c = -32768. "},
      {"1 2", "Read: a = 1, b = 2, c = 0 (2 of 3 values read; the missing ones count as 0). "},
      {"", "Read: a = 0, b = 0, c = 0 (0 of 3 values read; the missing ones count as 0). "},
  };
  for (const Case& c : table) {
    const std::vector<Step> steps = steps_of(c.typed);
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps[0].text, std::string(c.read) + "Every number below is exact.") << c.typed;
  }
}

TEST(Explain, NoStepHoldsWhatALineOfTextOrAPageCannotTake) {
  // Printable ASCII only: each step is one line of the page's list, and
  // one paragraph of a console's text, whatever its code page.
  for (const char* typed : {"1 2 3", "-30011 -28730 1281", "32767 -32768 1", "1 1 1"}) {
    for (const Step& step : steps_of(typed)) {
      EXPECT_LE(step.text.size(), step_room);
      for (const char ch : step.text) EXPECT_TRUE(ch >= ' ' && ch <= '~') << step.text;
      EXPECT_EQ(step.text.back(), '.') << step.text;
      EXPECT_EQ(mark_words(step.mark).empty(), step.mark == Mark::none);
    }
  }
}

TEST(Explain, TheRootInDoubleIsTheRootRoundedOnceToDouble) {
  // Every d to 2^16, a sample of every width, and the neighbours of the
  // squares near them, where the root's last bit and the rest decide.
  // D is a double: each d is first rounded to one, as the processor's root
  // takes it.
  const auto expect_root = [](std::uint64_t candidate) {
    const std::uint64_t d = reference::hardware_double(candidate);
    const DoubleRoot r = root_in_double(d);
    EXPECT_TRUE(is_rounded_double_root(d, r.m, r.e)) << d << ": " << r.m << " * 2^" << r.e;
    // And the processor's root, where it rounds once (not the x87 unit).
    if (std::numeric_limits<double>::digits == 53 && FLT_EVAL_METHOD == 0) {
      EXPECT_EQ(std::ldexp(static_cast<double>(r.m), r.e), reference::as_double(std::sqrt(static_cast<double>(d))))
          << d;
    }
  };
  for (std::uint64_t d = 0; d <= 1u << 16; ++d) expect_root(d);
  std::mt19937_64 random(20261225);
  for (int i = 0; i != 60000; ++i) {
    const int bits = 1 + static_cast<int>(random() % 61);
    const std::uint64_t d = (random() >> (64 - bits)) | (std::uint64_t{1} << (bits - 1));
    expect_root(d);
    const auto root = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(d)));
    if (root < 0xFFFF'FFFFu) {
      for (const std::uint64_t near : {root * root - 1, root * root, root * root + 1, root * root + root}) {
        if (near < std::uint64_t{1} << 62) expect_root(near);
      }
    }
  }
}

TEST(LineBreak, BreaksAtTheLastSpaceThatFits) {
  struct Case {
    const char* text;
    std::size_t width;
    std::size_t first_line;
  };
  const Case table[] = {
      {"short", 10, 5},                     // fits whole
      {"exactly ten", 11, 11},              // fits to the column
      {"one two three", 7, 7},              // "one two" just fits
      {"one two three", 6, 3},              // "one" only
      {"averyveryverylongword and", 5, 21}, // a word longer than the line ends at its own space
      {"averyveryverylongword", 5, 21},     // and is the whole text when it is the last
      {"ab cd", 2, 2},                      // the space at the width is the break
  };
  for (const Case& c : table) EXPECT_EQ(line_break(c.text, c.width), c.first_line) << c.text << " / " << c.width;
}

}  // namespace
