// What the command line asks for, on both kinds of platform: /? counts as
// the help only where that is the custom; three whole numbers are values,
// read as typed numbers are.
#include "cli/arguments.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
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
  std::string preceding = "";  // the word named before a misplaced option
};

// GoogleTest prints a row through this operator when a check on it fails. The brackets keep word
// boundaries and stray blanks visible: the words " 1", "2", "3" print as [ 1][2][3].
std::ostream& operator<<(std::ostream& os, const Line& row) {
  for (const char* word : row.words) os << '[' << word << ']';
  return os << (row.slash_help ? " with /?" : "");
}

// Lays the words out as main receives them: the program's name first and a null pointer last,
// which the count leaves out. Three words make a vector of five entries and a count of 4. The
// vector dies on return, but the words it points to are string literals in the tests and live on.
Arguments parse(const std::vector<const char*>& words, bool slash_help) {
  std::vector<const char*> argv = {"abceval"};
  argv.insert(argv.end(), words.begin(), words.end());
  argv.push_back(nullptr);
  return parse_arguments(static_cast<int>(argv.size() - 1), argv.data(), slash_help);
}

// Each instantiation puts its own prefix before this name, as in Options/ParseArguments, so the
// plain tests below that also say ParseArguments form a suite of their own and take no parameter.
class ParseArguments : public testing::TestWithParam<Line> {};

TEST_P(ParseArguments, AsksForOneThing) {
  const Arguments got = parse(GetParam().words, GetParam().slash_help);
  EXPECT_EQ(got.request, GetParam().request);
  EXPECT_EQ(got.offending, GetParam().offending);
  EXPECT_EQ(got.preceding, GetParam().preceding);
}

// No word, or one word alone. Accepted options appear under both platform settings to show that
// the setting does not touch them; only "/?" changes, from help to an unknown argument that is
// named.
INSTANTIATE_TEST_SUITE_P(
    Options, ParseArguments,
    testing::Values(
        Line{{}, false, Request::dialogue, ""}, Line{{}, true, Request::dialogue, ""},
        Line{{"--help"}, false, Request::help, ""}, Line{{"--help"}, true, Request::help, ""},
        Line{{"-h"}, false, Request::help, ""}, Line{{"-h"}, true, Request::help, ""},
        Line{{"/?"}, true, Request::help, ""}, Line{{"/?"}, false, Request::unknown_argument, "/?"},
        Line{{"--version"}, false, Request::version, ""}, Line{{"--version"}, true, Request::version, ""},
        Line{{"--batch"}, false, Request::batch, ""}, Line{{"--batch"}, true, Request::batch, ""},
        // Only the exact words: no abbreviations, nothing after them, no other case.
        Line{{"--hel"}, false, Request::unknown_argument, "--hel"},
        Line{{"--ver"}, true, Request::unknown_argument, "--ver"},
        Line{{"--helpme"}, false, Request::unknown_argument, "--helpme"},
        Line{{"--versions"}, true, Request::unknown_argument, "--versions"},
        Line{{"--batc"}, false, Request::unknown_argument, "--batc"},
        Line{{"/??"}, true, Request::unknown_argument, "/??"}, Line{{"/"}, true, Request::unknown_argument, "/"},
        Line{{"-?"}, true, Request::unknown_argument, "-?"}, Line{{"/H"}, true, Request::unknown_argument, "/H"},
        Line{{"--VERSION"}, false, Request::unknown_argument, "--VERSION"},
        Line{{""}, false, Request::unknown_argument, ""}, Line{{"-H"}, false, Request::unknown_argument, "-H"},
        Line{{"-hh"}, false, Request::unknown_argument, "-hh"}, Line{{"-v"}, false, Request::unknown_argument, "-v"},
        // One word alone that is neither option nor number.
        Line{{"x"}, false, Request::unknown_argument, "x"}, Line{{"5x"}, false, Request::unknown_argument, "5x"}));

