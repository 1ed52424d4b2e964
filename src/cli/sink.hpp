// Where a text goes, a piece at a time: a console's output, a string in a
// test.
#pragma once

#include <string_view>

namespace abceval {

struct Sink {
  void (*put)(void* context, std::string_view piece);
  void* context;

  void operator()(std::string_view piece) const { put(context, piece); }
};

}  // namespace abceval
