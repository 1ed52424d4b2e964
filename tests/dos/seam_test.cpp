// The decisions of the DOS console layer, through their seam, on the host:
// DOSBox's disk never reports itself full, so the full-disk path is shown
// here; and the 64-bit division the DOS build brings along, against the
// host's own.
#include "dos/seam.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "dos/command_line.hpp"
#include "dos/divide.hpp"

namespace dos = abceval::console::dos;

namespace {

struct WriteCase {
  bool carry;
  std::uint16_t ax;
  std::uint16_t requested;
  int error;
};

TEST(DosWrite, TellsAFailureByItsErrorNumber) {
  const WriteCase rows[] = {
      {false, 512, 512, 0},
      {false, 1, 1, 0},
      // A full disk: no failure, only fewer bytes than asked for.
      {false, 100, 512, ENOSPC},
      {false, 0, 27, ENOSPC},
      {true, 5, 27, EACCES},  // access denied
      {true, 6, 27, EBADF},   // invalid handle
      {true, 0x1D, 27, EIO},  // write fault
      {true, 0, 27, EIO},
  };
  for (const WriteCase& row : rows) {
    EXPECT_EQ(dos::write_error(row.carry, row.ax, row.requested), row.error)
        << "carry " << row.carry << ", AX " << row.ax << ", asked " << row.requested;
  }
}

// The message names a failure in the words the program uses everywhere.
TEST(DosWrite, NamesTheFailureAsTheCLibraryDoes) {
  for (const int error : {ENOSPC, EBADF, EACCES, EIO}) {
    EXPECT_EQ(std::string(dos::error_text(error)), std::strerror(error)) << error;
  }
}

TEST(DosDevices, TellTheConsoleFromOtherDevicesAndFiles) {
  // Device information words as DOS gives them.
  EXPECT_TRUE(dos::is_device(0x80D3));  // CON: standard input and output
  EXPECT_TRUE(dos::is_console_input(0x80D3));
  EXPECT_TRUE(dos::is_device(0x8084));  // NUL
  EXPECT_FALSE(dos::is_console_input(0x8084));
  EXPECT_TRUE(dos::is_device(0x80C0));  // a serial port
  EXPECT_FALSE(dos::is_console_input(0x80C0));
  EXPECT_FALSE(dos::is_device(0x0002));         // a file on drive C
  EXPECT_FALSE(dos::is_console_input(0x0041));  // a file: bit 0 is its drive there
}

TEST(DosKeys, AZeroIntroducesASecondCode) {
  EXPECT_TRUE(dos::is_extended_prefix(0));
  for (const int code : {3, 13, 27, 0x61, 0xE0, 0xFF})
    EXPECT_FALSE(dos::is_extended_prefix(static_cast<std::uint8_t>(code))) << code;
}

// A console line that Ctrl-C cut short holds its code, wherever it stands.
TEST(DosKeys, ALineThatHoldsCtrlCIsOneItCutShort) {
  struct Case {
    std::string_view line;
    bool cut;
  };
  for (const Case& row : {Case{"1 2\x03\r\n", true}, Case{"\x03\r\n", true}, Case{"1\x03 2 3\r\n", true},
                          Case{"1 2 3\r\n", false}, Case{"\x1a\r\n", false}, Case{"", false},
                          Case{"\x02\x04\x83\r\n", false}}) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(row.line.data());
    EXPECT_EQ(dos::holds_control_c(bytes, row.line.size()), row.cut) << testing::PrintToString(row.line);
  }
}

// The command tail as DOS stores it, split into main's arguments.
TEST(DosCommandTail, SplitsAtBlanksAsCProgramsExpect) {
  struct Case {
    std::string tail;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"", {}},
      {" ", {}},
      {" /?", {"/?"}},
      {"  --version", {"--version"}},
      {"\t--help\tmore ", {"--help", "more"}},
      {"a b  c", {"a", "b", "c"}},
      // DOS keeps the tail's case and takes no quotes.
      {" \"x y\"", {"\"x", "y\""}},
  };
  for (const Case& c : cases) {
    char text[128];
    const char* argv[66];
    const int argc =
        abceval::dos::split_command_tail(c.tail.data(), static_cast<unsigned>(c.tail.size()), text, argv, "abceval");
    ASSERT_EQ(argc, static_cast<int>(c.words.size()) + 1) << c.tail;
    EXPECT_STREQ(argv[0], "abceval");
    for (std::size_t i = 0; i != c.words.size(); ++i) EXPECT_EQ(argv[i + 1], c.words[i]) << c.tail;
    EXPECT_EQ(argv[argc], nullptr);
  }
}

// The longest tail DOS gives, 127 characters, fits the buffers whatever it
// holds: at most 64 one-letter words, and 128 characters with their ends.
TEST(DosCommandTail, TheLongestTailFits) {
  std::string tail;
  while (tail.size() < 127) tail += tail.size() % 2 == 0 ? "x" : " ";
  char text[129];
  text[128] = '#';
  const char* argv[67];
  argv[66] = "untouched";
  const int argc = abceval::dos::split_command_tail(tail.data(), 127, text, argv, "abceval");
  EXPECT_EQ(argc, 65);
  EXPECT_EQ(text[128], '#');
  EXPECT_STREQ(argv[66], "untouched");
}

TEST(DosDivide, AgreesWithTheHostsDivision) {
  const std::uint64_t max = ~std::uint64_t{0};
  const std::uint64_t edges[] = {
      1, 2, 3, 9, 10, 0xFFFF'FFFFu, 0x1'0000'0000u, 0x8000'0000'0000'0000u, 0x8000'0000'0000'0001u, max - 1, max};
  for (const std::uint64_t n : edges) {
    for (const std::uint64_t d : edges) {
      const auto [q, r] = abceval::dos::divide(n, d);
      ASSERT_EQ(q, n / d) << n << " / " << d;
      ASSERT_EQ(r, n % d) << n << " % " << d;
    }
  }
  const unsigned seed = std::random_device{}();
  std::mt19937_64 gen(seed);
  for (int i = 0; i != 200'000; ++i) {
    const std::uint64_t n = gen() >> (gen() % 64);
    const std::uint64_t d = (gen() >> (gen() % 64)) | 1;
    const auto [q, r] = abceval::dos::divide(n, d);
    ASSERT_EQ(q, n / d) << n << " / " << d << " (seed " << seed << ")";
    ASSERT_EQ(r, n % d) << n << " % " << d << " (seed " << seed << ")";
  }
}

}  // namespace