INSTANTIATE_TEST_SUITE_P(Counts, ParseArguments,
                         testing::Values(
                             // Options, then none or three numbers: another count of
                             // numbers is the mistake, a sign and digits always a number.
                             Line{{"5"}, false, Request::number_count, ""},
                             Line{{"-5"}, false, Request::number_count, ""},
                             Line{{"+5"}, true, Request::number_count, ""},
                             Line{{"1", "2"}, false, Request::number_count, ""},
                             Line{{"1", "2", "3", "4"}, false, Request::number_count, ""},
                             Line{{"--exact", "1", "2"}, false, Request::number_count, ""},
                             Line{{"--", "1", "2"}, false, Request::number_count, ""},
                             Line{{"--", "-1"}, false, Request::number_count, ""},
                             Line{{"--", "1", "2", "3", "4"}, false, Request::number_count, ""},
                             // Words that are not all numbers keep the count's own message.
                             Line{{"1", "x"}, false, Request::wrong_count, ""},
                             Line{{"1", "2", "3", "x"}, false, Request::wrong_count, ""},
                             // An option after a word that is none, or a "--" after the
                             // numbers: the order is the mistake, named with the word before.
                             Line{{"x", "--help"}, false, Request::option_out_of_place, "--help", "x"},
                             Line{{"1", "2", "--batch"}, false, Request::option_out_of_place, "--batch", "2"},
                             Line{{"1", "--exact", "2"}, false, Request::option_out_of_place, "--exact", "1"},
                             Line{{"1", "2", "3", "--exact"}, false, Request::option_out_of_place, "--exact", "3"},
                             Line{{"1", "/?", "2"}, true, Request::option_out_of_place, "/?", "1"},
                             Line{{"--explain", "1", "2", "3", "--"}, false, Request::marker_out_of_place, "--", "3"},
                             Line{{"1", "--", "2", "3"}, false, Request::marker_out_of_place, "--", "1"},
                             Line{{"--", "1", "2", "3", "--"}, false, Request::marker_out_of_place, "--", "3"},
                             Line{{"--", "--", "1", "2"}, false, Request::marker_out_of_place, "--", "--"},
                             // After a "--", an option's word is a word, no option.
                             Line{{"--", "1", "--exact", "2"}, false, Request::not_a_number, "--exact"},
                             // Where /? is no option it is a word, not misplaced.
                             Line{{"1", "/?", "2"}, false, Request::not_a_number, "/?"}));

// The number reported excludes options and the "--" mark: "--exact -- 1 2 3 4" gives 4. A leading
// minus before a digit does not make an option, so "-7 8" gives 2.
TEST(ParseArguments, CountsTheNumbersGiven) {
  for (const auto& [words, count] : std::vector<std::pair<std::vector<const char*>, int>>{
           {{"7"}, 1}, {{"-7", "8"}, 2}, {{"--exact", "--", "1", "2", "3", "4"}, 4}, {{"1", "2", "3", "4", "5"}, 5}}) {
    const Arguments got = parse(words, false);
    // The message names a row by its first word, so a row needs at least one word.
    EXPECT_EQ(got.request, Request::number_count) << words[0];
    EXPECT_EQ(got.numbers, count) << words[0];
  }
}

// Many rows break two rules at once and so fix which one is reported. "--batch 1" is
// batch_with_numbers and "--explain 1 2" is explain_without_numbers, not number_count, while a
// repeated "--explain" is given_twice even with its three numbers present. For stands_alone the
// word named is the option that must be alone, wherever it stands: "--batch --version" names
// "--version".
INSTANTIATE_TEST_SUITE_P(
    Combinations, ParseArguments,
    testing::Values(
        // --help and --version stand alone.
        Line{{"--help", "--version"}, false, Request::stands_alone, "--help"},
        Line{{"--batch", "--version"}, false, Request::stands_alone, "--version"},
        Line{{"/?", "x"}, true, Request::stands_alone, "/?"},
        Line{{"--help", "1", "2"}, false, Request::stands_alone, "--help"},
        Line{{"--exact", "-h"}, false, Request::stands_alone, "-h"},
        // Each option at most once.
        Line{{"--exact", "--exact"}, false, Request::given_twice, "--exact"},
        Line{{"--batch", "--exact", "--batch"}, false, Request::given_twice, "--batch"},
        Line{{"--batch", "--keep-going", "--keep-going"}, false, Request::given_twice, "--keep-going"},
        // What means nothing together.
        Line{{"--batch", "1", "2", "3"}, false, Request::batch_with_numbers, ""},
        Line{{"--batch", "--", "1", "2", "3"}, false, Request::batch_with_numbers, ""},
        Line{{"--batch", "1"}, false, Request::batch_with_numbers, ""},
        Line{{"--keep-going"}, false, Request::keep_going_without_batch, ""},
        Line{{"--keep-going", "1", "2", "3"}, false, Request::keep_going_without_batch, ""},
        Line{{"--exact", "--keep-going"}, false, Request::keep_going_without_batch, ""},
        Line{{"--explain"}, false, Request::explain_without_numbers, ""},
        Line{{"--explain", "--batch"}, false, Request::explain_without_numbers, ""},
        Line{{"--explain", "1", "2"}, false, Request::explain_without_numbers, ""},
        Line{{"--explain", "--explain", "1", "2", "3"}, false, Request::given_twice, "--explain"},
        // An unknown option, wherever it stands among the options.
        Line{{"--batch", "-x"}, false, Request::unknown_argument, "-x"},
        Line{{"-x", "2", "3"}, false, Request::unknown_argument, "-x"},
        Line{{"-", "2", "3"}, false, Request::unknown_argument, "-"},
        Line{{"--exact", "--exactly"}, false, Request::unknown_argument, "--exactly"},
        // The options that combine, in any order, and "--" alone ending none.
        Line{{"--"}, false, Request::dialogue, ""}, Line{{"--exact"}, false, Request::dialogue, ""},
        Line{{"--exact", "--"}, false, Request::dialogue, ""},
        Line{{"--exact", "1", "2", "3"}, false, Request::values, ""},
        Line{{"--exact", "--", "-1", "2", "3"}, false, Request::values, ""},
        Line{{"--batch", "--keep-going"}, false, Request::batch, ""},
        Line{{"--keep-going", "--exact", "--batch"}, true, Request::batch, ""},
        Line{{"--explain", "1", "2", "3"}, false, Request::values, ""},
        Line{{"--exact", "--explain", "--", "1", "2", "3"}, true, Request::values, ""}));

