// Field cutting, trimming, the numeric filter and the integer conversion.
#include "interpreter/text.h"

#include "interpreter/errors.h"
#include "interpreter/state.h"
#include "platform/platform_error.h"

namespace zr {

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// Quotes only shield separators and stay in the field: field 2 of a,"b,c",d is "b,c" with its
// quotes. The result is a view into the caller's text, so it lives no longer than that text.
std::string_view FieldAt(std::string_view text, char separator, std::int32_t n) {
  const std::string_view s = TrimSpaces(text);
  if (n < 1) return {};
  bool quoting = false;
  std::int32_t field = 1;
  size_t start = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '"') quoting = !quoting;
    if (s[i] == separator && !quoting) {
      if (field == n) return s.substr(start, i - start);
      ++field;
      start = i + 1;
    }
    // Tested after the separator, so a separator in last place has already opened the next field:
    // for "a," field 2 starts at 2, the size, and comes out empty.
    if (i + 1 == s.size() && field == n) return s.substr(start);
  }
  return {};
}

void SplitFields(std::string_view text, char separator, std::span<std::string_view> out) {
  size_t field = 0;
  // The callback stores before it tests for room, so an empty [out] must not reach it.
  if (!out.empty()) {
    ForEachField(text, separator, [&](std::string_view piece) {
      out[field++] = piece;
      return field < out.size();
    });
  }
  // Slots without a field are emptied, so nothing from an earlier use of [out] remains.
  for (; field < out.size(); ++field) out[field] = {};
}

FieldTally TallyFields(std::string_view text, char separator) {
  FieldTally tally;
  // The callback never stops the pass, so the returned flag describes the true end of the text.
  tally.openQuote = ForEachField(text, separator, [&tally](std::string_view) {
    ++tally.fields;
    return true;
  });
  return tally;
}

std::string_view HeadWord(std::string_view text) {
  size_t end = 0;
  while (end < text.size() && text[end] != ' ' && text[end] != '(') ++end;
  return text.substr(0, end);
}

// A filter on characters, not on form: "", "-" and "1-2" pass although TryToInteger refuses them,
// while "+5" fails here and converts there.
bool IsNumericText(std::string_view text) {
  bool minus = false;
  bool point = false;
  for (char c : TrimSpaces(text)) {
    if (c == ' ' || (c >= '0' && c <= '9')) continue;
    if (c == '-' && !minus) {
      minus = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return true;
}

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::int32_t> TryToInteger(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::int64_t value = 0;
  if (i < text.size() && text[i] == '$') {
    ++i;
    if (i == text.size()) return std::nullopt;
    for (; i < text.size(); ++i) {
      const int digit = HexDigit(text[i]);
      if (digit < 0) return std::nullopt;
      value = value * 16 + digit;
      // Testing after each digit keeps [value] far from 64-bit overflow, however long the text.
      // $7FFFFFFF is the largest accepted; hexadecimal never gives a negative number.
      if (value > INT32_MAX) return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
  }
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return std::nullopt;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
    // The bound is one above INT32_MAX because the sign is applied later: 2147483648 must get
    // through here for "-2147483648" to convert. The range test after the loop refuses it without
    // the minus.
    if (value > static_cast<std::int64_t>(INT32_MAX) + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

std::int32_t ToInteger(std::string_view text) {
  if (const std::optional<std::int32_t> value = TryToInteger(text)) return *value;
  std::string message = "'";
  message.append(text).append("' is not a valid integer value");
  throw PlatformError(message);
}

std::string DecimalText(std::int64_t value) { return std::to_string(value); }

std::vector<std::string> SplitTextLines(std::string_view bytes) {
  const size_t nul = bytes.find('\0');
  if (nul != std::string_view::npos) bytes = bytes.substr(0, nul);
  std::vector<std::string> lines;
  size_t start = 0;
  size_t i = 0;
  while (i < bytes.size()) {
    if (bytes[i] == '\r' || bytes[i] == '\n') {
      lines.emplace_back(bytes.substr(start, i - start));
      // Steps over the CR of a CR LF pair, which would otherwise yield an extra empty line.
      if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      start = ++i;
    } else {
      ++i;
    }
  }
  // Only text after the last break is left to add: "a\n\nb" gives "a", "" and "b", but "a\n" just
  // "a".
  if (start < bytes.size()) lines.emplace_back(bytes.substr(start));
  return lines;
}

// Takes a length, not a text, so a caller can test before building; exactly [longestText] bytes
// still pass.
void CheckTextLength(Interpreter& in, std::size_t length) {
  if (length > in.longestText) ReportError(in, "ERROR - Text too long");
}

}  // namespace zr
