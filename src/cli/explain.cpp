#include "cli/explain.hpp"

#include <bit>

#include "core/evaluate.hpp"
#include "core/fixed.hpp"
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

#define ABCEVAL_CALL [[gnu::noinline]]

// m * 2^e, and its sign: m < 2^60, -60 <= e, and m << e below 2^64. Or,
// with decimals, m 2^e / 10^decimals, a whole number of 10^-decimals (e <=
// 0), and "..." after it where `cut`.
struct Number {
  std::uint64_t m;
  int e;
  bool negative;
  std::uint8_t decimals = 0;
  bool cut = false;
};

// How many slots a pattern has for numbers: %1 to %8.
constexpr unsigned number_slots = 8;

// What a slot that was given nothing writes: the tests look for it in every
// step they make, and a checked build stops at it.
constexpr char unset_slot[] = "[unset]";

// The words of a tie, in every step that rounds one: the value it goes to
// is the number of slot 4.
constexpr char tie_to_even[] = "a tie, which goes to the even one, %4 (its last bit, 0)";

// A step's text, made from patterns: their bytes stand as themselves, but
// for the slots, each a '%' and one character: %1 to %8 for the numbers
// given for the step, each written exactly, %a to %c for its words, and %t
// for the words of a tie. A slot is two printable characters, which no
// character after it can change; and each step starts with nothing given,
// so that no number of an earlier step can show. Patterns keep the many
// small pieces of a step in one string, which is short code on the 16-bit
// build as well.

class Text {
 public:
  Text() { clear(); }

