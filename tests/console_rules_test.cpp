// The consoles' rules that decide from bytes and results alone, called on
// the host: where a text read ends at Windows' and DOS's end-of-file mark,
// what a Windows read's result stands for, and when one would wait.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "console.hpp"

using namespace abceval;

namespace {

struct EndCase {
  const char* name;
  std::string bytes;
  bool console;
  std::size_t given;  // bytes handed over; 0 is the end of the input
  std::size_t held;   // redirected: bytes read after the mark, never handed over
};

std::ostream& operator<<(std::ostream& os, const EndCase& row) { return os << row.name; }

class TextBeforeEnd : public testing::TestWithParam<EndCase> {};

TEST_P(TextBeforeEnd, EndsAtTheMarkAsTextIsReadThere) {
  const EndCase& row = GetParam();
  std::size_t held = 12345;  // as no read before set it, when the console's
  const std::size_t given = console::text_before_end(reinterpret_cast<const unsigned char*>(row.bytes.data()),
                                                     row.bytes.size(), row.console, held);
  EXPECT_EQ(given, row.given);
  EXPECT_EQ(held, row.console ? 12345 : row.held);
}

INSTANTIATE_TEST_SUITE_P(Table, TextBeforeEnd,
                         testing::Values(
                             // Typed at the console, only a line that starts with the mark ends
                             // the input; a mark later in a line is a byte of it.
                             EndCase{"console_line_of_the_mark", "\x1a\r\n", true, 0, 0},
                             EndCase{"console_mark_alone", "\x1a", true, 0, 0},
                             EndCase{"console_mark_inside_a_line", "1 2\x1a 3\r\n", true, 8, 0},
                             EndCase{"console_line_without_a_mark", "1 2 3\r\n", true, 7, 0},
                             // Redirected, the first mark ends it wherever it stands.
                             EndCase{"redirected_without_a_mark", "1 2 3\r\n", false, 7, 0},
                             EndCase{"redirected_mark_first",
                                     "\x1a"
                                     "1 2 3",
                                     false, 0, 6},
                             EndCase{"redirected_mark_inside", "1 2\x1a 3\r\n", false, 3, 5},
                             EndCase{"redirected_mark_last", "1 2 3\x1a", false, 5, 1},
                             EndCase{"redirected_two_marks",
                                     "1\x1a"
                                     "2\x1a",
                                     false, 1, 3},
                             EndCase{"redirected_one_byte", "7", false, 1, 0}),
                         [](const testing::TestParamInfo<EndCase>& row) { return std::string(row.param.name); });

struct ReadResult {
  const char* name;
  bool succeeded;
  unsigned long got;
  unsigned long system_error;
  Read outcome;
};

std::ostream& operator<<(std::ostream& os, const ReadResult& row) { return os << row.name; }

class WindowsReadOutcome : public testing::TestWithParam<ReadResult> {};

TEST_P(WindowsReadOutcome, TakesABrokenPipeForTheEndAndAnyOtherFailureForAnError) {
  const ReadResult& row = GetParam();
  EXPECT_EQ(console::windows_read_outcome(row.succeeded, row.got, row.system_error), row.outcome);
}

// The system errors by their numbers in Windows' winerror.h.
INSTANTIATE_TEST_SUITE_P(Table, WindowsReadOutcome,
                         testing::Values(ReadResult{"bytes", true, 4096, 0, Read::bytes},
                                         ReadResult{"one_byte", true, 1, 0, Read::bytes},
                                         ReadResult{"nothing_at_a_files_end", true, 0, 0, Read::end},
                                         ReadResult{"broken_pipe", false, 0, 109, Read::end},
                                         ReadResult{"no_data", false, 0, 232, Read::error},
                                         ReadResult{"access_denied", false, 0, 5, Read::error},
                                         ReadResult{"invalid_handle", false, 0, 6, Read::error},
                                         ReadResult{"operation_aborted", false, 0, 995, Read::error},
                                         ReadResult{"handle_eof_is_no_pipe_end", false, 0, 38, Read::error}),
                         [](const testing::TestParamInfo<ReadResult>& row) { return std::string(row.param.name); });

// A batch writes its rows before a read that would wait.
TEST(WindowsReadWouldWait, AtTheConsoleAndOnAnEmptyOrSilentPipeButNeverOnAFile) {
  using console::WindowsInput;
  struct Case {
    WindowsInput kind;
    bool peeked;
    unsigned long available;
    bool waits;
  };
  for (const Case& c : {Case{WindowsInput::console, false, 0, true}, Case{WindowsInput::console, true, 10, true},
                        Case{WindowsInput::pipe, true, 0, true}, Case{WindowsInput::pipe, true, 1, false},
                        Case{WindowsInput::pipe, true, 65536, false}, Case{WindowsInput::pipe, false, 0, true},
                        Case{WindowsInput::file, false, 0, false}, Case{WindowsInput::file, true, 0, false}}) {
    EXPECT_EQ(console::windows_read_would_wait(c.kind, c.peeked, c.available), c.waits)
        << static_cast<int>(c.kind) << ' ' << c.peeked << ' ' << c.available;
  }
}

}  // namespace
