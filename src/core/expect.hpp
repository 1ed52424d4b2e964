// The core's preconditions, which its callers keep. A checked build (the
// tests' copy of the core, and every sanitizer build) stops at the first one
// broken and names it; what ships checks none and carries none.
#pragma once

#if defined(ABCEVAL_CHECKED)

namespace abceval {

[[noreturn]] void broken_precondition(const char* condition, const char* file, int line);

}  // namespace abceval

#define ABCEVAL_EXPECT(...) \
  ((__VA_ARGS__) ? static_cast<void>(0) : ::abceval::broken_precondition(#__VA_ARGS__, __FILE__, __LINE__))

#else

#define ABCEVAL_EXPECT(...) static_cast<void>(0)

#endif
