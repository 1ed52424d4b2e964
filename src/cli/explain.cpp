#include "cli/explain.hpp"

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

// What a slot that was given nothing writes: the tests look for it in every
// step they make, and a checked build stops at it.
constexpr char unset_slot[] = "[unset]";

// A step's text, made from patterns: their bytes stand as themselves, but
// for the slots, each a '%' and one character: %1 to %6 for the numbers
// given for the step, each written exactly, and %a to %c for its words. A
// slot is two printable characters, which no character after it can
// change; and each step starts with nothing given, so that no number of an
// earlier step can show. Patterns keep the many small pieces of a step in
// one string, which is short code on the 16-bit build as well.
class Text {
 public:
  // Slot i's number or word, given for this step.
  Number& number(int i) { return numbers_[i]; }
  const char*& word(int i) { return words_[i]; }

  ABCEVAL_CALL void say(const char* pattern) {
    for (; *pattern != '\0'; ++pattern) {
      if (*pattern != '%') {
        put(*pattern);
        continue;
      }
      const auto slot = static_cast<unsigned char>(*++pattern);
      const unsigned number = slot - static_cast<unsigned>('1');
      const unsigned word = slot - static_cast<unsigned>('a');
      if (number < 6 && numbers_[number].e != unset) {
        const Number& n = numbers_[number];
        exact(n);
        // Kept as data too; no step names more than step_numbers.
        ABCEVAL_EXPECT(named_ != step_numbers);
        if (named_ != step_numbers) named[named_++] = {n.m, n.e, n.negative, static_cast<std::uint8_t>(number)};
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

  // n / 10^k with its k decimals (k >= 1), then "...": a root's decimals
  // cut where they stop.
  ABCEVAL_CALL void cut(std::uint64_t n, int k) {
    char digits[whole_room];
    const auto count = static_cast<int>(whole_digits(n, digits));
    // `lead` digits before the point; where there are none, a 0 before it
    // and 0s after it, as many as the digits leave of the k decimals.
    const int lead = count - k;
    for (int i = lead < 1 ? lead - 1 : 0; i < count; ++i) {
      if (i == lead) put('.');
      put(i < 0 ? '0' : digits[i]);
    }
    say("...");
  }

  std::string_view text() const { return {room_, size_}; }

  // The step: its text and each number it named, as data.
  ABCEVAL_CALL Step step(StepKind kind, Mark mark) const {
    Step s{text(), kind, mark, {}, named_};
    for (unsigned i = 0; i != named_; ++i) s.numbers[i] = named[i];
    return s;
  }

  // Nothing written, nothing given.
  ABCEVAL_CALL void clear() {
    size_ = 0;
    named_ = 0;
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
  Number numbers_[6] = {{0, unset, false}, {0, unset, false}, {0, unset, false},
                        {0, unset, false}, {0, unset, false}, {0, unset, false}};
  StepNumber named[step_numbers];  // the numbers the text has named, in order
  unsigned named_ = 0;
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

// sqrt(d), or its distance from the midpoint, cut after k decimals, then
// "...": d is no square, so sqrt(d) is irrational, never the midpoint nor a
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
ABCEVAL_CALL void cut_root(Text& out, std::uint64_t d, Midpoint mid, bool below, bool miss) {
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
  out.cut(miss ? q : shifted_down(r.root, mid.s), k);
}

// |by| for a slot, and its word, "less" or "more", for word slot `word`.
ABCEVAL_CALL Number apart_in(Text& out, std::int64_t by, int word) {
  out.word(word) = by < 0 ? "less" : "more";
  return whole(by < 0 ? -by : by);
}

// The values around sqrt(D) and t2 for slots 1 to 4: the value below, the
// one above, their midpoint and t2.
ABCEVAL_CALL void around_root(Text& out, const Trace& t, const Number& mid) {
  out.number(0) = value_of(t.root_below);
  out.number(1) = value_of(t.root_above);
  out.number(2) = mid;
  out.number(3) = value_of(t.results.t2);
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
  // The steps come in StepKind's order: each call gives the next.
  unsigned next = 0;
  const auto step = [&out, &steps, &next](Mark mark) {
    steps.step(steps.context, out.step(static_cast<StepKind>(next++), mark));
    out.clear();
  };
  const Trace t = trace(v.a, v.b, v.c);

  // Each value as read, and its wrap where its magnitude does not fit.
  out.say("Read: ");
  const std::int16_t values[] = {v.a, v.b, v.c};
  const char* const names[] = {"a", "b", "c"};
  for (int i = 0; i != 3; ++i) {
    const Written& written = v.written[i];
    const bool negative = written.sign == Sign::negative;
    out.word(0) = names[i];
    out.number(0) = {written.magnitude, 0, negative};
    out.number(1) = whole(values[i]);
    out.say(i == 0 ? "" : ", ");
    if (written.saturation == Saturation::past) {
      out.say(negative ? "%a = -(2^32 or more) (read as -2^31; low 16 bits: 0)"
                       : "%a = 2^32 or more (read as 2^31 - 1; low 16 bits: -1)");
    } else {
      out.say(whole(values[i]).m == written.magnitude && (negative == (values[i] < 0) || values[i] == 0)
                  ? "%a = %2"
                  : "%a = %1 (low 16 bits: %2)");
    }
  }
  out.number(0) = whole(v.count);
  if (v.count < 3) out.say(" (%1 of 3 values read; the missing ones count as 0)");
  out.say(". Every number below is exact.");
  step(Mark::none);

  out.number(0) = whole(t.pair_sum);
  out.number(1) = whole(t.wrapped_sum);
  const bool fits = t.pair_sum == t.wrapped_sum;
  out.say(fits ? "t1: (b+c)*a + (c+a)*b + (b+a)*c = %1, which fits in 16 bits: t1 = %2."
               : "t1: (b+c)*a + (c+a)*b + (b+a)*c = %1, kept to 16 bits as the program's integers are, wraps "
                 "to t1 = %2.");
  step(fits ? Mark::none : Mark::wrapped);

  const std::uint64_t d = t.rounded_radicand;
  out.number(0) = {t.radicand, 0, false};
  out.say("S = a^2*b^2 + c^2 + b^2*c^2 + a^2 + c^2*a^2 + b^2 = %1, exactly (in 64-bit integers).");
  step(Mark::none);

  out.number(0) = {d, 0, false};
  out.number(1) = apart_in(out, t.rounding_moved, 0);
  const bool moved = t.rounding_moved != 0;
  out.say(moved ? "D = S rounded to double precision, to its nearest value with 53 significant bits (ties to "
                  "even) = %1, which is %2 %a than S."
                : "D = S in double precision = %1: S needs no more than 53 significant bits, so nothing is "
                  "rounded.");
  step(moved ? Mark::to_double : Mark::none);

  // The values around sqrt(D): below = m * 2^e, above = (m + 1) * 2^e,
  // and their midpoint (2m + 1) * 2^(e - 1), also as m' / 2^s.
  const FloatParts below = float_parts(t.root_below);
  const Number mid{2 * below.m + 1, below.e - 1, false};
  const Midpoint midpoint{mid.e > 0 ? mid.m << mid.e : mid.m, mid.e < 0 ? -mid.e : 0};
  const Single t2 = t.results.t2;
  const bool below_mid = t.root_place == RootPlace::below_midpoint;
  const char* const side = below_mid ? "below" : "above";
  around_root(out, t, mid);
  if (t.root_place == RootPlace::exact) {
    out.say("sqrt(D) = %4 exactly, a single-precision value: t2 = %4.");
  } else if (t.root_place == RootPlace::midpoint) {
    out.say("sqrt(D) = %3 exactly, halfway between the single-precision values %1 and %2: a tie, which goes "
            "to the even value: t2 = %4.");
  } else {
    // A whole root that is neither a single nor a midpoint (one of more
    // than 25 bits), or an irrational one, by its decimals.
    const PencilRoot whole_root = binary_root(d, 0);
    out.say("sqrt(D) = ");
    if (whole_root.rest.low == 0 && whole_root.rest.high == 0) {
      out.number(4) = {whole_root.root.low, 0, false};
      out.say("%5 exactly");
    } else {
      cut_root(out, d, midpoint, below_mid, false);
    }
    out.word(0) = side;
    out.word(1) = below_mid ? "down" : "up";
    out.say(", between the single-precision values %1 and %2, %a their midpoint %3, so it rounds %b: t2 = %4.");
  }
  step(t.root_place == RootPlace::exact ? Mark::none : Mark::once_to_single);

  // t1 - t2 (in units of 2^-23) is a single exactly when its odd part has
  // at most 24 bits: every multiple of 2^-23 below 2^32 is a normal value.
  Number& difference = out.number(0);
  difference = whole(t.difference);
  std::uint64_t odd = difference.m;
  while (odd != 0 && (odd & 1) == 0) odd >>= 1;
  const bool exact_difference = odd < std::uint64_t{1} << 24;
  difference.e = -23;
  out.number(1) = value_of(t.results.t);
  out.say(exact_difference ? "t = t1 - t2 = %2, exactly a single-precision value."
                           : "t1 - t2 = %1 exactly, rounded once to single precision: t = %2.");
  step(exact_difference ? Mark::none : Mark::once_to_single);

  // The first shortcut: sqrt(D) rounded to double, then again to single.
  // The singles and their midpoints (25 significant bits) are doubles, and
  // rounding to double is monotone and keeps every double, so the root in
  // double lies on the same side of every midpoint as the exact root, or on
  // one: only there can the second rounding part from t2, and then the
  // exact root misses that midpoint by less than half a double's step.
  const DoubleRoot root = root_in_double(d);
  const Single via_double = round_to_single(Sign::positive, root.m, root.e, Sticky::clear);
  around_root(out, t, mid);
  out.number(4) = value_of(via_double);
  out.say("Shortcut: the root taken in double precision and rounded again to single gives %5");
  if (via_double == t2) {
    out.say(", the same t2.");
    step(Mark::none);
  } else {
    ABCEVAL_EXPECT(root.m == mid.m << (mid.e - root.e));
    out.word(0) = side;
    out.number(5) = {1, root.e - 1, false};
    out.say(", not %4. Rounded to double, sqrt(D) is %3, exactly the midpoint: the exact root lies %a it by ");
    cut_root(out, d, midpoint, below_mid, true);
    out.say(", less than half a double's step there, %6, so the second rounding sees a tie and goes to the "
            "even value. The program rounds the exact root once.");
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
  out.number(0) = {sum, 0, false};
  out.number(1) = apart_in(out, drift, 0);
  out.number(2) = value_of(via_sum);
  out.number(3) = value_of(t2);
  out.number(4) = apart_in(out, static_cast<std::int64_t>(sum - d), 1);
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
