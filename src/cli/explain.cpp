#include "cli/explain.hpp"

#include "core/evaluate.hpp"
#include "core/expect.hpp"
#include "core/float_parts.hpp"
#include "core/round_shift.hpp"
#include "core/trace.hpp"

namespace abceval {

std::string_view mark_words(Mark mark) {
  constexpr std::string_view words[] = {"",
                                        "wrapped to 16 bits",
                                        "rounded to double",
                                        "rounded once to single",
                                        "rounded twice",
                                        "rounded at every step"};
  return words[static_cast<int>(mark)];
}

std::size_t line_break(std::string_view text, std::size_t width) {
  if (text.size() <= width) return text.size();
  std::size_t at = width;
  while (at != 0 && text[at] != ' ') --at;
  if (at != 0) return at;
  // One word longer than the line: it ends at its own space.
  while (at != text.size() && text[at] != ' ') ++at;
  return at;
}

namespace {

// A step's text is made from one pattern or a few: its bytes stand as
// themselves, but for the slots: 1 to 6 stand for the numbers given, each
// written exactly, and 14 to 16 for the words given. Patterns keep the many
// small pieces of a step in one string, which is short code on the 16-bit
// build as well.
#define ABCEVAL_CALL [[gnu::noinline]]

// m * 2^e, and its sign: m < 2^60, -60 <= e, and m << e below 2^64.
struct Number {
  std::uint64_t m;
  int e;
  bool negative;
};

ABCEVAL_CALL Number whole(std::int64_t n) {
  return {n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n), 0, n < 0};
}

ABCEVAL_CALL Number value_of(Single v) {
  const FloatParts p = float_parts(v);
  return {p.m, p.e, p.negative};
}

class Text {
 public:
  Number numbers[6] = {};
  const char* words[3] = {};

  ABCEVAL_CALL void say(const char* pattern) {
    for (; *pattern != '\0'; ++pattern) {
      const auto ch = static_cast<unsigned char>(*pattern);
      if (ch >= 1 && ch <= 6) {
        exact(numbers[ch - 1]);
      } else if (ch >= 14 && ch <= 16) {
        for (const char* w = words[ch - 14]; *w != '\0'; ++w) put(*w);
      } else {
        put(static_cast<char>(ch));
      }
    }
  }

  std::string_view text() const { return {room_, size_}; }

  void clear() { size_ = 0; }

 private:
  void put(char ch) {
    ABCEVAL_EXPECT(size_ < step_room);
    room_[size_++] = ch;
  }

  // The decimal digits of n.
  ABCEVAL_CALL void natural(std::uint64_t n) {
    char digits[20];
    int count = 0;
    do {
      digits[count++] = static_cast<char>('0' + n % 10);
      n /= 10;
    } while (n != 0);
    while (count != 0) put(digits[--count]);
  }

  // The whole part, then every decimal up to the last that is not 0.
  ABCEVAL_CALL void exact(const Number& v) {
    // Zero, whose exponent is any (a single's is -149): no shift is taken.
    if (v.m == 0) return put('0');
    if (v.negative) put('-');
    if (v.e >= 0) return natural(v.m << v.e);
    const int shift = -v.e;
    const std::uint64_t mask = (std::uint64_t{1} << shift) - 1;
    natural(v.m >> shift);
    // Each decimal: the fraction f / 2^shift times 10, whose whole part
    // is the digit; f < 2^60, so 10 f stays below 2^64.
    std::uint64_t f = v.m & mask;
    if (f != 0) put('.');
    for (; f != 0; f &= mask) {
      f *= 10;
      put(static_cast<char>('0' + (f >> shift)));
    }
  }

