// The real-number functions and the truth-valued comparisons: the routines themselves, and
// the functions as scripts call them, with their numeric checks, messages and platform
// errors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "functions/numeric.h"
#include "interpreter/text.h"
#include "platform/platform_error.h"
#include "tests/unit/harness.h"

namespace zr {
namespace {

using test::PlatformMessage;

// Checks the real-number and truth routines twice: called directly, where results must match
// exactly, and through scripts, where the written text or the error message must match. Operands
// of the direct calls pass through this helper, so a routine gets the value as the 6-byte form
// holds it, not the decimal that was written. The script tests add what lies around the routines:
// the checks of the arguments, their order and the formatting of the result.
Real R(const char* text) { return ParseReal(text); }

TEST(Numeric, RealRoutinesRoundTheirResultOnce) {
  struct Case {
    Real result;
    long double expected;
  };
  // Results are compared with no tolerance, so an expected value must itself be one the 6-byte
  // form can hold, either exact like 3.5 or passed through RoundToReal. That form keeps 39 bits
  // after the leading one, so values just under 2^63 lie 2^23 apart: 9223372036846387200 is 2^63 -
  // 8388608, the last held value for which a cosine is still computed.
  const std::vector<Case> cases = {
      {numeric::Fadd(R("1.5"), R("2")), 3.5L},
      {numeric::Fsub(R("1"), R("2.25")), -1.25L},
      {numeric::Fmul(R("2.5"), R("4")), 10.0L},
      // 0.1 + 0.2 is computed on the held operands and rounded once.
      {numeric::Fadd(R("0.1"), R("0.2")), RoundToReal(R("0.1").value + R("0.2").value).value},
      {numeric::Fsub(R("0.1"), R("0.1")), 0.0L},
      // A product below the smallest magnitude is 0.
      {numeric::Fmul(R("1e-20"), R("1e-20")), 0.0L},
      {numeric::Fsqt(R("16")), 4.0L},
      {numeric::Fsqt(R("2")), 0x1.6a09e667f4p+0L},
      {numeric::Fsqt(R("0")), 0.0L},
      {numeric::Fsin(R("0")), 0.0L},
      {numeric::Fcos(R("0")), 1.0L},
      {numeric::Fatn(R("1")), RoundToReal(0.785398163397448309616L).value},
      {numeric::Fatn(R("1e38")), RoundToReal(1.57079632679489661923L).value},
      // From 2^63 on, sine and cosine are 0.
      {numeric::Fsin(R("9223372036854775808")), 0.0L},
      {numeric::Fcos(R("-9223372036854775808")), 0.0L},
      {numeric::Fsin(R("1e30")), 0.0L},
      {numeric::Fcos(R("10000000000000000000")), 0.0L},
      // Just below 2^63 the cosine is taken.
      {numeric::Fcos(R("9223372036846387200")), 0x1.afb1f7f16p-2L},
  };
  // Counted by index so that a failure can name its case, as the table holds no label.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(cases[i].result.value, cases[i].expected) << "case " << i;
  }
}

// The real functions give the same bits on every platform: the sine, cosine and arctangent
// are zr's own, the argument of the first two reduced exactly, so a C library that reduces
// large arguments otherwise changes nothing. Each expected value is the exact result of the
// function for the held argument, rounded to the 6-byte form.
TEST(Numeric, RealFunctionsGiveTheSameBitsOnEveryPlatform) {
  // The routines compute in long double with all of its 64 bits.
  volatile long double one = 1.0L;
  // 1 + 2^-63 differs from 1 only with a 64-bit significand; where long double is no wider than
  // double the sum rounds back to 1 and the test fails here first. The volatile operand keeps the
  // sum from being folded at compile time.
  EXPECT_NE(one + 0x1p-63L, one);
  struct Case {
    const char* function;
    const char* argument;
    long double expected;
  };
  // Arguments near a multiple of pi/2 test the reduction hardest: the sine of 3.14159265358979 is
  // only the tiny distance of the held argument from pi, about 2^-39, so a reduction with too
  // short a pi would spoil its leading digits. The cosine of 1.5707963267949 is half of that,
  // hence the same digits with the exponent one lower. For 1e-30, sine and arctangent both give
  // back the argument itself.
  const std::vector<Case> cases = {
      {"sin", "1", 0x1.aed548f09p-1L},
      {"sin", "-1", -0x1.aed548f09p-1L},
      {"sin", "0.5", 0x1.eaee8744bp-2L},
      {"sin", "3.14159265358979", 0x1.a308d3131ap-40L},
      {"sin", "1.5707963267949", 0x1p+0L},
      {"sin", "100", -0x1.03425b78c4p-1L},
      {"sin", "12345.678", -0x1.687d587dbp-1L},
      {"sin", "10000000000", -0x1.f334c7896ap-2L},
      {"sin", "123456789012", -0x1.4dec523f2ap-4L},
      {"sin", "4611686018427387904", -0x1.67e57355fp-1L},
      {"sin", "9223372036846387200", -0x1.d04719af22p-1L},
      {"sin", "-9223372036846387200", 0x1.d04719af22p-1L},
      {"sin", "0.000000000000000000000000000001", 0x1.4484bfeebcp-100L},
      {"cos", "1", 0x1.14a280fb5p-1L},
      {"cos", "0.5", 0x1.c1528065b8p-1L},
      {"cos", "3.14159265358979", -0x1p+0L},
      {"cos", "1.5707963267949", 0x1.a308d3131ap-41L},
      {"cos", "100", 0x1.b981dbf666p-1L},
      {"cos", "710", 0x1.fffffff064p-1L},
      {"cos", "12345.678", 0x1.6b94c3cea2p-1L},
      {"cos", "10000000000", 0x1.bf098901cap-1L},
      {"cos", "123456789012", -0x1.fe4bb5746p-1L},
      {"cos", "6755399441055744", -0x1.ffd7408a66p-1L},
      {"cos", "9223372036846387200", 0x1.afb1f7f16p-2L},
      {"atn", "1", 0x1.921fb54442p-1L},
      {"atn", "-1", -0x1.921fb54442p-1L},
      {"atn", "0.1", 0x1.983e282e2ep-4L},
      {"atn", "0.0625", 0x1.ff55bb72dp-5L},
      {"atn", "0.5", 0x1.dac670561cp-2L},
      {"atn", "0.9999", 0x1.921927760ep-1L},
      {"atn", "2", 0x1.1b6e192ebcp+0L},
      {"atn", "10", 0x1.789bd2c16p+0L},
      {"atn", "1e38", 0x1.921fb54442p+0L},
      {"atn", "-1e38", -0x1.921fb54442p+0L},
      {"atn", "1e-30", 0x1.4484bfeebcp-100L},
      {"sqt", "2", 0x1.6a09e667f4p+0L},
      {"sqt", "3", 0x1.bb67ae8584p+0L},
      {"sqt", "10", 0x1.94c583ada6p+1L},
      {"sqt", "1000000", 0x1.f4p+9L},
      {"sqt", "2147483647", 0x1.6a09e6668ap+15L},
  };
  for (const Case& c : cases) {
    const std::string function = c.function;
    const Real x = R(c.argument);
    // Any name other than the first three falls through to the square root, so a new function
    // needs its own branch here.
    const Real result = function == "sin"   ? numeric::Fsin(x)
                        : function == "cos" ? numeric::Fcos(x)
                        : function == "atn" ? numeric::Fatn(x)
                                            : numeric::Fsqt(x);
    EXPECT_EQ(result.value, c.expected) << "@f" << function << "(" << c.argument << ")";
  }
}

TEST(Numeric, RealRoutineErrors) {
  // The factors are 1e19 and 1e20; each can be held, but the product 1e39 is beyond the greatest
  // magnitude, about 1.7e38.
  EXPECT_EQ(
      PlatformMessage([] { numeric::Fmul(R("10000000000000000000"), R("100000000000000000000")); }),
      "Floating point overflow");
  // Both operands fit and only their sum, 3.4e38, does not.
  EXPECT_EQ(PlatformMessage([] { numeric::Fadd(R("1.7e38"), R("1.7e38")); }),
            "Floating point overflow");
  EXPECT_EQ(PlatformMessage([] { numeric::Fsqt(R("-4")); }), "Invalid floating point operation");
}

TEST(Numeric, FormatReadsTheWrittenValueBack) {
  struct Case {
    std::int32_t width;
    std::int32_t decimals;
    const char* value;
    long double expected;
  };
  // Halves round away from zero, so 2.5 gives 3 and 0.125 gives 0.13. 2.675 gives 2.67 because the
  // held value lies slightly below the half. Negative decimals choose the scientific form, where
  // the width sets the number of digits: width -1 leaves two, while width 23 leaves fifteen and so
  // shows that 3.14159 is held as 3.14158999999927.
  const std::vector<Case> cases = {
      {8, 2, "3.14159", R("3.14").value},
      {0, 0, "2.5", 3.0L},
      {0, 0, "-2.5", -3.0L},
      {0, 2, "0.125", R("0.13").value},
      {0, 2, "2.675", R("2.67").value},
      {-1, 2, "2.5", 2.5L},
      {-1, -1, "2.75", R("2.8").value},  // scientific with two digits
      {23, -1, "3.14159", R("3.14158999999927").value},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(numeric::Format(c.width, c.decimals, R(c.value)).value, c.expected)
        << c.width << ", " << c.decimals << ", " << c.value;
  }
}

// True is -10 and false is -1, and Not compares the text, not a number: " -10" with its blank is
// not the true value, yet it is not empty either, so the answer is false.
TEST(Numeric, TruthRoutines) {
  EXPECT_EQ(numeric::Not("-10"), kFalse);
  EXPECT_EQ(numeric::Not("-1"), kTrue);
  EXPECT_EQ(numeric::Not(""), kTrue);
  EXPECT_EQ(numeric::Not(" -10"), kFalse);  // not exactly -10, and not empty
  EXPECT_EQ(numeric::Not(" "), kFalse);
  EXPECT_EQ(numeric::Not("0"), kFalse);
  EXPECT_EQ(numeric::Null(""), kTrue);
  EXPECT_EQ(numeric::Null("   "), kTrue);
  // Only blanks count as nothing; a tab is content.
  EXPECT_EQ(numeric::Null("\t"), kFalse);
  EXPECT_EQ(numeric::Both("a", "b"), kTrue);
  EXPECT_EQ(numeric::Both("a", "  "), kFalse);
  EXPECT_EQ(numeric::Both("", "b"), kFalse);
  // Two empty operands give a third answer, -20, which is neither kTrue nor kFalse.
  EXPECT_EQ(numeric::Both(" ", ""), -20);
}

using test::ExpectAll;
std::string Error(const std::string& message) { return test::EvalError(message); }

TEST(Numeric, RealFunctionsInScripts) {
  // Results are written with two decimals, and a negative one keeps its sign even when it rounds
  // to zero: 1 - 1.001 gives -0.00. The numeric check refuses exponents, so the overflow case has
  // to spell its factors out in digits. @fsqt converts its argument to an integer first, which is
  // why 2.25 fails although the routine takes reals, while -4 passes the conversion and fails in
  // the routine.
  ExpectAll({
      {"@fadd(1.5, 2)", "3.50"},
      {"@fsub(1, 2.25)", "-1.25"},
      {"@fmul(2.5, 4)", "10.00"},
      {"@fadd(0.125, 0)", "0.13"},
      {"@fsub(1, 1.001)", "-0.00"},
      {"@fadd(1.5x, 0)", Error("ERROR - @FADD requires numeric parameters")},
      {"@fadd(1, 1e5)", Error("ERROR - @FADD requires numeric parameters")},
      {"@fsub(a, 1)", Error("ERROR - @FSUB requires numeric parameters")},
      {"@fmul(1e20, 1e20)", Error("ERROR - @FMUL requires numeric parameters")},
      {"@fmul(10000000000000000000, 100000000000000000000)",
       "application-error: Floating point overflow"},
      // The empty text passes the numeric check and reads as 0.
      {"@fadd(, 2)", "2.00"},
      {"@fsqt(2)", "1.41"},
      {"@fsqt(0)", "0.00"},
      {"@fsqt(16)", "4.00"},
      {"@fsqt(-4)", "application-error: Invalid floating point operation"},
      {"@fsqt(2.25)", "application-error: '2.25' is not a valid integer value"},
      {"@fsin(0)", "0.00"},
      {"@fcos(0)", "1.00"},
      {"@fatn(1)", "0.79"},
      {"@fatn(-1)", "-0.79"},
      {"@fsin(1e30)", "0.00"},
      {"@fsin(x)", "0.00"},  // no numeric check: x reads as 0
      {"@fcos(1e30)", Error("ERROR - @FCOS requires numeric data")},
      {"@fcos(10000000000000000000)", "0.00"},
      {"@fatn(1e30)", Error("ERROR - @FATN requires numeric parameter")},
  });
}

TEST(Numeric, FormatInScripts) {
  // The second argument is split at its period into width and decimals: 8.2 pads 3.14 to eight
  // characters, and 8 alone or a blank after the period is an error. A request for 300 decimals is
  // cut to 255.
  ExpectAll({
      {"@format(3.14159, 8.2)", "    3.14"},
      {"@format(2.5, 0.0)", "3"},
      {"@format(-2.5, 0.0)", "-3"},
      {"@format(0.125, 0.2)", "0.13"},
      {"@format(2.675, 0.2)", "2.67"},
      {"@format(-1.5, 8.3)", "  -1.500"},
      {"@format(2.5, -1.2)", " 2.50000000000000E+0000"},
      // Negative decimals: written in the scientific form, read back and written again.
      {"@format(2.75, 0.-2)", " 2.8E+0000"},
      {"@format(1, 0.300)", "1." + std::string(255, '0')},
      {"@format(3, 8)", Error("ERROR - @FORMAT requires decimal parameter (#.#) for formatting")},
      {"@format(3, 8. )", Error("ERROR - @FORMAT requires decimal parameter (#.#) for formatting")},
      {"@format(x, 8.2)", Error("ERROR - @FORMAT requires numeric parameters")},
      {"@format(1, x.2)", Error("ERROR - @FORMAT requires numeric parameters")},
  });
}

TEST(Numeric, ComparisonsInScripts) {
  // Two numbers are compared by value; otherwise @greater goes by length, so abc beats xy although
  // xy sorts after it. @equal looks at its third argument only when it compares texts, so fuzzy is
  // an error for abc and abd but passes unnoticed for 1 and 1. The pair 1099511627776 and
  // 1099511627777 is 2^40 and the next whole number, where the 6-byte form stops holding every
  // integer; they must still differ.
  ExpectAll({
      {"@greater(10, 9)", "-10"},
      {"@greater(9, 10)", "-1"},
      {"@greater(10, 10)", "-1"},
      {"@greater(1.5, 1.25)", "-10"},
      {"@greater(-1, -2)", "-10"},
      {"@greater(abc, xy)", "-10"},
      {"@greater(ab, xyz)", "-1"},
      {"@greater(2, abc)", "-1"},
      {"@greater(, 1)", Error("ERROR - @GREATER requires two parameters")},
      {"@greater(1)", Error("ERROR - @GREATER requires two parameters")},
      {"@equal(1.0, 1)", "-10"},
      {"@equal(0.1, 0.10000000000002)", "-10"},  // both read as the same 6-byte real
      {"@equal(0.1, 0.2)", "-1"},
      {"@equal(Abc, abc)", "-10"},
      {"@equal(Abc, abc, exact)", "-1"},
      {"@equal(abc, abc, EXACT)", "-10"},
      {"@equal(abc, abc,  Exact )", "-10"},
      {"@equal(abc, abd)", "-1"},
      {"@equal(abc, abd, fuzzy)", Error("ERROR - @EQUAL syntax error")},
      {"@equal(1, 1, fuzzy)", "-10"},
      {"@equal(, 0)", "-10"},
      // Whole numbers, short and long, signed, with leading zeros, and cut short by a blank.
      {"@equal(100000, 100000)", "-10"},
      {"@equal(100000, 100001)", "-1"},
      {"@equal(-0, 0)", "-10"},
      {"@equal(007, 7)", "-10"},
      {"@equal(-7, 7)", "-1"},
      {"@equal(999999999999, 999999999999)", "-10"},
      {"@equal(1099511627776, 1099511627777)", "-1"},
      {"@equal(\"1 2\", 1)", "-10"},   // a blank inside ends the reading
      {"@equal(\"-1 2\", 1)", "-10"},  // and then the sign is not taken
      {"@not(-10)", "-1"},
      {"@not(-1)", "-10"},
      {"@not()", "-10"},
      {"@not(0)", "-1"},
      {"@not(yes)", "-1"},
      {"@not(@greater(2, 1))", "-1"},
      {"@null()", "-10"},
      {"@null(x)", "-1"},
      {"@both(a, b)", "-10"},
      {"@both(a, )", "-1"},
      {"@both(, b)", "-1"},
      {"@both(, )", "-20"},
  });
}

TEST(Numeric, NullOfAVariableHoldingBlanks) {
  const std::string transcript =
      test::Transcript("%A = \"   \"\r\n%Z = @null(%A)\r\ninfo <%Z>\r\n");
  // Only the first line is compared, since the transcript goes on after the info output.
  EXPECT_EQ(transcript.substr(0, transcript.find('\n')), "info: <-10>");
}

}  // namespace
}  // namespace zr
