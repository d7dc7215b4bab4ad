// The 6-byte real form: 1 sign bit, an 8-bit exponent with bias 129 (0 means the value 0)
// and 39 stored mantissa bits below an implied leading 1. Values are held in a long double
// that the form can represent exactly; arithmetic is done in long double and rounded once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "interpreter/text.h"

namespace zr {

struct Real {
  long double value = 0;
};

// [value] rounded to the nearest 6-byte real, halves away from zero in the last mantissa
// bit; a result below the smallest non-zero magnitude (2^-128) becomes 0, a result above the
// largest ((1 - 2^-40) * 2^128) raises the platform error "Floating point overflow". A NaN
// raises "Invalid floating point operation".
Real RoundToReal(long double value);
// Reads [text] as the platform reads reals: leading blanks, an optional sign, digits with an
// optional "." and more digits, an optional exponent ("E" or "e", optional sign, digits).
// A text not read to its end gives the digits accumulated so far as a whole number, with no
// sign, point or exponent (1.5x gives 15, the empty text 0). The exact decimal value is
// rounded once by RoundToReal's rule.
inline Real ParseReal(std::string_view text);

// ParseReal for any text; ParseReal itself reads a plain whole number (PlainWholeNumber),
// the common case, directly, as a real holds one of 12 digits exactly.
Real ParseRealInFull(std::string_view text);

inline Real ParseReal(std::string_view text) {
  const std::optional<std::int64_t> whole = PlainWholeNumber(text);
  if (whole && *whole != 0) return Real{static_cast<long double>(*whole)};
  return ParseRealInFull(text);
}

// Writes [value] with [width] and [decimals]: the 23-character default form
// (" 1.00000000000000E+0000") when either is -1; else, with width limited to 255, the fixed
// form for decimals of 0 or more and magnitudes below 10^36 (decimals above 255 count as
// 255), rounded at the last kept digit with a 5 or more rounding away from zero; otherwise
// the scientific form with width - 8 digits (2 to 18). Blanks in front pad to width.
std::string FormatReal(std::int32_t width, std::int32_t decimals, Real value);
// The layout that "@format" uses: FormatReal without its default-form rule, so a width of
// -1 asks for no leading blanks and every negative number of decimals is scientific.
std::string FormatRealLayout(std::int32_t width, std::int32_t decimals, Real value);

}  // namespace zr