// Exactly three words are left after the options, so a bad one is reported by name instead of by
// count; in "1x 2 y" that is "1x", not "y". Position matters for a dash: "-x" between numbers is
// not_a_number, whereas in first place, in the table above, it is an unknown option.
INSTANTIATE_TEST_SUITE_P(Numbers, ParseArguments,
                         testing::Values(Line{{"1", "2", "3"}, false, Request::values, ""},
                                         Line{{"-8122", "1103", "9225"}, false, Request::values, ""},
                                         Line{{"--", "-1", "+2", "3"}, true, Request::values, ""},
                                         // The first that is not a whole number is named.
                                         Line{{"1x", "2", "y"}, false, Request::not_a_number, "1x"},
                                         Line{{"1", "", "3"}, false, Request::not_a_number, ""},
                                         Line{{"1", "2", "0x10"}, false, Request::not_a_number, "0x10"},
                                         Line{{"1.5", "2", "3"}, false, Request::not_a_number, "1.5"},
                                         Line{{"1", "-", "3"}, false, Request::not_a_number, "-"},
                                         Line{{"1", "-x", "3"}, false, Request::not_a_number, "-x"},
                                         Line{{"+-1", "2", "3"}, false, Request::not_a_number, "+-1"},
                                         Line{{" 1", "2", "3"}, false, Request::not_a_number, " 1"},
                                         Line{{"1", "2", "3 "}, false, Request::not_a_number, "3 "},
                                         // After "--" an option's word is only a word that is not a number.
                                         Line{{"--", "--help", "2", "3"}, false, Request::not_a_number, "--help"}));

// What --exact, --keep-going and --explain set, and nothing else.
TEST(ParseArguments, SetsTheOptionsThatCombine) {
  struct Case {
    std::vector<const char*> words;
    // The rows below fill these by position, so reordering them would silently change what each
    // row expects.
    bool exact, keep_going, explain;
  };
  // The last row has no options and shows that all three flags start out false.
  for (const Case& c : {Case{{"--exact", "1", "2", "3"}, true, false, false},
                        Case{{"--keep-going", "--batch", "--exact"}, true, true, false},
                        Case{{"--explain", "1", "2", "3"}, false, false, true},
                        Case{{"--explain", "--exact", "1", "2", "3"}, true, false, true},
                        Case{{"1", "2", "3"}, false, false, false}}) {
    const Arguments got = parse(c.words, false);
    EXPECT_EQ(got.exact, c.exact) << c.words[0];
    EXPECT_EQ(got.keep_going, c.keep_going) << c.words[0];
    EXPECT_EQ(got.explain, c.explain) << c.words[0];
  }
}

