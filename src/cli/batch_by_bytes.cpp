// The batch a number at a time, where size comes first (the .com and the
// page): each triple read by the scans of numbers, its row made in the
// room the output gives (or its own) and put as it is made.
#include "cli/batch_parts.hpp"

#if !defined(ABCEVAL_BY_WORDS)

namespace abceval {

BatchOutcome run_batch(ByteSource& in, Rows out, Said said, const BatchStyle& style) {
  BatchState state;
  for (;;) {
    std::int16_t v[3] = {};
    BatchOutcome outcome;
    const Step step = read_triple(in, state, said, style, v, outcome);
    if (step == Step::ended) return outcome;
    if (step == Step::again) continue;
    const Results results = evaluate(v[0], v[1], v[2]);
    char own[row_room];
    char* const given = out.room != nullptr ? out.room(out.context, row_room) : nullptr;
    char* const room = given != nullptr ? given : own;
    if (!out.put(out.context, row_text(v, results, style.decimals, "\t", style.line_end, room))) {
      return batch_outcome(in, BatchEnd::write_error);
    }
  }
}

}  // namespace abceval

#endif