  // Slot i's number or word, given for this step.
  Number& number(int i) { return numbers_[i]; }
  ABCEVAL_CALL void set(int i, std::uint64_t m, int e, bool negative, std::uint8_t decimals = 0, bool cut = false) {
    numbers_[i] = {m, e, negative, decimals, cut};
  }
  ABCEVAL_CALL void value(int i, Single v) {
    const FloatParts p = float_parts(v);
    set(i, p.m, p.e, p.negative);
  }
  ABCEVAL_CALL void whole(int i, std::int64_t n) {
    set(i, n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n), 0, n < 0);
  }
  // |by|, and for word slot `w`, "less" or "more".
  ABCEVAL_CALL void apart(int i, std::int64_t by, int w) {
    words_[w] = by < 0 ? "less" : "more";
    whole(i, by < 0 ? -by : by);
  }
  const char*& word(int i) { return words_[i]; }

  ABCEVAL_CALL void say(const char* pattern) {
    for (; *pattern != '\0'; ++pattern) {
      if (*pattern != '%') {
        put(*pattern);
        continue;
      }
      const auto slot = static_cast<unsigned char>(*++pattern);
      if (slot == 't') {
        say(tie_to_even);
        continue;
      }
      const unsigned number = slot - static_cast<unsigned>('1');
      const unsigned word = slot - static_cast<unsigned>('a');
      if (number < number_slots && numbers_[number].e != unset) {
        const Number& n = numbers_[number];
        if (n.decimals != 0) {
          decimal(n);
        } else {
          exact(n);
        }
        // Kept as data too; no step names more than step_numbers.
        ABCEVAL_EXPECT(step_.count != step_numbers);
        if (step_.count != step_numbers) {
          step_.numbers[step_.count++] = {n.m, n.e, n.negative, static_cast<std::uint8_t>(number), n.decimals, n.cut};
        }
        continue;
      }
      const char* w = word < 3 ? words_[word] : nullptr;
      if (w == nullptr) {
        ABCEVAL_EXPECT(false);
        w = unset_slot;
      }
      for (; *w != '\0'; ++w) put(*w);
      if (slot == '\0') return;
    }
  }

  // A single's bits, after its name (word slot a) and its value (slot 1):
  // its sign, the 8 of its exponent and the power of two they
  // mean, and the 23 of its significand after the leading 1.
  ABCEVAL_CALL void bits(Single v) {
    const bool zero = (v.bits & 0x7FFF'FFFFu) == 0;
    const int power = static_cast<int>((v.bits >> 23) & 0xFFu) - 127;
    whole(1, power);
    say("%a = %1: sign ");
    for (int i = 32; i-- != 0;) {
      put(static_cast<char>('0' + ((v.bits >> i) & 1)));
      if (i == 31) say(", exponent ");
      if (i == 23) say(zero ? " (zero), significand " : " (2^%2), significand ");
    }
  }

  std::string_view text() const { return {room_, size_}; }

  // The step, its text and each number it named as data, to where the
  // steps go; then nothing written and nothing given. The steps come in
  // StepKind's order: each call gives the next kind.
  ABCEVAL_CALL void give(const Steps& steps, Mark mark) {
    step_.text = text();
    step_.kind = static_cast<StepKind>(kind_++);
    step_.mark = mark;
    steps.step(steps.context, step_);
    clear();
  }

  // Nothing written, nothing given.
  ABCEVAL_CALL void clear() {
    size_ = 0;
    step_.count = 0;
    for (Number& n : numbers_) n.e = unset;
    for (const char*& w : words_) w = nullptr;
  }

 private:
  void put(char ch) {
    ABCEVAL_EXPECT(size_ < step_room);
    if (size_ < step_room) room_[size_++] = ch;
  }

  void put(const char* digits, std::size_t count) {
    for (std::size_t i = 0; i != count; ++i) put(digits[i]);
  }

  // m 2^e / 10^k with its k decimals (k >= 1; e <= 0, and m a multiple of
  // 2^-e), then "..." where cut: a root's decimals cut where they stop, or
  // a value to the six it is printed with.
  ABCEVAL_CALL void decimal(const Number& v) {
    if (v.negative) put('-');
    char digits[whole_room];
    const auto count = static_cast<int>(whole_digits(v.e < 0 ? v.m >> -v.e : v.m, digits));
    // `lead` digits before the point; where there are none, a 0 before it
    // and 0s after it, as many as the digits leave of the k decimals.
    const int k = v.decimals;
    const int lead = count - k;
    for (int i = lead < 1 ? lead - 1 : 0; i < count; ++i) {
      if (i == lead) put('.');
      put(i < 0 ? '0' : digits[i]);
    }
    if (v.cut) say("...");
  }

  // The whole part, then every decimal up to the last that is not 0.
  ABCEVAL_CALL void exact(const Number& v) {
    // Zero, whose exponent is any (a single's is -149): no shift is taken.
    if (v.m == 0) return put('0');
    if (v.negative) put('-');
    char digits[whole_room > 60 ? whole_room : 60];
    if (v.e >= 0) return put(digits, whole_digits(v.m << v.e, digits));
    const int shift = -v.e;
    put(digits, whole_digits(v.m >> shift, digits));
    const std::uint64_t f = v.m & ((std::uint64_t{1} << shift) - 1);
    if (f != 0) put('.');
    put(digits, fraction_digits(f, shift, 0, digits));
  }

  // A number's exponent where none was given: no number has it.
  static constexpr int unset = -32768;
  Number numbers_[number_slots];
  // The step, with the numbers its text has named, in order: those past
  // the count are never read, and are not cleared.
  Step step_;
  unsigned kind_ = 0;
  const char* words_[3] = {};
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

ABCEVAL_CALL Wide plus(Wide x, Wide y) {
  const std::uint64_t low = x.low + y.low;
  return {x.high + y.high + (low < y.low ? 1 : 0), low};
}

ABCEVAL_CALL bool less(Wide x, Wide y) { return x.high < y.high || (x.high == y.high && x.low < y.low); }

ABCEVAL_CALL Wide minus(Wide x, Wide y) { return {x.high - y.high - (x.low < y.low ? 1 : 0), x.low - y.low}; }

// The square root of a number given a base-B digit pair at a time, by the
// schoolbook method: after the pairs p1 .. pn, root = floor(sqrt(x)) and
// rest = x - root^2 for x = p1 B^(2n-2) + ... + pn; each pair adds one digit
// to the root, the largest d < B with (2 B root + d) d <= B^2 rest + p.
// There is one: d = 0 gives 0. The search stops at it.
struct PencilRoot {
  Wide root{0, 0};
  Wide rest{0, 0};

  void take(std::uint32_t base, std::uint32_t pair) {
    rest = plus(times(rest, base * base), {0, pair});
    const Wide twice = times(root, 2 * base);
    for (std::uint32_t d = base; d-- != 0;) {
      const Wide trial = times(plus(twice, {0, d}), d);
      if (!less(rest, trial)) {
        rest = minus(rest, trial);
        root = plus(times(root, base), {0, d});
        return;
      }
    }
  }
};

// The pencil root of d 4^s, taken from d's pairs of bits and s pairs of
// 0s: root = floor(sqrt(d) 2^s), and rest = 0 exactly when sqrt(d) 2^s is
// whole.
ABCEVAL_CALL PencilRoot binary_root(std::uint64_t d, int s) {
  PencilRoot r;
  for (int pair = 31; pair >= 0; --pair) r.take(2, static_cast<std::uint32_t>((d >> (2 * pair)) & 3));
  for (; s > 0; --s) r.take(2, 0);
  return r;
}

// The midpoint of two single-precision values as m / 2^s: below 2^33, with
// 0 <= s <= 24 for the values from 1 to 2^32 that are roots here.
struct Midpoint {
  std::uint64_t m;
  int s;
};

// x / 2^s, for a quotient below 2^64 and 0 <= s < 64.
ABCEVAL_CALL std::uint64_t shifted_down(Wide x, int s) { return s == 0 ? x.low : (x.high << (64 - s)) | (x.low >> s); }

// sqrt(d), or its distance from the midpoint, cut after k decimals (a
// number written with "..." after it): d is no square, so sqrt(d) is irrational, never the midpoint nor a
// number with fewer decimals. In units of 10^-k 2^-s, where the midpoint is
// the whole M = mid 10^k 2^s: the pencil root of x = d 4^s 100^k, R =
// floor(sqrt(x)), with sqrt(x) strictly between R and R + 1. The distance
// |sqrt(d) - mid| 10^k is (M - sqrt(x)) / 2^s below the midpoint, whose
// floor is floor((M - R - 1) / 2^s), and (sqrt(x) - M) / 2^s above it, whose
// floor is floor((R - M) / 2^s): q, in whole units of 10^-k.
//
// - sqrt(d) itself (`miss` false) to the least k at which q >= 1, that is
//   10^-k <= |sqrt(d) - mid| < 10^-(k-1): its decimals T = floor(R / 2^s)
//   10^-k lie within 10^-k below sqrt(d), nearer to it than the midpoint,
//   and the decimal at which its distance shows is the last;
// - the distance (`miss`), for the step where the root in double lands on
//   the midpoint, to the least k at which q >= 10: q < 100, its two
//   significant digits.
//
// The bound of k: until the k that ends the loop, 10^(k-1) < 1 /
// |sqrt(d) - mid| (100 times that for the distance), and sqrt(d) 10^k <
// 100 sqrt(d) (sqrt(d) + mid) / |d - mid^2| <= 210 d / g, where g is the
// granularity that d - mid^2 != 0 is a multiple of: 1 for d < 2^53 and
// sqrt(d) >= 2^24 (mid is whole), 2^(2p-48) below that (sqrt(d) in [2^p,
// 2^(p+1)), so d < 2^(2p+2)), and 2^(w-53) for d >= 2^53 of w bits, which
// holds 53 significant bits. Each case gives 210 d / g <= 210 * 2^53 <
// 2^61. So R < 2^85 (s <= 24), rest <= 2R, and 100 rest fits the pencil's
// 128 bits; and as sqrt(d) 10^k >= 10^k (sqrt(d) >= 1), k <= 18: the
// loop's bound, which it never meets.
ABCEVAL_CALL void cut_root(Text& out, int slot, std::uint64_t d, Midpoint mid, bool below, bool miss) {
  PencilRoot r = binary_root(d, mid.s);
  Wide scaled_mid{0, mid.m};  // M
  std::uint64_t q = 0;
  int k = 1;
  for (; k <= 18; ++k) {
    r.take(10, 0);
    scaled_mid = times(scaled_mid, 10);
    q = shifted_down(below ? minus(minus(scaled_mid, r.root), {0, 1}) : minus(r.root, scaled_mid), mid.s);
    if (q >= (miss ? 10u : 1u)) break;
  }
  ABCEVAL_EXPECT(k <= 18 && r.root.high >> 21 == 0 && (!miss || q < 100));
  out.set(slot, miss ? q : shifted_down(r.root, mid.s), 0, false, static_cast<std::uint8_t>(k), true);
}

// The values around sqrt(D) and t2 for slots 1 to 4: the value below, the
// one above, their midpoint and t2.
ABCEVAL_CALL void around_root(Text& out, const Trace& t, const Number& mid) {
  out.value(0, t.root_below);
  out.value(1, t.root_above);
  out.number(2) = mid;
  out.value(3, t.results.t2);
}

// How many low bits of m are past its first `keep` significant ones.
ABCEVAL_CALL int bits_past(std::uint64_t m, int keep) {
  const int width = static_cast<int>(std::bit_width(m));
  return width > keep ? width - keep : 0;
}

// Where m * 2^e lies among the multiples of 2^(k+e) around it, for slots
// 1 to 3 as around_root gives them: the one below, lower = m with its low
// k bits cleared, the one above, lower + 2^k, and their midpoint; and for
// word slots a and b, "below" or "above" it and "down" or "up". Whether m
// is one of them, their midpoint (a tie), or between.
enum class Place : std::uint8_t { exact, between, tie };

ABCEVAL_CALL Place place_among(Text& out, std::uint64_t m, int e, bool negative, int k) {
  const std::uint64_t lower = m >> k << k;
  const std::uint64_t half = std::uint64_t{1} << k >> 1;
  out.set(0, lower, e, negative);
  out.set(1, lower + 2 * half, e, negative);
  out.set(2, lower + half, e, negative);
  const bool up = m - lower > half;
  out.word(0) = up ? "above" : "below";
  out.word(1) = up ? "up" : "down";
  return m == lower ? Place::exact : m - lower == half ? Place::tie : Place::between;
}

}  // namespace

