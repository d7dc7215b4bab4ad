// The interpreter loop: labels, blocks, loops, break, exit and the error rules.
#include <gtest/gtest.h>

#include "interpreter/commands.h"
#include "tests/unit/harness.h"

namespace zr {
namespace {

using test::Transcript;

// Lines that set %C to true (-10) when %N is 3 to 5, else to false (-1).
const std::string kThird = "%D = @div(%N,3)\n%P = @prod(9,%D)\n%C = @diff(-1,%P)\n";

TEST(Interpreter, EmptyAndBlankScriptsRunNothing) {
  EXPECT_EQ(Transcript(""), "exit: 0\n");
  EXPECT_EQ(Transcript("\n   \n\n"), "exit: 0\n");
}

TEST(Interpreter, KeywordsIgnoreCaseAndAreNoPrefixes) {
  EXPECT_EQ(Transcript("INFO one\nInfo two\nrem(x\nREM anything\n"),
            "info: one\ninfo: two\nexit: 0\n");
  EXPECT_EQ(Transcript("remark x\n"), "error: Unknown Command \"remark\"\\r\\nLine: 1\nexit: 0\n");
  EXPECT_EQ(Transcript("RUNX a\n"), "error: Unknown Command \"runx\"\\r\\nLine: 1\nexit: 0\n");
  EXPECT_EQ(Transcript("else\n"), "error: Unknown Command \"else\"\\r\\nLine: 1\nexit: 0\n");
  EXPECT_EQ(Transcript("end\n"), "error: Unknown Command \"end\"\\r\\nLine: 1\nexit: 0\n");
}

TEST(Interpreter, ArgumentTextsOfTheTailAndTheRest) {
  // The one character after the word is passed over, even "(".
  EXPECT_EQ(Transcript("info(hello, world\n"), "info: hello, world\nexit: 0\n");
  EXPECT_EQ(Transcript("info   padded  \n"), "info: padded\nexit: 0\n");
  EXPECT_EQ(Transcript("info\n"),
            "error: ERROR - Info requires a string parameter\\r\\nLine: 1\nexit: 0\n");
  EXPECT_EQ(Transcript("warn \"  \"\n"),
            "error: ERROR - Warn requires string parameter\\r\\nLine: 1\nexit: 0\n");
  EXPECT_EQ(Transcript("%A = x\nwarn value %A@cr()next\n"), "warn: value x\\r\\nnext\nexit: 0\n");
}

TEST(Interpreter, ARunFromTheTopEndsAtTheFirstLabel) {
  EXPECT_EQ(Transcript("info a\nif -10\n:stop\ninfo b\nend\n"), "info: a\nexit: 0\n");
}

TEST(Interpreter, ErrorsStopEverythingAfterThem) {
  EXPECT_EQ(Transcript("\nrem\nbogus\ninfo never\n"),
            "error: Unknown Command \"bogus\"\\r\\nLine: 3\nexit: 0\n");
  EXPECT_EQ(Transcript("info a\nexit\ninfo never\n"), "info: a\nexit: 0\n");
  EXPECT_EQ(Transcript("info @sum(1.5,1)\ninfo never\n"),
            "application-error: '1.5' is not a valid integer value\nexit: 1\n");
}

TEST(Interpreter, IfBlocksNest) {
  const std::string script =
      "if %A\n info A\n if %B\n  info A and B\n else\n  info A not B\n end\n info after inner\n"
      "else\n info not A\n if %B\n  info B without A\n else\n  info neither\n end\nend\ninfo "
      "done\n";
  EXPECT_EQ(Transcript("%A = -10\n%B = -1\n" + script),
            "info: A\ninfo: A not B\ninfo: after inner\ninfo: done\nexit: 0\n");
  EXPECT_EQ(Transcript("%A = -1\n%B = -10\n" + script),
            "info: not A\ninfo: B without A\ninfo: done\nexit: 0\n");
}

TEST(Interpreter, ConditionsMustBeTruthValues) {
  EXPECT_EQ(Transcript("if x\n"),
            "error: ERROR - IF requires boolean condition\\r\\nLine: 1\nexit: 0\n");
  EXPECT_EQ(Transcript("if 0\ninfo never\nend\n"),
            "error: ERROR - IF requires boolean condition\\r\\nLine: 1\nexit: 0\n");
  EXPECT_EQ(Transcript("if 1.5\n"),
            "application-error: '1.5' is not a valid integer value\nexit: 1\n");
  EXPECT_EQ(Transcript("until x\n"),
            "application-error: 'x' is not a valid integer value\nexit: 1\n");
}

TEST(Interpreter, RepeatUntilLoops) {
  // %C becomes true (-10) once %N reaches 3.
  EXPECT_EQ(Transcript("%N = 0\nrepeat\n%N = @sum(%N,1)\n" + kThird + "until %C\ninfo %N\n"),
            "info: 3\nexit: 0\n");
  // 0 neither ends nor repeats the loop: the run goes on with the level still open.
  EXPECT_EQ(Transcript("repeat\ninfo once\nuntil 0\ninfo after\n"),
            "info: once\ninfo: after\nexit: 0\n");
  EXPECT_EQ(Transcript("until -10\n"),
            "error: ERROR - Until without repeat\\r\\nLine: 1\nexit: 0\n");
}

TEST(Interpreter, BreakLeavesItsLoops) {
  const std::string script =
      "%N = 0\n"
      "repeat\n"
      " repeat\n"
      "  %N = @sum(%N,1)\n"
      "  %D = @div(%N,3)\n  %P = @prod(9,%D)\n  %C = @diff(-1,%P)\n"
      "  if %C\n"
      "   break %B\n"
      "  end\n"
      "  info inner %N\n"
      " until -1\n"
      " info outer %N\n"
      "until -10\n"
      "info after %N\n";
  EXPECT_EQ(Transcript("%B = 1\n" + script),
            "info: inner 1\ninfo: inner 2\ninfo: outer 3\ninfo: after 3\nexit: 0\n");
  EXPECT_EQ(Transcript("%B = 2\n" + script),
            "info: inner 1\ninfo: inner 2\ninfo: after 3\nexit: 0\n");
  EXPECT_EQ(Transcript("%B = 3\n" + script),
            "info: inner 1\ninfo: inner 2\nerror: ERROR - Break parameter must not exceed nested "
            "loops\\r\\nLine: 10\nexit: 0\n");
  EXPECT_EQ(Transcript("%B = 0\n" + script),
            "info: inner 1\ninfo: inner 2\nerror: ERROR - Break parameter must be at least "
            "1\\r\\nLine: 10\nexit: 0\n");
  EXPECT_EQ(Transcript("repeat\nbreak x\n"),
            "error: ERROR - Break parameter not numeric\\r\\nLine: 2\nexit: 0\n");
  EXPECT_EQ(Transcript("repeat\nbreak  1\n"),
            "application-error: '' is not a valid integer value\nexit: 1\n");
}

TEST(Interpreter, StacksHaveFixedCapacities) {
  std::string ifs;
  for (int i = 0; i < 16; ++i) ifs += "if -10\n";
  EXPECT_EQ(Transcript(ifs + "info deep\n"), "info: deep\nexit: 0\n");
  EXPECT_EQ(Transcript(ifs + "if -1\n"),
            "error: ERROR - Too many nested IF blocks (at most 16)\\r\\nLine: 17\nexit: 0\n");
  std::string skipped = "if -1\n";
  for (int i = 0; i < 16; ++i) skipped += "if -10\n";
  EXPECT_EQ(Transcript(skipped),
            "error: ERROR - Too many nested IF blocks (at most 16)\\r\\nLine: 17\nexit: 0\n");
  std::string loops;
  for (int i = 0; i < 15; ++i) loops += "repeat\n";
  EXPECT_EQ(Transcript(loops + "info deep\n"), "info: deep\nexit: 0\n");
  EXPECT_EQ(Transcript(loops + "repeat\n"),
            "error: ERROR - Too many nested loops (at most 15)\\r\\nLine: 16\nexit: 0\n");
  // Loops left open by "until 0" fill the table instead of overrunning it.
  std::string open;
  for (int i = 0; i < 16; ++i) open += "repeat\nuntil 0\n";
  EXPECT_EQ(Transcript(open),
            "error: ERROR - Too many nested loops (at most 15)\\r\\nLine: 31\nexit: 0\n");
}

TEST(Interpreter, CommandTableRowsAreWellFormed) {
  for (const CommandRow& row : CommandTable()) {
    EXPECT_LE(row.fieldCount, 6) << row.word;
    for (const Prepare& step : row.steps) {
      EXPECT_GE(step.field, 1) << row.word;
      EXPECT_LE(step.field, row.fieldCount) << row.word;
    }
  }
}

}  // namespace
}  // namespace zr
