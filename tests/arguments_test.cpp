// What the command line asks for, on both kinds of platform: /? counts as
// the help only where that is the custom.
#include "cli/arguments.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using namespace abceval;

namespace {

struct Line {
  std::vector<const char*> words;  // after the program's name
  bool slash_help;
  Request request;
  std::string offending;
};

std::ostream& operator<<(std::ostream& os, const Line& row) {
  for (const char* word : row.words) os << '[' << word << ']';
  return os << (row.slash_help ? " with /?" : "");
}

class ParseArguments : public testing::TestWithParam<Line> {};

TEST_P(ParseArguments, AsksForOneThing) {
  std::vector<const char*> argv = {"abceval"};
  argv.insert(argv.end(), GetParam().words.begin(), GetParam().words.end());
  argv.push_back(nullptr);
  const Arguments got = parse_arguments(static_cast<int>(argv.size() - 1), argv.data(), GetParam().slash_help);
  EXPECT_EQ(got.request, GetParam().request);
  EXPECT_EQ(got.offending, GetParam().offending);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ParseArguments,
    testing::Values(
        Line{{}, false, Request::dialogue, ""}, Line{{}, true, Request::dialogue, ""},
        Line{{"--help"}, false, Request::help, ""}, Line{{"--help"}, true, Request::help, ""},
        Line{{"-h"}, false, Request::help, ""}, Line{{"-h"}, true, Request::help, ""},
        Line{{"/?"}, true, Request::help, ""}, Line{{"/?"}, false, Request::usage_error, "/?"},
        Line{{"--version"}, false, Request::version, ""}, Line{{"--version"}, true, Request::version, ""},
        // Only the exact words: no abbreviations, nothing after them, no other case.
        Line{{"--hel"}, false, Request::usage_error, "--hel"}, Line{{"--ver"}, true, Request::usage_error, "--ver"},
        Line{{"--helpme"}, false, Request::usage_error, "--helpme"},
        Line{{"--versions"}, true, Request::usage_error, "--versions"},
        Line{{"/??"}, true, Request::usage_error, "/??"}, Line{{"/"}, true, Request::usage_error, "/"},
        Line{{"-?"}, true, Request::usage_error, "-?"}, Line{{"/H"}, true, Request::usage_error, "/H"},
        Line{{"--VERSION"}, false, Request::usage_error, "--VERSION"}, Line{{""}, false, Request::usage_error, ""},
        Line{{"-H"}, false, Request::usage_error, "-H"}, Line{{"-hh"}, false, Request::usage_error, "-hh"},
        Line{{"-v"}, false, Request::usage_error, "-v"},
        // One request at a time: a second argument is one too many, whatever the first.
        Line{{"--help", "--version"}, false, Request::too_many_arguments, ""},
        Line{{"--help", "--help"}, false, Request::too_many_arguments, ""},
        Line{{"/?", "x"}, true, Request::too_many_arguments, ""},
        Line{{"x", "y"}, false, Request::too_many_arguments, ""},
        Line{{"-h", "", ""}, false, Request::too_many_arguments, ""}));

TEST(HelpText, EveryLineFitsAnEightyColumnScreen) {
  for (const bool slash : {false, true}) {
    const std::string text = std::string(usage_text(slash)) + std::string(help_text());
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
      EXPECT_LE(end - start, 79u) << text.substr(start, end - start);
    }
    EXPECT_EQ(start, text.size()) << "the last line has no line end";
    for (const char ch : text) EXPECT_TRUE(ch == '\n' || (ch >= ' ' && ch <= '~')) << "not plain ASCII: " << int(ch);
  }
}

}  // namespace
