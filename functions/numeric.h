// The real-number functions and the truth-valued comparisons.
#pragma once

#include <cstdint>
#include <string_view>

#include "interpreter/real.h"
#include "interpreter/state.h"
#include "interpreter/value.h"

namespace zr::numeric {

// [a] + [b], [a] - [b] and [a] * [b], each rounded to the 6-byte form.
Real Fadd(Real a, Real b);
Real Fsub(Real a, Real b);
Real Fmul(Real a, Real b);
// The square root; a negative [x] is the platform error "Invalid floating point operation".
Real Fsqt(Real x);
// Sine and cosine; a magnitude of 2^63 or more gives 0.
Real Fsin(Real x);
Real Fcos(Real x);
// The arctangent, between -pi/2 and pi/2; every real is accepted.
Real Fatn(Real x);
// "@format": [value] written with [width] and [decimals] (FormatRealLayout) and read back.
Real Format(std::int32_t width, std::int32_t decimals, Real value);
// "@greater": numbers compare as numbers, other texts by length; an argument that is empty
// once trimmed is the script error "ERROR - @GREATER requires two parameters".
std::int32_t Greater(Interpreter& in, Value& a, Value& b);
// "@equal": numbers compare as numbers, other texts by [mode] (empty or "exact"); another
// mode is the script error "ERROR - @EQUAL syntax error".
std::int32_t Equal(Interpreter& in, Value& a, Value& b, Value& mode);
// "@not": exactly "-10" gives false, exactly "-1" true, the empty text true, others false.
std::int32_t Not(std::string_view v);
// "@null": true when [v] holds only blanks or nothing.
std::int32_t Null(std::string_view v);
// "@both": -10 when both are non-empty, -20 when both are empty, -1 otherwise.
std::int32_t Both(std::string_view a, std::string_view b);

}  // namespace zr::numeric
