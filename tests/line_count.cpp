// A batch's line count past 32 bits: 2^32 line feeds, then a bad word, said
// at its line, 2^32 + 1, with the value dropped from line 1. A count kept in
// 32 bits would say line 1, and drop the value unnamed, as one of that line.
// It reads four gigabytes, some seconds' work: beside the sweeps, on the
// host's own processor only.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "cli/batch.hpp"

using namespace abceval;

namespace {

// "7", then `feeds` line feeds a megabyte at a time, then "x".
struct LineFeeds {
  std::vector<unsigned char> block = std::vector<unsigned char>(1 << 20, '\n');
  std::uint64_t feeds;
  int part = 0;

  static Read refill(void* self, const unsigned char*& first, const unsigned char*& last, int&) {
    auto& s = *static_cast<LineFeeds*>(self);
    static const unsigned char seven[] = {'7'};
    static const unsigned char x[] = {'x'};
    if (s.part == 0) {
      s.part = 1;
      first = seven;
      last = seven + 1;
      return Read::bytes;
    }
    if (s.part == 1 && s.feeds != 0) {
      const std::uint64_t n = s.feeds < s.block.size() ? s.feeds : s.block.size();
      s.feeds -= n;
      first = s.block.data();
      last = first + n;
      return Read::bytes;
    }
    if (s.part == 1) {
      s.part = 2;
      first = x;
      last = x + 1;
      return Read::bytes;
    }
    return Read::end;
  }
};

}  // namespace

int main() {
  LineFeeds input;
  input.feeds = std::uint64_t{1} << 32;
  ByteSource in(&LineFeeds::refill, &input);
  std::string said;
  const Rows rows{[](void*, std::string_view) { return true; }, nullptr};
  const Said say{[](void* context, std::string_view line) {
                   static_cast<std::string*>(context)->append(line);
                   return true;
                 },
                 &said};
  const BatchOutcome outcome = run_batch(in, rows, say, {"\n", Charset::utf8, Decimals::six, true});
  const std::string want = "line 4294967297: 'x' is not a number; 7 from line 1 dropped with it";
  std::printf("said: %s\n", said.c_str());
  if (said != want || outcome.end != BatchEnd::bad_input) {
    std::printf("FAILED: want %s\n", want.c_str());
    return 1;
  }
  return 0;
}
