// The parts of the Windows key wait that decide, kept apart from the calls
// that act, so that they can be tested without a console.
#pragma once

#include <windows.h>

namespace abceval::console::windows {

// The console input mode for the key wait, from the mode in force: no line
// editing, no echo, Ctrl-C delivered as a key (code 3) rather than as a
// signal, and keys as single events rather than escape sequences.
DWORD key_wait_mode(DWORD saved);

// True when the input event is a keystroke that ends the wait: a key going
// down, other than a modifier or lock key on its own. An extended key (an
// arrow, a function key) is one event, so taking it takes it whole.
bool ends_wait(const INPUT_RECORD& event);

// The error number that stands for a failed write's system error.
int error_number(DWORD system_error);

}  // namespace abceval::console::windows
