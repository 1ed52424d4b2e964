#include "cli/quote.hpp"

namespace abceval {

// Default_Ignorable_Code_Point, with the code points it reserves though
// unassigned; Cf, Zl and Zp; and Zs but U+0020: Unicode 15.0's character
// database, whose files the tests hold this table to, code point by code
// point.
const UnicodeVersion invisible_version = {15, 0};
const CodeRange invisible_ranges[] = {
    {0xA0, 0xA0},       {0xAD, 0xAD},       {0x34F, 0x34F},     {0x600, 0x605},     {0x61C, 0x61C},
    {0x6DD, 0x6DD},     {0x70F, 0x70F},     {0x890, 0x891},     {0x8E2, 0x8E2},     {0x115F, 0x1160},
    {0x1680, 0x1680},   {0x17B4, 0x17B5},   {0x180B, 0x180F},   {0x2000, 0x200F},   {0x2028, 0x202F},
    {0x205F, 0x206F},   {0x3000, 0x3000},   {0x3164, 0x3164},   {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},
    {0xFFA0, 0xFFA0},   {0xFFF0, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x13430, 0x1343F},
    {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
};
const std::size_t invisible_range_count = sizeof invisible_ranges / sizeof invisible_ranges[0];

bool is_invisible(std::uint32_t code_point) {
  for (std::size_t i = 0; i != invisible_range_count; ++i) {
    if (code_point < invisible_ranges[i].first) return false;
    if (code_point <= invisible_ranges[i].last) return true;
  }
  return false;
}

namespace {

// Writes bytes into the room, each as \xNN when `escaped`.
class Writer {
 public:
  explicit Writer(char* room) : room_(room) {}

  void put(const unsigned char* bytes, int count, bool escaped) {
    for (int i = 0; i != count; ++i) {
      if (!escaped) {
        room_[n_++] = static_cast<char>(bytes[i]);
        continue;
      }
      room_[n_++] = '\\';
      room_[n_++] = 'x';
      room_[n_++] = "0123456789abcdef"[bytes[i] >> 4];
      room_[n_++] = "0123456789abcdef"[bytes[i] & 15];
    }
  }
  std::size_t size() const { return n_; }

 private:
  char* room_;
  std::size_t n_ = 0;
};

// The bytes of a well-formed UTF-8 character after its first, and the range
// of the second (Unicode's table of well-formed byte sequences); 0 where
// `lead` cannot start one.
struct Lead {
  int tail;
  unsigned char second_first, second_last;
};

Lead lead_of(int lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return {1, 0x80, 0xBF};
  if (lead == 0xE0) return {2, 0xA0, 0xBF};
  if (lead == 0xED) return {2, 0x80, 0x9F};  // not the surrogates
  if (lead >= 0xE1 && lead <= 0xEF) return {2, 0x80, 0xBF};
  if (lead == 0xF0) return {3, 0x90, 0xBF};
  if (lead == 0xF4) return {3, 0x80, 0x8F};  // not past U+10FFFF
  if (lead >= 0xF1 && lead <= 0xF3) return {3, 0x80, 0xBF};
  return {0, 0, 0};
}

}  // namespace

namespace {

// quote_word's loop: up to a blank, where `blanks_end`, or to the end.
Quoted quote(ByteSource& in, std::string_view taken, bool taken_more, Charset charset, bool blanks_end,
             char (&room)[quoted_room]) {
  Writer out(room);
  // What was taken is a sign and digits: printable, one character a byte.
  std::size_t characters = taken.size() < quoted_characters ? taken.size() : quoted_characters;
  out.put(reinterpret_cast<const unsigned char*>(taken.data()), static_cast<int>(characters), false);
  bool cut = taken_more || characters != taken.size();
  const auto ends_word = [blanks_end](int byte) { return byte < 0 || (blanks_end && is_blank(byte)); };
  // characters <= quoted_characters, and each one wrote at most 16 bytes:
  // the room holds them.
  while (!cut && characters != quoted_characters) {
    const int byte = in.get();
    if (ends_word(byte)) {
      in.unget();
      break;
    }
    unsigned char bytes[4] = {static_cast<unsigned char>(byte)};
    if (byte < 0x80 || charset == Charset::code_page) {
      out.put(bytes, 1, byte < ' ' || byte == 0x7F);
      ++characters;
      continue;
    }
    const Lead lead = lead_of(byte);
    int taken_bytes = 1;
    bool whole = lead.tail != 0;
    for (; whole && taken_bytes != 1 + lead.tail; ++taken_bytes) {
      const int next = in.get();
      const int first = taken_bytes == 1 ? lead.second_first : 0x80;
      const int last = taken_bytes == 1 ? lead.second_last : 0xBF;
      if (next < first || next > last) {
        in.unget();
        whole = false;
        break;
      }
      bytes[taken_bytes] = static_cast<unsigned char>(next);
    }
    if (!whole) {
      // Each byte of a malformed sequence is a character of its own; those
      // past the last shown cut the word.
      int i = 0;
      for (; i != taken_bytes && characters != quoted_characters; ++i, ++characters) out.put(bytes + i, 1, true);
      cut = i != taken_bytes;
      continue;
    }
    std::uint32_t code_point = bytes[0] & (0x7Fu >> taken_bytes);
    for (int i = 1; i != taken_bytes; ++i) code_point = code_point << 6 | (bytes[i] & 0x3Fu);
    // C1 controls are U+0080..U+009F.
    out.put(bytes, taken_bytes, code_point <= 0x9F || is_invisible(code_point));
    ++characters;
  }
  if (!cut && characters == quoted_characters) {
    // All the room shows: cut if the word goes on.
    cut = !ends_word(in.get());
    in.unget();
  }
  return {{room, out.size()}, cut};
}

}  // namespace

Quoted quote_word(ByteSource& in, std::string_view taken, Charset charset, char (&room)[quoted_room],
                  bool taken_more) {
  return quote(in, taken, taken_more, charset, true, room);
}

Quoted quote_argument(std::string_view argument, Charset charset, char (&room)[quoted_room]) {
  ByteSource in(argument.data(), argument.size());
  return quote(in, {}, false, charset, false, room);
}

}  // namespace abceval