  char room_[step_room];
  std::size_t size_ = 0;
};

// An unsigned integer below 2^128, for the few products past 64 bits that
// the root's decimals need.
struct Wide {
  std::uint64_t high, low;
};

ABCEVAL_CALL Wide times(Wide x, std::uint32_t k) {
  const std::uint64_t low = (x.low & 0xFFFF'FFFFu) * k;
  const std::uint64_t middle = (x.low >> 32) * k + (low >> 32);
  return {x.high * k + (middle >> 32), (middle << 32) | (low & 0xFFFF'FFFFu)};
}

ABCEVAL_CALL Wide plus(Wide x, std::uint64_t n) {
  const std::uint64_t low = x.low + n;
  return {x.high + (low < n ? 1 : 0), low};
}

ABCEVAL_CALL bool less(Wide x, Wide y) { return x.high < y.high || (x.high == y.high && x.low < y.low); }

ABCEVAL_CALL Wide minus(Wide x, Wide y) { return {x.high - y.high - (x.low < y.low ? 1 : 0), x.low - y.low}; }

// The square root of a number given a base-B digit pair at a time, by the
// schoolbook method: after the pairs p1 .. pn, root = floor(sqrt(x)) and
// rest = x - root^2 for x = p1 B^(2n-2) + ... + pn; each pair adds one digit
// to the root, the largest d with (2 B root + d) d <= B^2 rest + p.
struct PencilRoot {
  Wide root{0, 0};
  Wide rest{0, 0};

  void take(std::uint32_t base, std::uint32_t pair) {
    rest = plus(times(rest, base * base), pair);
    const Wide twice = times(root, 2 * base);
    std::uint32_t d = base - 1;
    for (;; --d) {
      const Wide trial = times(plus(twice, d), d);
      if (!less(rest, trial)) {
        rest = minus(rest, trial);
        break;
      }
    }
    root = plus(times(root, base), d);
  }
};

// m * 2^e as a Wide times 2^shift, for the comparisons below.
ABCEVAL_CALL Wide scaled(std::uint64_t m, int shift) {
  Wide w{0, m};
  for (; shift > 0; shift -= 16) w = times(w, std::uint32_t{1} << (shift < 16 ? shift : 16));
  return w;
}

// sqrt(d) to k decimals, for the smallest k >= 1 at which its truncation
// parts from that of the midpoint mid_m * 2^mid_e, then "...". sqrt(d) is
// not the midpoint, and not a single (it would be exact), so it is
// irrational: its decimals go on, and some k parts them.
//
// The root stays below 2^58: with 10^(k-1) < 1/|sqrt(d) - mid| (a k with
// 10^-k <= |sqrt(d) - mid| parts them, as two numbers a unit apart cannot
// share a floor), root_k <= sqrt(d) 10^k < 10 sqrt(d) (sqrt(d) + mid) /
// |d - mid^2| <= 21 d / g, where g is the granularity that d - mid^2 != 0 is a
// multiple of: 1 for d < 2^53 and sqrt(d) >= 2^24 (mid is whole), 2^(2p-48)
// below that (sqrt(d) in [2^p, 2^(p+1)), so d < 2^(2p+2)), and 2^(w-53) for
// d >= 2^53 of w bits, which holds 53 significant bits. Each case gives
// 21 d / g <= 21 * 2^53 < 2^58: 18 digits, the point and "..." fill `text`.
ABCEVAL_CALL void decimals_of_root(char (&text)[24], std::uint64_t d, std::uint64_t mid_m, int mid_e) {
  // d's decimal digits, in pairs from the first.
  char digits[20];
  int count = 0;
  for (std::uint64_t n = d; n != 0; n /= 10) digits[count++] = static_cast<char>(n % 10);
  PencilRoot r;
  if (count % 2 != 0) r.take(10, static_cast<std::uint32_t>(digits[--count]));
  while (count != 0) {
    count -= 2;
    r.take(10, static_cast<std::uint32_t>(digits[count + 1] * 10 + digits[count]));
  }
  // The midpoint's truncation to k decimals is floor(mid_m 10^k 2^mid_e):
  // root_k is it when root_k 2^s <= mid_m 10^k 2^t < (root_k + 1) 2^s, with
  // s = max(0, -mid_e) and t = max(0, mid_e).
  const int s = mid_e < 0 ? -mid_e : 0;
  const int t = mid_e > 0 ? mid_e : 0;
  Wide mid = scaled(mid_m, t);
  int k = 0;
  for (;;) {
    r.take(10, 0);
    mid = times(mid, 10);
    ++k;
    ABCEVAL_EXPECT(k <= 30 && r.root.high == 0);
    const Wide low = scaled(r.root.low, s);
    const Wide high = scaled(r.root.low + 1, s);
    if (less(mid, low) || !less(mid, high)) break;
  }
  ABCEVAL_EXPECT(r.root.low < std::uint64_t{1} << 58);
  // root_k, with the point k digits from its end (sqrt(d) >= 1: there are more).
  char reversed[18];
  count = 0;
  for (std::uint64_t n = r.root.low; n != 0; n /= 10) reversed[count++] = static_cast<char>('0' + n % 10);
  char* at = text;
  while (count != 0) {
    *at++ = reversed[--count];
    if (count == k) *at++ = '.';
  }
  for (const char ch : {'.', '.', '.', '\0'}) *at++ = ch;
}

// The sign of m1 * 2^e1 - m2 * 2^e2, for e1 <= e2 and m2 << (e2 - e1) in 64 bits.
ABCEVAL_CALL int compare(std::uint64_t m1, int e1, std::uint64_t m2, int e2) {
  ABCEVAL_EXPECT(e1 <= e2 && e2 - e1 < 40);
  const std::uint64_t aligned = m2 << (e2 - e1);
  return m1 < aligned ? -1 : m1 > aligned ? 1 : 0;
}

}  // namespace

// The schoolbook root a bit at a time to 54 significant bits (from d's
// pairs of bits, then pairs of zeros), the last rounded off with the rest
// as the sticky bit. After the pairs taken so far, which make x, root =
// floor(sqrt(x)) and rest = x - root^2 <= 2 root; a pair adds the root's
// next bit, set where 4 rest + pair >= 4 root + 1. d >= 1, so the root is
// at least 1 after d's pairs and doubles with each pair of zeros: the second
// loop ends within 53 of them. Below 2^53 before its last step, the root
// keeps 4 rest + pair below 2^57, in 64 bits.
DoubleRoot root_in_double(std::uint64_t d) {
  if (d == 0) return {0, 0};
  std::uint64_t root = 0;
  std::uint64_t rest = 0;
  const auto take = [&root, &rest](std::uint64_t pair) {
    rest = rest << 2 | pair;
    const std::uint64_t trial = root << 2 | 1;
    const bool set = rest >= trial;
    rest -= set ? trial : 0;
    root = root << 1 | (set ? 1 : 0);
  };
  for (int pair = 31; pair >= 0; --pair) take((d >> (2 * pair)) & 3);
  int fraction_bits = 0;
  for (; root < std::uint64_t{1} << 53; ++fraction_bits) take(0);
  return {round_shift(root, 1, rest != 0 ? Sticky::set : Sticky::clear), 1 - fraction_bits};
}

void explain(const Values& v, Steps steps) {
  Text out;
  Number* const n = out.numbers;
  const char** const w = out.words;
  const auto step = [&out, &steps](Mark mark) {
    steps.step(steps.context, out.text(), mark);
    out.clear();
  };
  const auto apart = [w](std::int64_t by, int word) { w[word] = by < 0 ? "less" : "more"; return whole(by < 0 ? -by : by); };
  const Trace t = trace(v.a, v.b, v.c);

  // Each value as read, and its wrap where its magnitude does not fit.
  out.say("Read: ");
  const std::int16_t values[] = {v.a, v.b, v.c};
  const char* const names[] = {"a", "b", "c"};
  for (int i = 0; i != 3; ++i) {
    const Written& written = v.written[i];
    const bool negative = written.sign == Sign::negative;
    w[0] = names[i];
    n[0] = {written.magnitude, 0, negative};
    n[1] = whole(values[i]);
    out.say(i == 0 ? "" : ", ");
    if (written.saturation == Saturation::past) {
      out.say(negative ? "\x0e = -(2^32 or more) (read as -2^31; low 16 bits: 0)"
                       : "\x0e = 2^32 or more (read as 2^31 - 1; low 16 bits: -1)");
    } else {
      out.say(whole(values[i]).m == written.magnitude && (negative == (values[i] < 0) || values[i] == 0)
                  ? "\x0e = \2"
                  : "\x0e = \1 (low 16 bits: \2)");
    }
  }
  n[0] = whole(v.count);
  if (v.count < 3) out.say(" (\1 of 3 values read; the missing ones count as 0)");
  out.say(". Every number below is exact.");
  step(Mark::none);

  n[0] = whole(t.pair_sum);
  n[1] = whole(t.wrapped_sum);
  const bool fits = t.pair_sum == t.wrapped_sum;
  out.say(fits ? "t1: (b+c)*a + (c+a)*b + (b+a)*c = \1, which fits in 16 bits: t1 = \2."
               : "t1: (b+c)*a + (c+a)*b + (b+a)*c = \1, kept to 16 bits as the program's integers are, wraps "
                 "to t1 = \2.");
  step(fits ? Mark::none : Mark::wrapped);

  const std::uint64_t d = t.rounded_radicand;
  n[0] = {t.radicand, 0, false};
  out.say("S = a^2*b^2 + c^2 + b^2*c^2 + a^2 + c^2*a^2 + b^2 = \1, exactly (in 64-bit integers).");
  step(Mark::none);

  n[0] = {d, 0, false};
  n[1] = apart(t.rounding_moved, 0);
  const bool moved = t.rounding_moved != 0;
  out.say(moved ? "D = S rounded to double precision, to its nearest value with 53 significant bits (ties to "
                  "even) = \1, which is \2 \x0e than S."
                : "D = S in double precision = \1: S needs no more than 53 significant bits, so nothing is "
                  "rounded.");
  step(moved ? Mark::to_double : Mark::none);

  // The values around sqrt(D): below = m * 2^e, above = (m + 1) * 2^e,
  // and their midpoint (2m + 1) * 2^(e - 1).
  const FloatParts below = float_parts(t.root_below);
  const Number mid{2 * below.m + 1, below.e - 1, false};
  const Single t2 = t.results.t2;
  n[0] = value_of(t.root_below);
  n[1] = value_of(t.root_above);
  n[2] = mid;
  n[3] = value_of(t2);
  char decimals[24];
  const bool below_mid = t.root_place == RootPlace::below_midpoint;
  if (t.root_place == RootPlace::exact) {
    out.say("sqrt(D) = \4 exactly, a single-precision value: t2 = \4.");
  } else if (t.root_place == RootPlace::midpoint) {
    out.say("sqrt(D) = \3 exactly, halfway between the single-precision values \1 and \2: a tie, which goes "
            "to the even value: t2 = \4.");
  } else {
    decimals_of_root(decimals, d, mid.m, mid.e);
    w[0] = decimals;
    w[1] = below_mid ? "below" : "above";
    w[2] = below_mid ? "down" : "up";
    out.say("sqrt(D) = \x0e, between the single-precision values \1 and \2, \x0f their midpoint \3, so it "
            "rounds \x10: t2 = \4.");
  }
  step(t.root_place == RootPlace::exact ? Mark::none : Mark::once_to_single);

  // t1 - t2 (in units of 2^-23) is a single exactly when its odd part has
  // at most 24 bits: every multiple of 2^-23 below 2^32 is a normal value.
  n[0] = whole(t.difference);
  std::uint64_t odd = n[0].m;
  while (odd != 0 && (odd & 1) == 0) odd >>= 1;
  const bool exact_difference = odd < std::uint64_t{1} << 24;
  n[0].e = -23;
  n[1] = value_of(t.results.t);
  out.say(exact_difference ? "t = t1 - t2 = \2, exactly a single-precision value."
                           : "t1 - t2 = \1 exactly, rounded once to single precision: t = \2.");
  step(exact_difference ? Mark::none : Mark::once_to_single);

  // The first shortcut: sqrt(D) rounded to double, then again to single.
  // It parts from t2 only where the root lies beside the midpoint: an exact
  // root, or one on the midpoint, is a double, and rounds once.
  const DoubleRoot root = root_in_double(d);
  const std::uint64_t root_m = root.m;
  const int root_e = root.e;
  const Single via_double = round_to_single(Sign::positive, root_m, root_e, Sticky::clear);
  n[0] = value_of(via_double);
  n[1] = value_of(t2);
  n[2] = {root_m, root_e, false};
  n[3] = mid;
  w[0] = below_mid ? "below" : "above";
  out.say("Shortcut: the root taken in double precision and rounded again to single gives \1");
  if (via_double == t2) {
    out.say(", the same t2.");
    step(Mark::none);
  } else {
    out.say(compare(root_m, root_e, mid.m, mid.e) == 0
                ? ", not \2. Rounded to double, sqrt(D) is \3, exactly the midpoint, though the exact root "
                  "lies \x0e it: the second rounding sees a tie and goes to the even value."
                : ", not \2. Rounded to double, sqrt(D) is \3, across the midpoint \4 from the exact root, so "
                  "the second rounding goes the other way.");
    out.say(" The program rounds the exact root once.");
    step(Mark::twice);
  }

  // The second: S summed in double, each product of two squares and each
  // partial sum rounded to 53 significant bits, in the program's order;
  // every one of them is a whole number below 2^62, as round_to_double takes.
  const std::int64_t wa = v.a, wb = v.b, wc = v.c;
  const auto a2 = static_cast<std::uint64_t>(wa * wa);
  const auto b2 = static_cast<std::uint64_t>(wb * wb);
  const auto c2 = static_cast<std::uint64_t>(wc * wc);
  const std::uint64_t terms[] = {round_to_double(a2 * b2), c2, round_to_double(b2 * c2), a2,
                                 round_to_double(c2 * a2), b2};
  std::uint64_t sum = 0;
  for (const std::uint64_t term : terms) sum = round_to_double(sum + term);
  const Single via_sum = rounded_root(sum);
  // Both below 2^62: the differences are exact.
  const auto drift = static_cast<std::int64_t>(sum - t.radicand);
  n[0] = {sum, 0, false};
  n[1] = apart(drift, 0);
  n[2] = value_of(via_sum);
  n[3] = value_of(t2);
  n[4] = apart(static_cast<std::int64_t>(sum - d), 1);
  out.say("Shortcut: the radicand summed in double precision is ");
  if (drift == 0) {
    out.say("S itself here, and gives the same t2.");
    step(Mark::none);
  } else {
    out.say(via_sum == t2 ? "\1, \2 \x0e than S, and its root gives \3, the same t2."
                          : "\1. That is \2 \x0e than S and \5 \x0f than D, and its root gives \3, not \4. "
                            "Each product and partial sum past 2^53 keeps only 53 significant bits there, so the "
                            "sum drifts; the program sums in 64-bit integers, exactly, and rounds once, to D.");
    step(Mark::at_every_step);
  }
}

}  // namespace abceval
