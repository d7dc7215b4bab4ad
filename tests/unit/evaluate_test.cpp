// Variables, the evaluator and the dispatcher, through whole expressions.
#include <gtest/gtest.h>

#include "expressions/functions.h"
#include "tests/unit/harness.h"

namespace zr {
namespace {

using test::Eval;
using test::Transcript;

using test::ExpectAll;

TEST(Evaluate, ReplacesReferencesAndCallsLeftToRight) {
  ExpectAll({
      {"12", "12"},
      {"\"abc\"", "abc"},
      {"\"\"abc\"\"", "\"abc\""},
      {"\"a\"b\"c\"", "a\"b\"c"},
      {"\"", ""},
      {"\\%Q", "\\%Q"},
      {"@chr(65)@chr(66) x", "AB x"},
      {"@trim (  spaced  )", "spaced"},
      {"@numeric(12)", "-10"},
      {"@numeric(1x)", "-1"},
      {"@numeric()", "-10"},
      {"@asc(A)", "65"},
      {"@chr(321)", "A"},
      {"@chr(-1)", "\xFF"},
      {"@cr()", "\\r\\n"},
      {"@cr(anything)", "\\r\\n"},
      {"@sum(2,3)", "5"},
      {"@sum(1,2,3)", "3"},
      {"@diff(2,3)", "-1"},
      {"@div(7,2)", "3"},
      {"@div(-7,2)", "-3"},
      {"@div(-2147483648,-1)", "-2147483648"},
      {"@prod(100000,100000)", "1410065408"},
      {"@sum(2147483647,1)", "-2147483648"},
      {"@sum(\"@sum(1,2)\",3)", "6"},
      {"@SUM( 1 , 2 )", "3"},
  });
}

TEST(Evaluate, ReportsItsErrorsWithTheLineNumber) {
  ExpectAll({
      {"\"abc", "error: ERROR - Quotation error\\r\\nLine: 1"},
      {"abc\"", "error: ERROR - Quotation error\\r\\nLine: 1"},
      {"%Q", "error: ERROR - Variable \"Q\" not found\\r\\nLine: 1"},
      {"x%", "error: ERROR - Variable \"\" not found\\r\\nLine: 1"},
      {"% x", "error: ERROR - Variable \" \" not found\\r\\nLine: 1"},
      {"@cr", "error: ERROR - Syntax error - too few/many parenthesis\\r\\nLine: 1"},
      {"a@b", "error: ERROR - Syntax error - too few/many parenthesis\\r\\nLine: 1"},
      {"@len(abc", "error: ERROR - Syntax error - too few/many parenthesis\\r\\nLine: 1"},
      {"@sum(@sum(1,2),3)", "error: ERROR - Syntax error - too few/many parenthesis\\r\\nLine: 1"},
      {"@len x)", "error: ERROR - Syntax error\\r\\nLine: 1"},
      {"@Foo(1)", "error: ERROR - Unknown function \"@foo\"\\r\\nLine: 1"},
      {"@asc()", "error: ERROR - @ASC must be a single character\\r\\nLine: 1"},
      {"@asc(AB)", "error: ERROR - @ASC must be a single character\\r\\nLine: 1"},
      {"@chr(x)", "error: ERROR - @CHR requires a numeric parameter\\r\\nLine: 1"},
      {"@sum(x,1)", "error: ERROR - @SUM requires numeric parameters\\r\\nLine: 1"},
      {"@prod(1,x)", "error: ERROR - @PROD requires numeric parameters\\r\\nLine: 1"},
  });
}

TEST(Evaluate, IntegerConversionFailuresArePlatformErrors) {
  ExpectAll({
      {"@sum(1)", "application-error: '' is not a valid integer value"},
      {"@sum(1.5,2)", "application-error: '1.5' is not a valid integer value"},
      {"@diff(a,1)", "application-error: 'a' is not a valid integer value"},
      {"@div(1,0)", "application-error: Division by zero"},
  });
}

// A row's checks run first, then the conversions, and only then the routine's own checks.
TEST(Evaluate, ChecksThenConversionsThenTheRoutine) {
  ExpectAll({
      {"@substr(, x, 1)", "error: ERROR - @SUBSTR requires numeric parameters\\r\\nLine: 1"},
      {"@substr(, 1.5, 1)", "application-error: '1.5' is not a valid integer value"},
      {"@substr(, 1, 1)", "error: ERROR - @SUBSTR requires string parameter\\r\\nLine: 1"},
      {"@strins(abc, x, )", "error: ERROR - @STRINS requires numeric parameter\\r\\nLine: 1"},
      {"@item(, x)", "error: ERROR - @ITEM requires numeric index parameter\\r\\nLine: 1"},
      {"@item(, 1.5)", "application-error: '1.5' is not a valid integer value"},
      {"@msgbox(, 1)", "error: ERROR - @MSGBOX requires proper message box attribute\\r\\nLine: 1"},
      {"@format(x, 8)", "error: ERROR - @FORMAT requires numeric parameters\\r\\nLine: 1"},
      {"@format(1, 8)",
       "error: ERROR - @FORMAT requires decimal parameter (#.#) for formatting\\r\\nLine: 1"},
      {"@format(1, 8 .2 )", "application-error: '8 ' is not a valid integer value"},
  });
}

TEST(Evaluate, UnevaluatedArgumentsAreTakenLiterally) {
  EXPECT_EQ(Transcript("%A = 5\n%B = @numeric(%A)\ninfo %B @asc(%A)\n"),
            "error: ERROR - @ASC must be a single character\\r\\nLine: 3\nexit: 0\n");
  EXPECT_EQ(Transcript("%A = 5\ninfo @numeric(%A)\n"), "info: -1\nexit: 0\n");
}

TEST(Evaluate, InsertedValuesAreNotScannedAgain) {
  EXPECT_EQ(Transcript("%B = x\n%A = \"%B @cr()\"\n%C = \\%B\n%D = %A%C\ninfo [%D]\n"),
            "info: [x \\r\\n\\%B]\nexit: 0\n");
  EXPECT_EQ(Transcript("%A = @chr(37)B\n%B = 1\ninfo %A\n"), "info: %B\nexit: 0\n");
}

TEST(Evaluate, DeepNestingIsAScriptErrorNotACrash) {
  std::string deep;
  for (int i = 0; i < 5000; ++i) deep += "@trim(";
  deep += "x";
  for (int i = 0; i < 5000; ++i) deep += ")";
  EXPECT_EQ(Eval(deep), "error: ERROR - Expression nested too deeply\\r\\nLine: 1");
  std::string fine;
  for (int i = 0; i < 100; ++i) fine += "@trim(";
  fine += "x";
  for (int i = 0; i < 100; ++i) fine += ")";
  EXPECT_EQ(Eval(fine), "x");
}

TEST(Variables, NamesMatchWithoutRegardToCase) {
  EXPECT_EQ(Transcript("%A = 5\n%a = 6\ninfo %A %a\n%# = 1\ninfo %#\n%Q\ninfo [%q]\n"),
            "info: 6 6\ninfo: 1\ninfo: []\nexit: 0\n");
  EXPECT_EQ(Transcript("%A =   x   \ninfo [%A]\n%B = \"a=b\"\ninfo %B\n%C = 1 = 2\ninfo %C\n"),
            "info: [x]\ninfo: a=b\ninfo: 1\nexit: 0\n");
}

TEST(Variables, NewNamesAreChecked) {
  struct Case {
    const char* line;
    const char* message;
  } cases[] = {
      {"% A = 1", "ERROR - Variable must be a letter"},
      {"%AB = 1", "ERROR - Variable must be a letter"},
      {"%1 = 1", "ERROR - Variable must be a letter"},
      {"%- = 1", "ERROR - Variable must be a letter"},
      {"%. = 1", "ERROR - Variable must be a letter"},
      {"% = 5", "ERROR - Variable name required"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Transcript(std::string("rem\n") + c.line + "\n"),
              std::string("error: ") + c.message + "\\r\\nLine: 2\nexit: 0\n")
        << c.line;
}

TEST(Variables, TheTableHoldsTwentySevenNames) {
  std::string script;
  const std::string names = "ABCDEFGHIJKLMNOPQRSTUVWXYZ#";
  for (char c : names) script += std::string("%") + c + " = " + c + "\n";
  EXPECT_EQ(Transcript(script + "info %A%Z%#\n"), "info: AZ#\nexit: 0\n");
  EXPECT_EQ(Transcript(script + "%! = 1\ninfo never\n"),
            "error: ERROR - Too many variables (at most 27)\\r\\nLine: 28\nexit: 0\n");
}

TEST(FunctionTable, HoldsEveryFunctionOnceInOrder) {
  const auto table = FunctionTable();
  ASSERT_EQ(table.size(), 45u);
  for (size_t i = 1; i < table.size(); ++i) EXPECT_LT(table[i - 1].name, table[i].name);
  for (const FunctionRow& row : table) {
    EXPECT_TRUE(row.name.starts_with("@"));
    EXPECT_LE(row.args.size(), 4u);
    EXPECT_LE(row.checks.size(), 2u);
  }
}

}  // namespace
}  // namespace zr
