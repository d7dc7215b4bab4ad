// The text of an open script, its lines and the client's columns.
#include "tools/lsp/document.h"

#include <algorithm>

namespace zr::lsp {

namespace {

// The length of the UTF-8 sequence at the start of [text], and its UTF-16 units: a byte that
// starts no valid sequence is one character of one unit.
void NextCharacter(std::string_view text, std::size_t& bytes, std::size_t& units) {
  // Plain char may be signed, and then a byte such as 0xC3 would be negative and fail the range
  // checks. [text] must not be empty, as its first byte is read at once; both callers loop only
  // while bytes are left.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char first = byte(0);
  // These values stand at every early return below, so a bad or cut sequence advances by one byte
  // and the callers' loops always move on.
  bytes = 1;
  units = 1;
  std::size_t length = 0;
  // 0x80 to 0xC1 and 0xF5 to 0xFF start no valid sequence and leave the length at 0.
  if (first >= 0xC2 && first <= 0xDF) length = 2;
  if (first >= 0xE0 && first <= 0xEF) length = 3;
  if (first >= 0xF0 && first <= 0xF4) length = 4;
  if (length == 0 || text.size() < length) return;
  for (std::size_t i = 1; i < length; ++i)
    if ((byte(i) & 0xC0) != 0x80) return;
  // Overlong forms, surrogates and code points past U+10FFFF are no valid sequences.
  if (first == 0xE0 && byte(1) < 0xA0) return;
  if (first == 0xED && byte(1) >= 0xA0) return;
  if (first == 0xF0 && byte(1) < 0x90) return;
  if (first == 0xF4 && byte(1) >= 0x90) return;
  bytes = length;
  // Four bytes encode a code point above U+FFFF, which UTF-16 writes as a surrogate pair: F0 9F 98
  // 80 is 4 bytes and 2 units.
  units = length == 4 ? 2 : 1;
}

}  // namespace

std::size_t UnitsOf(std::string_view text, Encoding encoding) {
  if (encoding == Encoding::Utf8) return text.size();
  std::size_t units = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t bytes = 0;
    std::size_t u = 0;
    NextCharacter(text.substr(i), bytes, u);
    i += bytes;
    units += u;
  }
  return units;
}

std::size_t BytesOf(std::string_view text, std::size_t units, Encoding encoding) {
  std::size_t i = 0;
  std::size_t counted = 0;
  while (i < text.size() && counted < units) {
    std::size_t bytes = 0;
    std::size_t u = 0;
    NextCharacter(text.substr(i), bytes, u);
    // A column inside a character stands before it in UTF-16 and after its bytes counted.
    if (encoding == Encoding::Utf8) {
      // For C3 A9 and one unit, 0 + 2 > 1 stops before the character, so the result is 0 and not
      // 1.
      if (counted + bytes > units) break;
      u = bytes;
    } else if (counted + u > units) {
      break;
    }
    i += bytes;
    counted += u;
  }
  return i;
}

Document::Document(std::string uri, std::int64_t version, std::string text)
    : uri_(std::move(uri)), version_(version), text_(std::move(text)) {
  FindLines();
}

void Document::FindLines() {
  // There is always at least one line, even in an empty text.
  starts_.assign(1, 0);
  for (std::size_t i = 0; i < text_.size(); ++i) {
    // Stepping onto the LF makes the pair one line end: "a\r\nb" gives the starts 0 and 3.
    if (text_[i] == '\r' && i + 1 < text_.size() && text_[i + 1] == '\n') ++i;
    if (text_[i] == '\r' || text_[i] == '\n') starts_.push_back(i + 1);
  }
}

std::string_view Document::Line(std::size_t line) const {
  if (line >= starts_.size()) return {};
  const std::size_t begin = starts_[line];
  std::size_t end = line + 1 < starts_.size() ? starts_[line + 1] : text_.size();
  // Only a line with a successor has a line end to take off. The LF goes before the CR, since it
  // is the last byte of a pair.
  if (line + 1 < starts_.size()) {
    if (end > begin && text_[end - 1] == '\n') --end;
    if (end > begin && text_[end - 1] == '\r') --end;
  }
  return std::string_view(text_).substr(begin, end - begin);
}

std::size_t Document::ColumnOf(const Position& position, Encoding encoding) const {
  if (position.line < 0) return 0;
  const std::string_view line = Line(static_cast<std::size_t>(position.line));
  // A negative character is raised to 0 before the cast; unsigned, it would become huge and mean
  // the end of the line.
  return BytesOf(line, static_cast<std::size_t>(std::max<std::int64_t>(position.character, 0)),
                 encoding);
}

std::size_t Document::OffsetOf(const Position& position, Encoding encoding) const {
  if (position.line < 0) return 0;
  const std::size_t line = static_cast<std::size_t>(position.line);
  if (line >= starts_.size()) return text_.size();
  return starts_[line] + ColumnOf(position, encoding);
}

Position Document::At(std::size_t line, std::size_t column, Encoding encoding) const {
  const std::string_view text = Line(line);
  column = std::min(column, text.size());
  return {static_cast<std::int64_t>(line),
          static_cast<std::int64_t>(UnitsOf(text.substr(0, column), encoding))};
}

Range Document::RangeOf(std::size_t line, std::size_t column, std::size_t length,
                        Encoding encoding) const {
  // Both ends are held within the same line, so a length that runs past it stops at the line's
  // end.
  return {At(line, column, encoding), At(line, column + length, encoding)};
}

void Document::Change(const std::optional<Range>& range, std::string_view text, Encoding encoding) {
  if (!range) {
    text_ = std::string(text);
  } else {
    // Both offsets are taken from the old text and its line starts, before the replacement moves
    // anything.
    std::size_t begin = OffsetOf(range->start, encoding);
    std::size_t end = OffsetOf(range->end, encoding);
    // With the ends reversed, end - begin would wrap round to a huge count.
    if (end < begin) std::swap(begin, end);
    text_.replace(begin, end - begin, text);
  }
  // The next change counts its lines in the text as it is now, so the starts are rebuilt each
  // time.
  FindLines();
}

}  // namespace zr::lsp
