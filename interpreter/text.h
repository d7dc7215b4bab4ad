// The small text routines with which lines and arguments are taken apart and tested,
// and the integer conversion. Texts are byte strings; a blank is the space character only.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ascii.h"

namespace zr {

struct Interpreter;

// The truth values of conditions and of the functions that compare and test: "-10" is true
// and "-1" is false.
inline constexpr std::int32_t kTrue = -10;
inline constexpr std::int32_t kFalse = -1;

// [text] without leading and trailing blanks.
inline std::string_view TrimSpaces(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && text[begin] == ' ') ++begin;
  while (end > begin && text[end - 1] == ' ') --end;
  return text.substr(begin, end - begin);
}
// [text] with the ASCII letters a to z upper-cased; every other byte stays.
std::string UpperAscii(std::string_view text);
// Whether [a] and [b] are equal once their ASCII letters are lower-cased.
inline bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerAsciiChar(a[i]) != LowerAsciiChar(b[i])) return false;
  return true;
}
// The [n]-th field (from 1) of [text] trimmed as a whole, cut at [separator] outside double
// quotes; the empty text when there is no such field.
std::string_view FieldAt(std::string_view text, char separator, std::int32_t n);
// Fields 1 to out.size() of [text], as FieldAt gives them, in one pass.
void SplitFields(std::string_view text, char separator, std::span<std::string_view> out);
// Cuts [text], trimmed as a whole, into its fields as FieldAt and SplitFields do: at each
// [separator] outside double quotes, where every double quote opens or closes a quoted
// stretch. Hands the fields to [field] in order, each a part of [text], and stops when it
// returns false; a text of blanks has no field. Returns whether a quoted stretch is still
// open at the end of the text (false when stopped before the end).
template <typename Field>
bool ForEachField(std::string_view text, char separator, Field&& field) {
  const std::string_view s = TrimSpaces(text);
  if (s.empty()) return false;
  const char* const begin = s.data();
  bool quoting = false;
  size_t start = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = begin[i];
    if (c == '"') {
      quoting = !quoting;
    } else if (c == separator && !quoting) {
      if (!field(std::string_view(begin + start, i - start))) return false;
      start = i + 1;
    }
  }
  field(std::string_view(begin + start, s.size() - start));
  return quoting;
}
// How ForEachField cuts [text]: how many fields it has, and whether a quoted stretch is still
// open at its end (so that the separators after its opening quote cut nothing).
struct FieldTally {
  std::size_t fields = 0;
  bool openQuote = false;
};
FieldTally TallyFields(std::string_view text, char separator);
// The characters of [text] up to the first blank or "(".
std::string_view HeadWord(std::string_view text);
// The value of a text of leading blanks, an optional "-" and 1 to 12 digits to its end,
// else nothing: such a text passes IsNumericText, and ParseReal reads it as this number.
inline std::optional<std::int64_t> PlainWholeNumber(std::string_view text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p != end && *p == ' ') ++p;
  const bool negative = p != end && *p == '-';
  if (negative) ++p;
  if (p == end || end - p > 12) return std::nullopt;
  std::int64_t value = 0;
  for (; p != end; ++p) {
    const unsigned digit = static_cast<unsigned char>(*p) - static_cast<unsigned>('0');
    if (digit > 9) return std::nullopt;
    value = value * 10 + digit;
  }
  return negative ? -value : value;
}
// The whole number whose decimal digits (DecimalText) [text] is, or nothing.
inline std::optional<std::int32_t> DecimalNumber(std::string_view text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  const bool negative = p != end && *p == '-';
  if (negative) ++p;
  if (p == end || end - p > 10 || (*p == '0' && (end - p > 1 || negative))) return std::nullopt;
  std::int64_t value = 0;
  for (; p != end; ++p) {
    const unsigned digit = static_cast<unsigned char>(*p) - static_cast<unsigned>('0');
    if (digit > 9) return std::nullopt;
    value = value * 10 + digit;
  }
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}
// Whether [text], trimmed, holds only blanks, digits, at most one "-" and at most one ".".
bool IsNumericText(std::string_view text);
// The platform's integer conversion: leading blanks, then an optional sign and decimal
// digits, or "$" and hexadecimal digits; the value must fit 32 bits and nothing may follow.
// Throws the platform error "'{text}' is not a valid integer value".
std::int32_t ToInteger(std::string_view text);
// The integer conversion of [text], or nothing where it fails.
std::optional<std::int32_t> TryToInteger(std::string_view text);
// [value] in decimal digits with a leading "-" when negative.
std::string DecimalText(std::int64_t value);
// Reports "ERROR - Text too long" when a text of [length] bytes would be longer than the
// longest text a run makes (2^31-1 bytes, the largest position a script can name).
void CheckTextLength(Interpreter& in, std::size_t length);
// The lines of a stored text: a line ends at CR, LF or CR LF, a final line break starts no
// further line, and a NUL byte ends the whole text.
std::vector<std::string> SplitTextLines(std::string_view bytes);

}  // namespace zr