// The schoolbook root a bit at a time to 54 significant bits (from d's
// pairs of bits, then pairs of zeros), the last rounded off with the rest
// as the sticky bit. d >= 1, so the root is at least 1 after d's pairs and
// doubles with each pair of zeros: it reaches 2^53 within 53 of them, below
// 2^54, and the loop's bound of 53 is never what ends it.
DoubleRoot root_in_double(std::uint64_t d) {
  if (d == 0) return {0, 0};
  PencilRoot r = binary_root(d, 0);
  int fraction_bits = 0;
  for (; fraction_bits != 53 && r.root.low < std::uint64_t{1} << 53; ++fraction_bits) r.take(2, 0);
  const bool inexact = r.rest.low != 0 || r.rest.high != 0;
  return {round_shift(r.root.low, 1, inexact ? Sticky::set : Sticky::clear), 1 - fraction_bits};
}

void explain(const Values& v, Steps steps) {
  Text out;
  const auto step = [&out, &steps](Mark mark) { out.give(steps, mark); };
  const Trace t = trace(v.a, v.b, v.c);

  // Each value as read, and its wrap where its magnitude does not fit.
  out.say("Read: ");
  const std::int16_t values[] = {v.a, v.b, v.c};
  const char* const names[] = {"a", "b", "c"};
  for (int i = 0; i != 3; ++i) {
    const Written& written = v.written[i];
    const bool negative = written.sign == Sign::negative;
    out.word(0) = names[i];
    out.set(0, written.magnitude, 0, negative);
    out.whole(1, values[i]);
    out.say(i == 0 ? "" : ", ");
    if (written.saturation == Saturation::past) {
      out.say(negative ? "%a = -(2^32 or more) (read as -2^31; low 16 bits: 0)"
                       : "%a = 2^32 or more (read as 2^31 - 1; low 16 bits: -1)");
    } else {
      out.say(out.number(1).m == written.magnitude && (negative == (values[i] < 0) || values[i] == 0)
                  ? "%a = %2"
                  : "%a = %1 (low 16 bits: %2)");
    }
  }
  out.whole(0, v.count);
  if (v.count < 3) out.say(" (%1 of 3 values read; the missing ones count as 0)");
  out.say(". Every number below is exact.");
  step(Mark::none);

  out.whole(0, t.pair_sum);
  out.whole(1, t.wrapped_sum);
  const bool fits = t.pair_sum == t.wrapped_sum;
  out.say(fits ? "t1: (b+c)*a + (c+a)*b + (b+a)*c = %1, which fits in 16 bits: t1 = %2."
               : "t1: (b+c)*a + (c+a)*b + (b+a)*c = %1, kept to 16 bits as the program's integers are, wraps "
                 "to t1 = %2.");
  step(fits ? Mark::none : Mark::wrapped);

  const std::uint64_t d = t.rounded_radicand;
  out.set(0, t.radicand, 0, false);
  out.say("S = a^2*b^2 + c^2 + b^2*c^2 + a^2 + c^2*a^2 + b^2 = %1, exactly (in 64-bit integers).");
  step(Mark::none);

  // D: S itself where it has at most 53 significant bits, else the double
  // nearer to it, or at a tie the even one.
  const Place s_place = place_among(out, t.radicand, 0, false, bits_past(t.radicand, 53));
  out.set(3, d, 0, false);
  out.apart(4, t.rounding_moved, 2);
  if (s_place == Place::exact) {
    out.say("D = S in double precision = %4: S needs no more than 53 significant bits, so nothing is rounded.");
  } else {
    out.say("D = S rounded to double precision, to its nearest value with 53 significant bits: S ");
    out.say(s_place == Place::tie ? "is exactly the midpoint %3 of the doubles %1 and %2, %t"
                                  : "lies between the doubles %1 and %2, %a their midpoint %3, so it rounds %b");
    out.say(": D = %4, which is %5 %c than S.");
  }
  step(s_place == Place::exact ? Mark::none : Mark::to_double);

  // The values around sqrt(D): below = m * 2^e, above = (m + 1) * 2^e,
  // and their midpoint (2m + 1) * 2^(e - 1), also as m' / 2^s.
  const FloatParts below = float_parts(t.root_below);
  const Number mid{2 * below.m + 1, below.e - 1, false};
  const Midpoint midpoint{mid.e > 0 ? mid.m << mid.e : mid.m, mid.e < 0 ? -mid.e : 0};
  const Single t2 = t.results.t2;
  const bool below_mid = t.root_place == RootPlace::below_midpoint;
  const char* const side = below_mid ? "below" : "above";
  // Slot 5 is sqrt(D) in every form: a single, the midpoint, a whole
  // number, or its decimals cut where they show its side.
  around_root(out, t, mid);
  out.value(4, t2);
  if (t.root_place == RootPlace::exact) {
    out.say("sqrt(D) = %5 exactly, a single-precision value: t2 = %4.");
  } else if (t.root_place == RootPlace::midpoint) {
    out.set(4, mid.m, mid.e, false);
    out.say("sqrt(D) = %5 exactly, halfway between the single-precision values %1 and %2: %t: t2 = %4.");
  } else {
    // A whole root that is neither a single nor a midpoint (one of more
    // than 25 bits), or an irrational one, by its decimals.
    const PencilRoot whole_root = binary_root(d, 0);
    const bool is_whole = whole_root.rest.low == 0 && whole_root.rest.high == 0;
    if (is_whole) {
      out.set(4, whole_root.root.low, 0, false);
    } else {
      cut_root(out, 4, d, midpoint, below_mid, false);
    }
    out.word(0) = side;
    out.word(1) = below_mid ? "down" : "up";
    out.word(2) = is_whole ? " exactly" : "";
    out.say("sqrt(D) = %5%c, between the single-precision values %1 and %2, %a their midpoint %3, so it rounds "
            "%b: t2 = %4.");
  }
  step(t.root_place == RootPlace::exact ? Mark::none : Mark::once_to_single);

  // t1 - t2 (in units of 2^-23) is a single exactly when it has at most 24
  // significant bits: every multiple of 2^-23 below 2^32 is a normal value.
  out.whole(4, t.difference);
  Number& difference = out.number(4);
  difference.e = -23;
  const Place t_place = place_among(out, difference.m, -23, difference.negative, bits_past(difference.m, 24));
  out.value(3, t.results.t);
  if (t_place == Place::exact) {
    out.say("t = t1 - t2 = %4, exactly a single-precision value.");
  } else {
    out.say(t_place == Place::tie ? "t1 - t2 = %5 exactly, halfway between the single-precision values %1 and %2: %t"
                                  : "t1 - t2 = %5 exactly, rounded once to single precision");
    out.say(": t = %4.");
  }
  step(t_place == Place::exact ? Mark::none : Mark::once_to_single);

  // The first shortcut: sqrt(D) rounded to double, then again to single.
  // The singles and their midpoints (25 significant bits) are doubles, and
  // rounding to double is monotone and keeps every double, so the root in
  // double lies on the same side of every midpoint as the exact root, or on
  // one: only there can the second rounding part from t2, and then the
  // exact root misses that midpoint by less than half a double's step.
  const DoubleRoot root = root_in_double(d);
  const Single via_double = round_to_single(Sign::positive, root.m, root.e, Sticky::clear);
  around_root(out, t, mid);
  out.value(3, via_double);
  out.value(4, t2);
  out.set(6, root.m, root.e, false);
  out.say("Shortcut: the root taken in double precision, %7, and rounded again to single gives %4");
  if (via_double == t2) {
    out.say(", the same t2.");
    step(Mark::none);
  } else {
    ABCEVAL_EXPECT(root.m == mid.m << (mid.e - root.e));
    out.word(0) = side;
    out.set(5, 1, root.e - 1, false);
    cut_root(out, 7, d, midpoint, below_mid, true);
    out.say(", not %5. That root is exactly the midpoint %3: the exact root lies %a it by %8, less than half a "
            "double's step there, %6, so the second rounding sees %t. The program rounds the exact root once.");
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
  out.set(0, sum, 0, false);
  out.apart(1, drift, 0);
  out.value(2, via_sum);
  out.value(3, t2);
  out.apart(4, static_cast<std::int64_t>(sum - d), 1);
  out.say("Shortcut: the radicand summed in double precision is ");
  if (drift == 0) {
    out.say("S itself here, and gives the same t2.");
    step(Mark::none);
  } else {
    out.say(via_sum == t2 ? "%1, %2 %a than S, and its root gives %3, the same t2."
                          : "%1. That is %2 %a than S and %5 %b than D, and its root gives %3, not %4. "
                            "Each product and partial sum past 2^53 keeps only 53 significant bits there, so the "
                            "sum drifts; the program sums in 64-bit integers, exactly, and rounds once, to D.");
    step(Mark::at_every_step);
  }
  // Each result to the six decimals it is printed with, ties to even, as
  // an integer rounding: |v| = m 2^e with m < 2^24, and every value but
  // zero is a multiple of 2^-23 below 2^32 (t2 is 0 or at least 1, t1 and t
  // are multiples of 2^-23), so e >= -46 and |v| 10^6 2^s (s = -e, or 0 for
  // a whole v) is a whole number below 2^52, rounded to a multiple of 2^s;
  // its neighbours, in units of 2^-s millionths, are millionths.
  const Single results[] = {t.results.t1, t2, t.results.t};
  const char* const result_names[] = {"t1", "t2", "t"};
  out.say("To six decimals, as printed: ");
  for (int i = 0; i != 3; ++i) {
    const FloatParts p = float_parts(results[i]);
    const int shift = p.m == 0 || p.e >= 0 ? 0 : -p.e;
    ABCEVAL_EXPECT(shift <= 46);
    const std::uint64_t scaled = (p.e > 0 ? p.m << p.e : p.m) * 1'000'000;
    const Place place = place_among(out, scaled, -shift, p.negative, shift);
    for (int slot = 0; slot != 3; ++slot) out.number(slot).decimals = 6;
    // Doubled, as round_shift drops one bit at least.
    out.set(3, round_shift(scaled << 1, shift + 1, Sticky::clear), 0, p.negative, 6);
    out.value(4, results[i]);
    out.word(2) = result_names[i];
    out.say(i == 0 ? "%c = %5 " : "; %c = %5 ");
    out.say(place == Place::exact ? "is exactly %4"
            : place == Place::tie ? "is exactly the midpoint of %1 and %2, a tie, which goes to the even last digit, %4"
                                  : "lies between %1 and %2, %a their midpoint, so it rounds %b to %4");
  }
  out.say(".");
  step(Mark::none);

  // Each result's bits, and the power of two its exponent field means.
  out.say("Bits, as single precision holds each result (the exponent's 8 are the power of two plus 127, the "
          "significand's 23 those after its leading 1)");
  for (int i = 0; i != 3; ++i) {
    out.word(0) = result_names[i];
    out.value(0, results[i]);
    out.say(i == 0 ? ": " : "; ");
    out.bits(results[i]);
  }
  out.say(".");
  step(Mark::none);
}

void explain_as_text(const Values& values, Sink out) {
  explain(values, {[](void* context, const Step& step) {
                     const std::string_view text = step.text;
                     const Mark mark = step.mark;
                     const Sink& o = *static_cast<const Sink*>(context);
                     char room[step_room + 32];
                     std::size_t size = 0;
                     const auto add = [&room, &size](std::string_view s) {
                       for (const char ch : s) room[size++] = ch;
                     };
                     add(text);
                     if (mark != Mark::none) {
                       add(" [");
                       add(mark_words(mark));
                       add("]");
                     }
                     std::string_view rest{room, size};
                     for (std::size_t width = 79; !rest.empty(); width = 77) {
                       const std::size_t n = line_break(rest, width);
                       if (width != 79) o("  ");
                       o(rest.substr(0, n));
                       o("\n");
                       rest.remove_prefix(n == rest.size() ? n : n + 1);
                     }
                   },
                   &out});
}

}  // namespace abceval
