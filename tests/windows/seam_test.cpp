// The decisions of the Windows key wait, tested through their seam: the
// console mode it sets, which input events end it, and how a failed write is
// reported.
#include "windows/seam.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <ostream>
#include <string>

using namespace abceval::console::windows;

namespace {

TEST(KeyWaitMode, TakesKeysOneByOneWithCtrlCAsAKey) {
  // Starts with both kinds of flag set, the four that must go and others that must stay, so that a
  // flag wrongly kept and a flag wrongly dropped each show up. The mode is a plain value, so the
  // test needs no real console.
  const DWORD cooked = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_WINDOW_INPUT |
                       ENABLE_MOUSE_INPUT | ENABLE_INSERT_MODE | ENABLE_QUICK_EDIT_MODE | ENABLE_EXTENDED_FLAGS |
                       ENABLE_VIRTUAL_TERMINAL_INPUT;
  const DWORD mode = key_wait_mode(cooked);
  // The single checks tell which flag survived when one fails; the comparison of the whole mode at
  // the end also catches a lost or added bit.
  EXPECT_EQ(mode & ENABLE_LINE_INPUT, 0u);
  EXPECT_EQ(mode & ENABLE_ECHO_INPUT, 0u);
  EXPECT_EQ(mode & ENABLE_PROCESSED_INPUT, 0u);         // Ctrl-C arrives as code 3
  EXPECT_EQ(mode & ENABLE_VIRTUAL_TERMINAL_INPUT, 0u);  // an arrow is one event
  // The rest of the user's settings are kept, to be found again afterwards.
  EXPECT_EQ(mode, cooked & ~static_cast<DWORD>(ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                                               ENABLE_VIRTUAL_TERMINAL_INPUT));
}

// Builds a key record in memory without touching the console's input queue. The scan code stays 0,
// and the control-key state is 0 unless a row gives one.
INPUT_RECORD key(WORD virtual_key, wchar_t ch, bool down, DWORD state = 0) {
  INPUT_RECORD r{};
  r.EventType = KEY_EVENT;
  r.Event.KeyEvent.bKeyDown = down ? TRUE : FALSE;
  r.Event.KeyEvent.wRepeatCount = 1;
  r.Event.KeyEvent.wVirtualKeyCode = virtual_key;
  r.Event.KeyEvent.uChar.UnicodeChar = ch;
  r.Event.KeyEvent.dwControlKeyState = state;
  return r;
}

// A record that is not a key event: its payload stays zero, so the type alone tells one such row
// from another.
INPUT_RECORD other(WORD type) {
  INPUT_RECORD r{};
  r.EventType = type;
  return r;
}

// One row of the table: the record handed to ends_wait and the answer expected. The name becomes
// the end of the test's name, so it must be unique and hold only letters and digits, as GoogleTest
// demands.
struct Event {
  const char* name;
  INPUT_RECORD record;
  bool ends;
};

// GoogleTest finds this by the argument's type and prints the row's name on failure; otherwise it
// would dump the struct's bytes.
std::ostream& operator<<(std::ostream& os, const Event& row) { return os << row.name; }

class EndsWait : public testing::TestWithParam<Event> {};

TEST_P(EndsWait, OnlyOnAKeyGoingDown) { EXPECT_EQ(ends_wait(GetParam().record), GetParam().ends); }

// The letter A stands here twice, down giving true and up giving false, so one press and release
// ends the wait once.
INSTANTIATE_TEST_SUITE_P(
    Events, EndsWait,
    testing::Values(Event{"Letter", key('A', L'a', true), true}, Event{"LetterUp", key('A', L'a', false), false},
                    Event{"CtrlC", key('C', 3, true, LEFT_CTRL_PRESSED), true},
                    Event{"Enter", key(VK_RETURN, L'\r', true), true}, Event{"Escape", key(VK_ESCAPE, 27, true), true},
                    // Extended keys: no character, one event, taken whole.
                    Event{"ArrowUp", key(VK_UP, 0, true, ENHANCED_KEY), true}, Event{"F1", key(VK_F1, 0, true), true},
                    Event{"Euro", key('E', L'\u20ac', true), true},
                    // Modifiers and locks alone are not keystrokes.
                    Event{"Shift", key(VK_SHIFT, 0, true), false}, Event{"Control", key(VK_CONTROL, 0, true), false},
                    Event{"Alt", key(VK_MENU, 0, true), false}, Event{"Windows", key(VK_LWIN, 0, true), false},
                    Event{"CapsLock", key(VK_CAPITAL, 0, true), false}, Event{"Mouse", other(MOUSE_EVENT), false},
                    Event{"Focus", other(FOCUS_EVENT), false}, Event{"Resize", other(WINDOW_BUFFER_SIZE_EVENT), false},
                    Event{"Menu", other(MENU_EVENT), false}),
    [](const testing::TestParamInfo<Event>& row) { return std::string(row.param.name); });

// A Windows error code, the errno value it must map to, and the strerror text of that value.
struct Failure {
  DWORD system_error;
  int error;
  const char* text;
};

std::ostream& operator<<(std::ostream& os, const Failure& row) { return os << row.system_error; }

class ErrorNumber : public testing::TestWithParam<Failure> {};

// The message names the reason as on POSIX systems.
TEST_P(ErrorNumber, NamesTheReasonAsOnPosix) {
  EXPECT_EQ(error_number(GetParam().system_error), GetParam().error);
  // Compares the characters, not the pointers, so the wording of the C runtime in use must match
  // the table exactly.
  EXPECT_STREQ(std::strerror(error_number(GetParam().system_error)), GetParam().text);
}

// Several Windows codes may share one errno value: ERROR_DISK_FULL (112) and
// ERROR_HANDLE_DISK_FULL (39) both give ENOSPC. With no name generator, the tests are numbered by
// row from 0, so inserting a row renumbers those after it.
INSTANTIATE_TEST_SUITE_P(WriteFailures, ErrorNumber,
                         testing::Values(Failure{ERROR_DISK_FULL, ENOSPC, "No space left on device"},
                                         Failure{ERROR_HANDLE_DISK_FULL, ENOSPC, "No space left on device"},
                                         Failure{ERROR_INVALID_HANDLE, EBADF, "Bad file descriptor"},
                                         Failure{ERROR_BROKEN_PIPE, EPIPE, "Broken pipe"},
                                         Failure{ERROR_NO_DATA, EPIPE, "Broken pipe"},
                                         Failure{ERROR_ACCESS_DENIED, EACCES, "Permission denied"},
                                         Failure{ERROR_GEN_FAILURE, EIO, "Input/output error"}));

}  // namespace
