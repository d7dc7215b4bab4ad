// The line helpers and the integer conversion.
#include <gtest/gtest.h>

#include "interpreter/text.h"
#include "platform/platform_error.h"

namespace zr {
namespace {

// Fields count from 1, and a number outside the range gives an empty text. Blanks at the ends of
// the whole text are dropped, but those beside an inner separator stay, as in " b ". With a blank
// as separator, two in a row enclose an empty field, so the 5 in "break  5" is field 3.
TEST(FieldAt, CutsAtSeparatorsOutsideQuotes) {
  struct Case {
    std::string text;
    char separator;
    int n;
    std::string field;
  } cases[] = {
      {"a, b ,c", ',', 1, "a"},
      {"a, b ,c", ',', 2, " b "},
      {"a, b ,c", ',', 3, "c"},
      {"a, b ,c", ',', 4, ""},
      {"a, b ,c", ',', 0, ""},
      {"a, b ,c", ',', -7, ""},
      {"\"x,y\",z", ',', 1, "\"x,y\""},
      {"\"x,y\",z", ',', 2, "z"},
      {"\"x,y,z", ',', 1, "\"x,y,z"},
      {"a,", ',', 2, ""},
      {"a,", ',', 1, "a"},
      {"   ", ',', 1, ""},
      {"break  5", ' ', 2, ""},
      {"break  5", ' ', 3, "5"},
      {"  a;b  ", ';', 2, "b"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FieldAt(c.text, c.separator, c.n), c.field) << c.text << " #" << c.n;
}

// A leading blank ends the word at once, so callers must trim first.
TEST(HeadWord, EndsAtBlankOrParenthesis) {
  EXPECT_EQ(HeadWord("info(x)"), "info");
  EXPECT_EQ(HeadWord("%a=1"), "%a=1");
  EXPECT_EQ(HeadWord(" info"), "");
  EXPECT_EQ(HeadWord("rem"), "rem");
}

// Passing here does not mean that ToInteger accepts the text: "", "-" and "1.5" pass but make it
// throw. A minus may stand anywhere, though a second minus or point fails.
TEST(IsNumericText, IsAFilterNotAParser) {
  for (const char* yes : {"", "12", "-12", "1.5", "5-3", "1 2", "-", ".", "  7  "})
    EXPECT_TRUE(IsNumericText(yes)) << yes;
  for (const char* no : {"1.2.3", "--1", "+1", "1e5", "x", "1\t2"})
    EXPECT_FALSE(IsNumericText(no)) << no;
}

// Leading blanks are skipped, and $ marks hexadecimal: $1F is 1 * 16 + 15 = 31.
TEST(ToInteger, AcceptsDecimalAndHexadecimal) {
  struct Case {
    std::string text;
    std::int32_t value;
  } cases[] = {{"  12", 12},
               {"+12", 12},
               {"-12", -12},
               {"$1F", 31},
               {"$1f", 31},
               {"0", 0},
               {"2147483647", 2147483647},
               {"-2147483648", INT32_MIN},
               {"$7FFFFFFF", INT32_MAX},
               {"007", 7}};
  for (const Case& c : cases) EXPECT_EQ(ToInteger(c.text), c.value) << c.text;
}

// $80000000 is 2147483648, one past the maximum, and must throw rather than wrap to a negative
// number.
TEST(ToInteger, RejectsAnythingElseWithThePlatformMessage) {
  for (const char* text : {"12 ", "1.5", "1 2", "", " ", "-", "+", "$", "$-1", "-$1", "2147483648",
                           "-2147483649", "$80000000", "99999999999999999999999", "1e3", "12x"}) {
    try {
      ToInteger(text);
      // Without this, a text wrongly accepted would pass unnoticed.
      ADD_FAILURE() << "accepted " << text;
    } catch (const PlatformError& e) {
      EXPECT_EQ(e.Message(), "'" + std::string(text) + "' is not a valid integer value");
    }
  }
}

TEST(SplitTextLines, FollowsTheLineRules) {
  using Lines = std::vector<std::string>;
  EXPECT_EQ(SplitTextLines("a\r\nb\r\nc\r\n"), (Lines{"a", "b", "c"}));
  EXPECT_EQ(SplitTextLines("a\nb\nc"), (Lines{"a", "b", "c"}));
  EXPECT_EQ(SplitTextLines("a\rb\rc\r"), (Lines{"a", "b", "c"}));
  EXPECT_EQ(SplitTextLines("a\r\n\r\nb"), (Lines{"a", "", "b"}));
  // Only CR followed by LF is a single break; in the reverse order they are two, with an empty
  // line between.
  EXPECT_EQ(SplitTextLines("a\n\rb"), (Lines{"a", "", "b"}));
  // The explicit length carries the NUL into the string; splitting stops there, so "c" and "d" are
  // lost.
  EXPECT_EQ(SplitTextLines(std::string("a\nb\0c\nd", 7)), (Lines{"a", "b"}));
  EXPECT_EQ(SplitTextLines(""), Lines{});
  // A break ends a line rather than starting another, so a lone one gives one empty line.
  EXPECT_EQ(SplitTextLines("\n"), Lines{""});
}

// \xC9 and \xE9 would change under a Latin-1 case table.
TEST(CaseMapping, TouchesAsciiLettersOnly) {
  EXPECT_EQ(LowerAscii("AbC\xC9z1"), "abc\xC9z1");
  EXPECT_EQ(UpperAscii("aBc\xE9Z1"), "ABC\xE9Z1");
}

}  // namespace
}  // namespace zr
