// The decisions of the DOS console layer, through their seam, on the host:
// DOSBox's disk never reports itself full, so the full-disk path is shown
// here; and the 64-bit division the DOS build brings along, against the
// host's own.
#include "console_dos.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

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
