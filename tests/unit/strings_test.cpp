// The string functions as scripts call them: clamping of positions and counts (the whole
// 32-bit range included), trimming, case mapping and the messages for missing texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/harness.h"

namespace zr {
namespace {

using test::ExpectAll;
// Turns the message of a failing call into the text expected for it, so a table can list failures
// beside plain results and compare both as strings.
std::string Error(const std::string& message) { return test::EvalError(message); }

// A start below 1 moves to 1 without shortening the count: -5 with count 3 still gives "abc". The
// rows near the 32-bit limits guard the end calculation, since start 2 plus count 2147483647 no
// longer fits in 32 bits.
TEST(Strings, Substr) {
  ExpectAll({
      {"@substr(abcdef, 2, 3)", "bcd"},
      {"@substr(abcdef, 0, 3)", "abc"},
      {"@substr(abcdef, -5, 3)", "abc"},
      {"@substr(abcdef, 5, 10)", "ef"},
      {"@substr(abcdef, 6, 1)", "f"},
      {"@substr(abcdef, 7, 1)", ""},
      {"@substr(abcdef, 2, -1)", ""},
      {"@substr(abcdef, 2, 0)", ""},
      {"@substr(abcdef, -2147483648, 2147483647)", "abcdef"},
      {"@substr(abcdef, -2147483648, -2147483648)", ""},
      {"@substr(abcdef, 2147483647, 2147483647)", ""},
      {"@substr(abcdef, 2, 2147483647)", "bcdef"},
      {"@substr(\"a,b,c\", 2, 3)", ",b,"},
  });
}

// Unlike @substr, a start below 1 is not moved to 1: 0 with count 2 deletes nothing. A count
// reaching past the end is cut there, so 5 with count 10 removes only "ef".
TEST(Strings, Strdel) {
  ExpectAll({
      {"@strdel(abcdef, 2, 3)", "aef"},
      {"@strdel(abcdef, 5, 10)", "abcd"},
      {"@strdel(abcdef, 0, 2)", "abcdef"},
      {"@strdel(abcdef, 7, 1)", "abcdef"},
      {"@strdel(abcdef, 1, 0)", "abcdef"},
      {"@strdel(abcdef, 1, 6)", ""},
      {"@strdel(abcdef, 2, 2147483647)", "a"},
      {"@strdel(abcdef, 6, 2147483647)", "abcde"},
      {"@strdel(abcdef, -2147483648, 1)", "abcdef"},
      {"@strdel(abcdef, 2147483647, 1)", "abcdef"},
      {"@strdel(abcdef, 1, -2147483648)", "abcdef"},
  });
}

// The position is held between 1 and the length plus one; for "abc", 4 and 99 both append.
TEST(Strings, Strins) {
  ExpectAll({
      {"@strins(abc, 2, X)", "aXbc"},
      {"@strins(abc, 1, X)", "Xabc"},
      {"@strins(abc, -3, X)", "Xabc"},
      {"@strins(abc, 4, X)", "abcX"},
      {"@strins(abc, 99, X)", "abcX"},
      {"@strins(abc, -2147483648, X)", "Xabc"},
      {"@strins(abc, 2147483647, X)", "abcX"},
      {"@strins(abc, 2, \"x,y\")", "ax,ybc"},
  });
}

// @len measures its whole argument text, comma and inner blank included: "abc, def" is 3 + 1 + 1 +
// 3 = 8. Outer blanks are trimmed first, which leaves 3 for "a b".
TEST(Strings, PosLenAndCase) {
  ExpectAll({
      {"@pos(b, abcb)", "2"},
      {"@pos(B, abc)", "0"},
      {"@pos(abcd, abc)", "0"},
      {"@pos(cb, abcb)", "3"},
      {"@pos(\"b,c\", \"a,b,c\")", "3"},
      {"@len(abc)", "3"},
      {"@len(abc, def)", "8"},
      {"@len(\"  a b  \")", "3"},
      {"@lower(MiXeD 1-2 \xC9)", "mixed 1-2 \xC9"},
      {"@upper(MiXeD 1-2 \xE9)", "MIXED 1-2 \xE9"},
      {"@upper()", ""},
      {"@LOWER(ABC)", "abc"},
  });
}

// The expected text holds backslash escapes, four visible characters, because results are compared
// in escaped form.
TEST(Strings, CrIsCarriageReturnAndLineFeed) {
  ExpectAll({
      {"@cr()", "\\r\\n"},
      {"a@cr(anything)b", "a\\r\\nb"},
  });
}

// Blanks alone count as missing for @len and @lower, which trim before they check. @strins needs
// both its first and third texts and gives the same message for either.
TEST(Strings, MissingTexts) {
  ExpectAll({
      {"@substr(, 1, 1)", Error("ERROR - @SUBSTR requires string parameter")},
      {"@strdel(, 1, 1)", Error("ERROR - @STRDEL requires string parameter")},
      {"@strins(, 1, X)", Error("ERROR - @STRINS requires string parameter")},
      {"@strins(abc, 1, )", Error("ERROR - @STRINS requires string parameter")},
      {"@pos(, abc)", Error("ERROR - @POS requires two string parameters")},
      {"@pos(a, )", Error("ERROR - @POS requires two string parameters")},
      {"@len()", Error("ERROR - @LEN requires string parameter")},
      {"@len(\"   \")", Error("ERROR - @LEN requires string parameter")},
      {"@lower(\"   \")", Error("ERROR - @LOWER requires string parameter")},
  });
}

// Values that come from variables keep their blanks until a routine trims them.
TEST(Strings, BlanksFromVariables) {
  // @len trims and counts 2, while @upper keeps all the blanks and @substr counts them as
  // positions, so its three characters are two blanks and "a".
  const std::string script =
      "%A = \"  ab  \"\r\n"
      "info [@len(%A)] [@upper(%A)] [@substr(%A, 1, 3)]\r\n"
      "%B = \"   \"\r\n"
      "info [@upper(%B)]\r\n"
      "info @lower(%B)\r\n";
  // @upper returns the three blanks that @lower rejects. The script error still leaves the exit
  // status at 0.
  EXPECT_EQ(test::Transcript(script),
            "info: [2] [  AB  ] [  a]\n"
            "info: [   ]\n"
            "error: ERROR - @LOWER requires string parameter\\r\\nLine: 5\n"
            "exit: 0\n");
}

}  // namespace
}  // namespace zr
