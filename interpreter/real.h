// The 6-byte real form: 1 sign bit, an 8-bit exponent with bias 129 (0 means the value 0)
// and 39 stored mantissa bits below an implied leading 1. Values are held in a long double
// that the form can represent exactly; arithmetic is done in long double and rounded once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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

// ParseReal for any text; ParseReal itself reads a whole number below 2^40, the common
// case, directly, as a real holds it exactly.
Real ParseRealInFull(std::string_view text);

inline Real ParseReal(std::string_view text) {
  size_t i = 0;
  const size_t n = text.size();
  while (i < n && text[i] == ' ') ++i;
  const bool negative = i < n && text[i] == '-';
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  const size_t digits = i;
  std::int64_t whole = 0;
  while (i < n && i - digits < 13 && text[i] >= '0' && text[i] <= '9') whole = whole * 10 + (text[i++] - '0');
  if (i == n && i > digits && whole != 0 && whole < (std::int64_t{1} << 40))
    return Real{negative ? -static_cast<long double>(whole) : static_cast<long double>(whole)};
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
