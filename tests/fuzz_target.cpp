// Arbitrary bytes through the reading, the arithmetic and the formatting,
// checking what must hold for every input: the values and the count that a
// reader of the input rules, written apart from the program's, finds; the
// byte after the third value left unread; t1 the wrapped pair sum, t2 the
// rounded root of the radicand, t the rounded difference, none of them
// negative zero; and three lines of the fixed-point shape.
//
// The same bytes, after a first byte that says how they are served (in
// pieces of what size, and whether a failed read follows them), through
// the batch: its rows and what ended it against a model of the batch's
// rules written apart from the program's reading and quoting.
//
// And the explanation of the values read: its eight steps in printable
// ASCII, each value as the model read it, S by the reference's formula, and
// the radicand summed in the processor's doubles.
#include <cstddef>
#include <cstdint>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cli/batch.hpp"
#include "cli/explain.hpp"

#include "core/evaluate.hpp"
#include "core/read_values.hpp"
#include "reference.hpp"
#include "text.hpp"
#include "ucd.hpp"

using namespace abceval;

namespace {

void require(bool holds) {
  if (!holds) std::abort();
}

// -?(0|[1-9][0-9]*)\.[0-9]{6}
bool has_fixed_shape(const std::string& s) {
  if (s.empty()) return false;
  const std::size_t i = s[0] == '-' ? 1 : 0;
  const std::size_t point = s.find('.');
  if (point == std::string::npos || point == i || s.size() != point + 7) return false;
  if (s[i] == '0' && point != i + 1) return false;
  for (std::size_t j = i; j != s.size(); ++j) {
    if (j != point && (s[j] < '0' || s[j] > '9')) return false;
  }
  return true;
}

// x reduced modulo 2^16 into -32768..32767.
int wrap16(long long x) {
  const long long low = ((x % 65536) + 65536) % 65536;
  return static_cast<int>(low >= 32768 ? low - 65536 : low);
}

struct ModelRead {
  int values[3] = {0, 0, 0};  // those not read stay 0
  int count = 0;
  std::size_t end = 0;  // where the third value's digits end
};

// The input rules as they are written, with no state carried from digit to
// digit: blanks, a sign, the run of digits as a whole. A number of 2^32 or
// more reads as 2^31 - 1, or -2^31 after a "-"; the value kept is the
// number's low 16 bits.
ModelRead read_by_the_rules(const std::uint8_t* data, std::size_t size) {
  const auto is_blank = [](std::uint8_t byte) {
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\v' || byte == '\f' || byte == '\r';
  };
  const auto is_digit = [](std::uint8_t byte) { return byte >= '0' && byte <= '9'; };
  ModelRead r;
  std::size_t i = 0;
  for (; r.count != 3; ++r.count) {
    while (i != size && is_blank(data[i])) ++i;
    const bool minus = i != size && data[i] == '-';
    if (i != size && (data[i] == '-' || data[i] == '+')) ++i;
    std::size_t first = i;
    while (i != size && is_digit(data[i])) ++i;
    if (i == first) break;
    while (first + 1 != i && data[first] == '0') ++first;
    const std::string digits(data + first, data + i);
    // Ten digits or fewer, leading zeros gone: below 2^32 unless ten that
    // compare at least as great as 2^32's own.
    const bool huge = digits.size() > 10 || (digits.size() == 10 && digits >= "4294967296");
    long long number = 0;
    if (huge) {
      number = minus ? -2147483648LL : 2147483647LL;
    } else {
      number = std::stoll(digits);
      if (minus) number = -number;
    }
    r.values[r.count] = wrap16(number);
  }
  r.end = i;
  return r;
}

// Characters that print nothing, look like a blank or turn the text
// around, as the Unicode Character Database's own files list them.
bool invisible_by_the_database(std::uint32_t cp) {
  static const ucd::Database db = ucd::read();
  require(db.found);
  return db.invisible[cp];
}

// The code point of the well-formed UTF-8 sequence of exactly `n` bytes at
// `p`, or -1: decoded by the lead byte's length and accepted only where
// the code point's own shortest encoding has that length.
long decode_exactly(const std::uint8_t* p, std::size_t n) {
  const std::size_t want = p[0] >= 0xF0 ? 4 : p[0] >= 0xE0 ? 3 : p[0] >= 0xC0 ? 2 : 1;
  if (want != n || n == 1 || p[0] >= 0xF8) return -1;
  long cp = p[0] & (0xFF >> (n + 1));
  for (std::size_t i = 1; i != n; ++i) {
    if ((p[i] & 0xC0) != 0x80) return -1;
    cp = cp << 6 | (p[i] & 0x3F);
  }
  const std::size_t shortest = cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
  if (shortest != n || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
  return cp;
}

// True when the k bytes at p begin some well-formed sequence of n bytes:
// filled out with the least or the greatest continuation byte, one of the
// two is well formed.
bool begins_a_character(const std::uint8_t* p, std::size_t k, std::size_t n) {
  for (const std::uint8_t fill : {std::uint8_t{0x80}, std::uint8_t{0xBF}}) {
    std::uint8_t whole[4] = {};
    for (std::size_t i = 0; i != n; ++i) whole[i] = i < k ? p[i] : fill;
    if (decode_exactly(whole, n) >= 0) return true;
  }
  return false;
}

// The quoted word from `at` as the rules say it: blanks end it; at most 20
// characters; printable ASCII and UTF-8 that prints as itself, other bytes
// as \xNN, the bytes of a malformed sequence one character each; a word
// that goes on past them marked with "..." after its closing quote.
// `touched` is set when the quoting looks past the data's end.
std::string quote_by_the_rules(const std::uint8_t* data, std::size_t size, std::size_t at, bool& touched) {
  const auto is_blank = [](std::uint8_t b) { return b == ' ' || (b >= '\t' && b <= '\r'); };
  const auto escape = [](std::uint8_t b) {
    static const char hex[] = "0123456789abcdef";
    return std::string{'\\', 'x', hex[b >> 4], hex[b & 15]};
  };
  std::string out = "'";
  int characters = 0;
  bool cut = false;
  while (characters != 20 && !cut) {
    if (at == size) {
      touched = true;
      break;
    }
    if (is_blank(data[at])) break;
    const std::uint8_t b = data[at];
    if (b < 0x80) {
      out += b < 0x20 || b == 0x7F ? escape(b) : std::string(1, static_cast<char>(b));
      ++at;
      ++characters;
      continue;
    }
    const std::size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    // The longest run of bytes here that begins a character of n bytes.
    std::size_t k = 0;
    if (n != 1 && begins_a_character(data + at, 1, n)) {
      k = 1;
      while (k != n && at + k != size && begins_a_character(data + at, k + 1, n)) ++k;
      if (k != n && at + k == size) touched = true;
    }
    if (k == n) {
      const long cp = decode_exactly(data + at, n);
      const bool hidden = cp <= 0x9F || invisible_by_the_database(static_cast<std::uint32_t>(cp));
      for (std::size_t i = 0; i != n; ++i) out += hidden ? escape(data[at + i]) : std::string(1, static_cast<char>(data[at + i]));
      at += n;
      ++characters;
      continue;
    }
    std::size_t i = 0;
    for (; i != (k == 0 ? 1 : k) && characters != 20; ++i, ++characters) out += escape(data[at + i]);
    cut = i != (k == 0 ? 1 : k);
    at += k == 0 ? 1 : k;
  }
  if (characters == 20 && !cut) {
    if (at == size) touched = true;
    cut = at != size && !is_blank(data[at]);
  }
  return out + (cut ? "'..." : "'");
}

struct ModelBatch {
  std::vector<std::array<long long, 3>> triples;  // each row's values
  BatchEnd end = BatchEnd::input_end;
  std::string said;  // each line said, after a "|"
};

// The batch as its rules say it: numbers by the input rules, three to a
// row; at the end of the data inside a triple, or at something else where a
// number was expected, a line that says so, and with `keep_going` the rest
// of that line dropped with the triple begun. With `fails`, looking past the
// data's end meets a failed read instead of the end.
ModelBatch batch_by_the_rules(const std::uint8_t* data, std::size_t size, bool fails, bool keep_going) {
  const auto is_blank = [](std::uint8_t b) { return b == ' ' || (b >= '\t' && b <= '\r'); };
  const auto is_digit = [](std::uint8_t b) { return b >= '0' && b <= '9'; };
  // Lines end at CR, at LF, and at CR LF, once.
  const auto line_of = [data](std::size_t at) {
    long line = 1;
    for (std::size_t j = 0; j != at; ++j) {
      if (data[j] == '\r' || (data[j] == '\n' && (j == 0 || data[j - 1] != '\r'))) ++line;
    }
    return line;
  };
  ModelBatch m;
  std::vector<long long> triple;
  std::vector<long> triple_lines;  // the line of each value of the triple begun
  bool bad = false;
  std::size_t i = 0;
  for (;;) {
    while (i != size && is_blank(data[i])) ++i;
    if (i == size) {
      if (fails) {
        m.end = BatchEnd::read_error;
        return m;
      }
      if (!triple.empty()) {
        bad = true;
        m.said += "|line " + std::to_string(triple_lines[0]) + ": the input ends after " +
                  std::to_string(triple.size()) + " of a triple's 3 values";
      }
      m.end = bad ? BatchEnd::bad_input : BatchEnd::input_end;
      return m;
    }
    const std::size_t start = i;
    const bool minus = data[i] == '-';
    if (data[i] == '-' || data[i] == '+') ++i;
    const std::size_t first = i;
    while (i != size && is_digit(data[i])) ++i;
    // A number is a word of its own: digits, then a blank or the end.
    if (i == first || (i != size && !is_blank(data[i]))) {
      if (i == size && fails) {
        m.end = BatchEnd::read_error;
        return m;
      }
      bool touched = false;
      const std::string word = quote_by_the_rules(data, size, start, touched);
      if (touched && fails) {
        m.end = BatchEnd::read_error;
        return m;
      }
      const long line = line_of(start);
      bad = true;
      m.said += "|line " + std::to_string(line) + ": " + word + " is not a number";
      // Each value from an earlier line, grouped by the line it stood on.
      std::string dropped;
      for (std::size_t k = 0; keep_going && k != triple.size() && triple_lines[k] != line; ++k) {
        dropped += k == 0 ? "; " : triple_lines[k] == triple_lines[k - 1] ? " " : " and ";
        dropped += std::to_string(triple[k]);
        if (k + 1 == triple.size() || triple_lines[k + 1] != triple_lines[k]) {
          dropped += " from line " + std::to_string(triple_lines[k]);
        }
      }
      if (!dropped.empty()) m.said += dropped + " dropped with it";
      if (!keep_going) {
        m.end = BatchEnd::bad_input;
        return m;
      }
      triple.clear();
      triple_lines.clear();
      i = start;
      while (i != size && data[i] != '\n' && data[i] != '\r') ++i;
      if (i == size && fails) {
        m.end = BatchEnd::read_error;
        return m;
      }
      continue;
    }
    if (i == size && fails) {
      m.end = BatchEnd::read_error;
      return m;
    }
    std::size_t lead = first;
    while (lead + 1 != i && data[lead] == '0') ++lead;
    const std::string digits(data + lead, data + i);
    const bool huge = digits.size() > 10 || (digits.size() == 10 && digits >= "4294967296");
    long long number = huge ? (minus ? -2147483648LL : 2147483647LL) : std::stoll(digits) * (minus ? -1 : 1);
    triple_lines.push_back(line_of(start));
    triple.push_back(wrap16(number));
    if (triple.size() == 3) {
      m.triples.push_back({triple[0], triple[1], triple[2]});
      triple.clear();
      triple_lines.clear();
    }
  }
}

// Serves bytes in pieces of a given size, then ends, or fails with EIO.
struct Served {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t piece;
  bool fails;
  std::size_t at = 0;

  static Read refill(void* self, const unsigned char*& first, const unsigned char*& last, int& error) {
    auto& s = *static_cast<Served*>(self);
    if (s.at == s.size) {
      error = s.fails ? 5 : 0;
      return s.fails ? Read::error : Read::end;
    }
    const std::size_t n = s.size - s.at < s.piece ? s.size - s.at : s.piece;
    first = s.data + s.at;
    last = first + n;
    s.at += n;
    return Read::bytes;
  }
};

struct Kept {
  std::vector<std::string> rows;
  std::string said;

  static bool put(void* self, std::string_view row) {
    static_cast<Kept*>(self)->rows.emplace_back(row);
    return true;
  }
  static bool say(void* self, std::string_view line) {
    std::string& said = static_cast<Kept*>(self)->said;
    said += '|';
    said.append(line);
    return true;
  }
};

// The fields of a row, split at its tabs, its line end dropped.
std::vector<std::string> fields(const std::string& row) {
  std::vector<std::string> out(1);
  for (std::size_t j = 0; j + 1 < row.size(); ++j) {
    if (row[j] == '\t') {
      out.emplace_back();
    } else {
      out.back() += row[j];
    }
  }
  return out;
}

void check_batch(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  const bool fails = (data[0] & 0x80) != 0;
  const bool keep_going = (data[0] & 0x40) != 0;
  const std::size_t piece = (data[0] & 0x3F) == 0 ? size : data[0] & 0x3F;
  Served served{data + 1, size - 1, piece, fails};
  ByteSource in(&Served::refill, &served);
  Kept kept;
  const BatchOutcome got = run_batch(in, {&Kept::put, &kept}, {&Kept::say, &kept},
                                     {"\n", Charset::utf8, Decimals::six, keep_going});
  const ModelBatch want = batch_by_the_rules(data + 1, size - 1, fails, keep_going);
  require(got.end == want.end);
  require(kept.said == want.said);
  require(got.error == (want.end == BatchEnd::read_error ? 5 : 0));
  require(kept.rows.size() == want.triples.size());
  for (std::size_t r = 0; r != kept.rows.size(); ++r) {
    const std::string& row = kept.rows[r];
    const std::vector<std::string> f = fields(row);
    const auto& v = want.triples[r];
    require(row.back() == '\n' && f.size() == 6);
    for (std::size_t k = 0; k != 3; ++k) require(f[k] == std::to_string(v[k]));
    require(f[3] == std::to_string(wrap16(2 * (v[0] * v[1] + v[1] * v[2] + v[2] * v[0]))) + ".000000");
    require(has_fixed_shape(f[4]) && has_fixed_shape(f[5]));
  }
}

// A single's bits as the explanation names them, from the float's own.
std::string bit_fields(float x) {
  const std::uint32_t bits = reference::bits(x);
  std::string text = "sign ";
  for (int i = 31; i >= 0; --i) {
    text += static_cast<char>('0' + ((bits >> i) & 1));
    if (i == 31) text += ", exponent ";
    if (i == 23) text += ", significand ";
  }
  return text;
}

void check_explanation(const Values& v, const float (&results)[3]) {
  std::vector<std::string> steps;
  explain(v, {[](void* context, const Step& step) {
                static_cast<std::vector<std::string>*>(context)->emplace_back(step.text);
              },
              &steps});
  require(steps.size() == 10);
  for (const std::string& step : steps) {
    require(!step.empty() && step.size() <= step_room && step.back() == '.');
    for (const char ch : step) require(ch >= ' ' && ch <= '~');
  }
  const std::string& read = steps[0];
  const int values[] = {v.a, v.b, v.c};
  for (int k = 0; k != 3; ++k) {
    const std::string name(1, static_cast<char>('a' + k));
    const std::string value = std::to_string(values[k]);
    const bool plain = read.find(name + " = " + value + ",") != std::string::npos ||
                       read.find(name + " = " + value + ".") != std::string::npos ||
                       read.find(name + " = " + value + " (") != std::string::npos;
    require(plain || read.find("low 16 bits: " + value + ")") != std::string::npos);
  }
  const std::uint64_t s = reference::radicand(v.a, v.b, v.c);
  require(steps[2].find("= " + std::to_string(s) + ", exactly") != std::string::npos);
  const std::uint64_t whole_sum = reference::radicand_summed_in_double(v.a, v.b, v.c);
  require(steps[7].find(whole_sum == s ? std::string("S itself") : "is " + std::to_string(whole_sum)) !=
          std::string::npos);
  // Each result's six decimals as the C library prints them, each ending
  // its part of the step; and its bits, but for the exponent's meaning.
  const char* const names[] = {"t1 = ", "; t2 = ", "; t = "};
  std::size_t from = 0;
  for (int k = 0; k != 3; ++k) {
    char printed[64];
    std::snprintf(printed, sizeof printed, "%.6f", static_cast<double>(results[k]));
    const std::size_t next = k == 2 ? steps[8].size() - 1 : steps[8].find(names[k + 1], from);
    require(next != std::string::npos);
    const std::string part = steps[8].substr(from, next - from);
    require(part.size() > std::strlen(printed) && part.compare(part.size() - std::strlen(printed), std::string::npos,
                                                               printed) == 0);
    from = next;
    std::string bits = bit_fields(results[k]);
    const std::size_t at = steps[9].find(bits.substr(0, 20));
    require(at != std::string::npos && steps[9].find(bits.substr(bits.size() - 36), at) != std::string::npos);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ByteSource in(data, size);
  const Values v = read_values(in);
  const ModelRead want = read_by_the_rules(data, size);
  require(v.count == want.count);
  require(v.a == want.values[0] && v.b == want.values[1] && v.c == want.values[2]);
  // Nothing after the third value is taken in.
  if (v.count == 3) require(in.get() == (want.end == size ? -1 : data[want.end]));

  const Results r = evaluate(v.a, v.b, v.c);
  const float t1 = reference::as_float(r.t1);
  const float t2 = reference::as_float(r.t2);
  const float t = reference::as_float(r.t);
  const long long pair_sum =
      2 * (static_cast<long long>(v.a) * v.b + static_cast<long long>(v.b) * v.c + static_cast<long long>(v.c) * v.a);
  require(t1 == static_cast<float>(wrap16(pair_sum)));
  require(reference::is_rounded_root(reference::rounded_radicand(v.a, v.b, v.c), t2));
  require(reference::bits(t) == reference::bits(reference::rounded_difference(t1, t2)));
  require(reference::bits(t1) != 0x8000'0000u && reference::bits(t) != 0x8000'0000u);

  for (const float x : {t1, t2, t}) {
    const std::string text = fixed_text(x);
    require(has_fixed_shape(text));
    require((text[0] == '-') == (x < 0.0f));
  }

  check_explanation(v, {t1, t2, t});
  check_batch(data, size);
  return 0;
}