// The values keep the typed rules: 16-bit wrap, saturation at 2^32.
TEST(ParseArguments, ReadsTheNumbersAsTypedNumbersAreRead) {
  // 40000 is past the 16-bit maximum and wraps to 40000 - 65536 = -25536. 4294967296 is 2^32, the
  // smallest magnitude that no longer fits 32 bits; with its minus it stands for -2^31, whose low
  // 16 bits are 0. The long run of nines stands for 2^31 - 1, whose low 16 bits are all ones,
  // hence -1.
  const Arguments got = parse({"40000", "-4294967296", "99999999999999999999999"}, false);
  // Stops the test on another request, since the values are only worth comparing when the words
  // were taken as values.
  ASSERT_EQ(got.request, Request::values);
  EXPECT_EQ(got.values.a, -25536);
  EXPECT_EQ(got.values.b, 0);
  EXPECT_EQ(got.values.c, -1);
  EXPECT_EQ(got.values.count, 3);
  // And as they were written, for the explanation of their wrap.
  EXPECT_EQ(got.values.written[0].magnitude, 40000u);
  // The values alone cannot prove saturation: simply keeping the low 16 bits of these two numbers
  // would also give 0 and -1. These fields tell the cases apart.
  EXPECT_EQ(got.values.written[1].saturation, Saturation::past);
  EXPECT_EQ(got.values.written[1].sign, Sign::negative);
  EXPECT_EQ(got.values.written[2].saturation, Saturation::past);
  EXPECT_EQ(got.values.written[2].sign, Sign::positive);
  // Signs are still read after "--", and leading zeros do not switch to octal: "009225" is 9225.
  // All three fit 16 bits, so nothing wraps.
  const Arguments marked = parse({"--", "-8122", "+1103", "009225"}, true);
  EXPECT_EQ(marked.values.a, -8122);
  EXPECT_EQ(marked.values.b, 1103);
  EXPECT_EQ(marked.values.c, 9225);
}

std::string whole(const HelpText& help) {
  std::string text;
  for (const std::string_view piece : help.pieces) text += piece;
  return text;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

TEST(HelpText, EveryLineFitsAnEightyColumnScreen) {
  for (const auto& [slash, brief] : {std::pair{false, false}, {true, false}, {true, true}, {false, true}}) {
    // The platform's keys that end the input, the longest of them, and a manual's place.
    const std::string text =
        whole(help_text(slash, "Ctrl-Z and Enter at the console", "abceval.txt, beside abceval.exe", brief));
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
      EXPECT_LE(end - start, 79u) << text.substr(start, end - start);
    }
    EXPECT_EQ(start, text.size()) << "the last line has no line end";
    for (const char ch : text) EXPECT_TRUE(ch == '\n' || (ch >= ' ' && ch <= '~')) << "not plain ASCII: " << int(ch);
  }
}

// The brief help fits DOS's screen of 25 rows with the command line that
// asked for it: 24 lines at most, with DOS's own words. It keeps every
// usage, option and status line of the whole help; only what the program
// does is told shorter, and the manual has the rest.
TEST(HelpText, BriefFitsAScreenAndKeepsEveryOption) {
  const std::vector<std::string> brief =
      lines_of(whole(help_text(true, "Ctrl-Z and Enter at the console", "DOC\\ABCEVAL\\ABCEVAL.TXT", true)));
  EXPECT_LE(brief.size(), 24u);
  const std::vector<std::string> full =
      lines_of(whole(help_text(true, "Ctrl-Z and Enter at the console", "DOC\\ABCEVAL\\ABCEVAL.TXT")));
  EXPECT_GT(full.size(), 24u) << "the whole help fits: no brief one is needed";
  std::size_t kept = 0;
  for (const std::string& line : full) {
    const bool listed = line.rfind("usage:", 0) == 0 || line.rfind("       abceval", 0) == 0 ||
                        line.rfind("  -", 0) == 0 || line.rfind("  /", 0) == 0 ||
                        // "   0  ...", "  64  ...": a status
                        (line.size() > 6 && line.rfind("  ", 0) == 0 && (line[2] == ' ' || std::isdigit(line[2])) &&
                         std::isdigit(line[3]) && line.compare(4, 2, "  ") == 0) ||
                        line.rfind("The manual:", 0) == 0;
    if (!listed) continue;
    ++kept;
    EXPECT_NE(std::find(brief.begin(), brief.end(), line), brief.end()) << line;
  }
  EXPECT_EQ(kept, 16u) << "the usage, option and status lines found";
  EXPECT_NE(std::find(brief.begin(), brief.end(), "then waits for a key. A batch typed ends with Ctrl-Z and Enter at the console."),
            brief.end());
}

}  // namespace
