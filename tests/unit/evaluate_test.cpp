// Variables, the evaluator and the dispatcher, through whole expressions.
#include <gtest/gtest.h>

#include <string>

#include <sstream>
#include <vector>

#include "expressions/evaluate.h"
#include "expressions/functions.h"
#include "expressions/variables.h"
#include "interpreter/errors.h"
#include "platform/headless/headless_toolkit.h"
#include "platform/native/native.h"
#include "tests/common/stack.h"
#include "tests/unit/harness.h"

namespace zr {
namespace {

using test::Eval;
using test::Transcript;

using test::EvalCase;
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

// [levels] calls of @len nested in one another around x: 1 when the evaluation ends.
std::string NestedLen(int levels) {
  std::string text;
  text.reserve(static_cast<size_t>(levels) * 6 + 1);
  for (int i = 0; i < levels; ++i) text += "@len(";
  text += "x";
  text.append(static_cast<size_t>(levels), ')');
  return text;
}

// Calls nest as deep as the thread's stack allows: thousands of levels on a stack of the
// usual size, and past what it holds a script error instead of a crash.
TEST(Evaluate, NestingIsBoundByTheStackThatIsThere) {
  EXPECT_EQ(Eval(NestedLen(3000)), "1");
#ifndef _WIN32
  ASSERT_TRUE(test::OnStackOf(64u << 20, [] { EXPECT_EQ(Eval(NestedLen(10000)), "1"); }));
  ASSERT_TRUE(test::OnStackOf(128u << 10, [] {
    EXPECT_EQ(Eval(NestedLen(1000000)), test::EvalError("ERROR - Expression nested too deeply"));
  }));
#endif
}

#ifndef _WIN32
// The floor stands a quarter of the stack above the stack's limit, at most 256 KB, so that the
// error's own report has room below it; a limit at or above the first frame is no limit, and
// a megabyte below that frame is taken as the stack.
TEST(Evaluate, TheFloorLeavesAQuarterOfTheStackUpTo256KBBelowIt) {
  std::ostringstream out, err;
  NativeFiles files;
  NativeIniFiles ini(files);
  HeadlessToolkit toolkit(out, err, files);
  HeadlessShell shell(toolkit);
  NativeProcess process(0, nullptr);
  NativeClock clock;
  Platform platform{files, ini, shell, process, clock, toolkit};
  Interpreter in(platform, ScriptSource{});
  const std::uintptr_t limit = process.StackLimit();
  ASSERT_NE(limit, 0u);
  struct Case {
    std::uintptr_t here;
    std::uintptr_t floor;
  };
  const Case cases[] = {
      {limit + (8u << 20), limit + (256u << 10)},   {limit + (1u << 20), limit + (256u << 10)},
      {limit + (400u << 10), limit + (100u << 10)}, {limit + (64u << 10), limit + (16u << 10)},
      {limit, limit - (1u << 20) + (256u << 10)},
  };
  for (const Case& c : cases) {
    in.stackFloor = kFloorUnknown;
    GuardStackBelow(in, c.here);
    EXPECT_EQ(in.stackFloor, c.floor) << c.here - limit;
    GuardStackBelow(in, c.floor);
    EXPECT_THROW(GuardStackBelow(in, c.floor - 1), ScriptError);
  }
}
#endif

// What evaluating [text] gives when texts may be at most [longest] bytes long: the result,
// or the transcript of the error that ended the run.
std::string EvalWithin(size_t longest, const std::string& text) {
  std::ostringstream out, err;
  NativeFiles files;
  NativeIniFiles ini(files);
  HeadlessToolkit toolkit(out, err, files);
  HeadlessShell shell(toolkit);
  NativeProcess process(0, nullptr);
  NativeClock clock;
  Platform platform{files, ini, shell, process, clock, toolkit};
  Interpreter in(platform, ScriptSource{});
  in.longestText = longest;
  AssignVariable(in, "A", "abcdefgh");
  try {
    return EvaluateExpression(in, text);
  } catch (const ScriptError& error) {
    return "error: " + EscapeTranscript(ScriptErrorText(error)) + "\n";
  }
}

// No text grows past 2^31-1 bytes, the largest position a script can name: the run ends
// with a script error before memory runs out, however the text grows.
TEST(Evaluate, TextsLongerThanTheLargestPositionAreRefused) {
  // 2^30 bytes double once more to 2^31 (in a 64-bit process: a 32-bit one has no room
  // for the gigabytes it takes).
  if constexpr (sizeof(void*) >= 8) {
    EXPECT_EQ(Transcript("%A = x\n%N = 0\nrepeat\n%A = %A%A\n%N = @sum(%N, 1)\n"
                         "until @equal(%N, 40)\n"),
              "error: ERROR - Text too long\\r\\nLine: 4\nexit: 0\n");
  }

  // Each way a text grows, with the longest text lowered to 16 bytes.
  const std::string refused = "error: ERROR - Text too long\\r\\nLine: 1\n";
  const std::vector<EvalCase> cases = {
      {"%A%A", "abcdefghabcdefgh"},
      {"%A%Ax", refused},
      {"%A@lower(%A)x", refused},
      {"%A 12345678", refused},
      {"@strins(%A, 3, %A)", "ababcdefghcdefgh"},
      {"@strins(%A, 3, %Ax)", refused},
      {"@len(@strins(%A, 3, %A%A))", refused},
  };
  for (const EvalCase& c : cases)
    EXPECT_EQ(EvalWithin(16, c.expression), c.expected) << c.expression;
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
