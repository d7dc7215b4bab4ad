// The string functions: cutting, searching, measuring and re-casing texts.
// Positions count from 1; out-of-range positions and counts are clamped, never errors.
#include "functions/strings.h"

#include <algorithm>

#include "interpreter/errors.h"
#include "interpreter/text.h"

namespace zr::strings {

namespace {

// A text length as a 64-bit number, so that sums with 32-bit positions never overflow.
std::int64_t Length(std::string_view text) { return static_cast<std::int64_t>(text.size()); }

}  // namespace

// A start below 1 counts from the first character without shortening the count; a start
// past the end, or a count of 0 or less, gives the empty text; a count that reaches past
// the end takes the rest of the text.
std::string Substr(Interpreter& in, std::string_view text, std::int32_t start, std::int32_t count) {
  if (text.empty()) ReportError(in, "ERROR - @SUBSTR requires string parameter");
  const std::int64_t first = std::max<std::int64_t>(start, 1);
  if (first > Length(text) || count <= 0) return {};
  const std::int64_t taken = std::min<std::int64_t>(count, Length(text) - first + 1);
  return std::string(text.substr(static_cast<size_t>(first - 1), static_cast<size_t>(taken)));
}

// The text stays as it is when start is below 1 or past the end, or the count is 0 or less;
// a count that reaches past the end removes everything from start on.
std::string Strdel(Interpreter& in, std::string_view text, std::int32_t start, std::int32_t count) {
  if (text.empty()) ReportError(in, "ERROR - @STRDEL requires string parameter");
  std::string result(text);
  if (start < 1 || start > Length(text) || count <= 0) return result;
  const std::int64_t removed = std::min<std::int64_t>(count, Length(text) - start + 1);
  result.erase(static_cast<size_t>(start - 1), static_cast<size_t>(removed));
  return result;
}

// A position below 1 inserts in front of the whole text; a position past the last character
// appends at the end. A result longer than the longest text is refused.
std::string Strins(Interpreter& in, std::string_view text, std::int32_t position,
                   std::string_view inserted) {
  if (text.empty() || inserted.empty())
    ReportError(in, "ERROR - @STRINS requires string parameter");
  CheckTextLength(in, text.size() + inserted.size());
  const std::int64_t at = std::clamp<std::int64_t>(std::int64_t{position} - 1, 0, Length(text));
  std::string result(text);
  result.insert(static_cast<size_t>(at), inserted);
  return result;
}

// Bytes compare exactly, so the search is case-sensitive; neither text is trimmed.
std::int32_t Pos(Interpreter& in, std::string_view needle, std::string_view haystack) {
  if (needle.empty() || haystack.empty())
    ReportError(in, "ERROR - @POS requires two string parameters");
  const size_t found = haystack.find(needle);
  if (found == std::string_view::npos) return 0;
  return static_cast<std::int32_t>(std::min<size_t>(found + 1, INT32_MAX));
}

// Only the characters from the first to the last non-blank count.
std::int32_t Len(Interpreter& in, std::string_view text) {
  const std::string_view trimmed = TrimSpaces(text);
  if (trimmed.empty()) ReportError(in, "ERROR - @LEN requires string parameter");
  return static_cast<std::int32_t>(std::min<size_t>(trimmed.size(), INT32_MAX));
}

// The text is trimmed before it is tested and lower-cased.
std::string Lower(Interpreter& in, std::string_view text) {
  const std::string_view trimmed = TrimSpaces(text);
  if (trimmed.empty()) ReportError(in, "ERROR - @LOWER requires string parameter");
  return LowerAscii(trimmed);
}

// The text is used as it stands, blanks included; the empty text is no error.
std::string Upper(std::string_view text) { return UpperAscii(text); }

std::string Cr() { return "\r\n"; }

}  // namespace zr::strings
