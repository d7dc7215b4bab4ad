// The real-number functions and the truth-valued comparisons. Real routines compute in long
// double on 6-byte operands and round the result to the 6-byte form once; the sine, cosine
// and arctangent are zr's own (elementary.h), so every platform gives the same results.
#include "functions/numeric.h"

#include <cmath>
#include <optional>

#include "functions/elementary.h"
#include "interpreter/errors.h"
#include "interpreter/text.h"

namespace zr::numeric {

namespace {

// From this magnitude on the sine and the cosine are 0.
constexpr long double kTrigonometricLimit = 0x1p63L;

std::int32_t Truth(bool condition) { return condition ? kTrue : kFalse; }

// The whole number that the text of [value] is, if it is one: the value's own number where
// it is known to be that number's digits, else a plain whole number (PlainWholeNumber).
std::optional<std::int64_t> WholeOf(Value& value) {
  if (value.IsWhole()) return value.Whole();
  return PlainWholeNumber(value.Text());
}

}  // namespace

Real Fadd(Real a, Real b) { return RoundToReal(a.value + b.value); }

Real Fsub(Real a, Real b) { return RoundToReal(a.value - b.value); }

Real Fmul(Real a, Real b) { return RoundToReal(a.value * b.value); }

Real Fsqt(Real x) {
  if (x.value < 0) throw PlatformError("Invalid floating point operation");
  return RoundToReal(std::sqrt(x.value));
}

Real Fsin(Real x) {
  if (std::fabs(x.value) >= kTrigonometricLimit) return Real{};
  return RoundToReal(elementary::Sine(x.value));
}

Real Fcos(Real x) {
  if (std::fabs(x.value) >= kTrigonometricLimit) return Real{};
  return RoundToReal(elementary::Cosine(x.value));
}

Real Fatn(Real x) { return RoundToReal(elementary::Arctangent(x.value)); }

// The value is written in the layout (a width of -1 meaning no padding, any negative
// decimals the scientific form) and read back.
Real Format(std::int32_t width, std::int32_t decimals, Real value) {
  return ParseReal(FormatRealLayout(width, decimals, value));
}

// Both texts, trimmed, must be non-empty. Two numbers compare as numbers; otherwise the
// longer text is the greater, whatever its characters.
std::int32_t Greater(Interpreter& in, Value& a, Value& b) {
  const std::string_view first = TrimSpaces(a.Text());
  const std::string_view second = TrimSpaces(b.Text());
  if (first.empty() || second.empty()) ReportError(in, "ERROR - @GREATER requires two parameters");
  if (IsNumericText(first) && IsNumericText(second)) {
    return Truth(ParseReal(first).value > ParseReal(second).value);
  }
  return Truth(first.size() > second.size());
}

// Two numbers compare as numbers (two whole numbers as such) and the mode is not looked at.
// Otherwise the mode, trimmed and in any case, is "exact" (the trimmed texts match byte for
// byte) or empty (they match without regard to the case of A to Z); any other mode is a
// syntax error.
std::int32_t Equal(Interpreter& in, Value& first, Value& second, Value& mode) {
  if (const auto x = WholeOf(first)) {
    if (const auto y = WholeOf(second)) return Truth(*x == *y);
  }
  const std::string_view a = first.Text();
  const std::string_view b = second.Text();
  if (IsNumericText(a) && IsNumericText(b)) {
    return Truth(ParseReal(a).value == ParseReal(b).value);
  }
  const std::string how = LowerAscii(TrimSpaces(mode.Text()));
  if (how == "exact") return Truth(TrimSpaces(a) == TrimSpaces(b));
  if (how.empty()) return Truth(LowerAscii(TrimSpaces(a)) == LowerAscii(TrimSpaces(b)));
  ReportError(in, "ERROR - @EQUAL syntax error");
}

// Exactly "-10" is false and exactly "-1" true; otherwise only the empty text is true.
std::int32_t Not(std::string_view v) {
  if (v == "-10") return kFalse;
  if (v == "-1") return kTrue;
  return Truth(v.empty());
}

std::int32_t Null(std::string_view v) { return Truth(TrimSpaces(v).empty()); }

std::int32_t Both(std::string_view a, std::string_view b) {
  const bool firstEmpty = TrimSpaces(a).empty();
  const bool secondEmpty = TrimSpaces(b).empty();
  if (firstEmpty && secondEmpty) return -20;
  return Truth(!firstEmpty && !secondEmpty);
}

}  // namespace zr::numeric
