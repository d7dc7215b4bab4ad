// A script open in the editor: its text as bytes, changed whole or in part as the client
// says, and the conversion between byte offsets and the client's columns (UTF-16 code units or
// UTF-8 bytes). A byte that starts no valid UTF-8 sequence counts as one character, as the
// client's U+FFFD in its place does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/protocol/lsp.h"

namespace zr::lsp {

// How the client counts the columns of a position.
enum class Encoding { Utf16, Utf8 };

class Document {
 public:
  Document(std::string uri, std::int64_t version, std::string text);

  const std::string& Uri() const { return uri_; }
  std::int64_t Version() const { return version_; }
  const std::string& Text() const { return text_; }

  // Replaces [range] (the whole text when there is none) by [text]; positions past the end of
  // a line or of the text stand at that end.
  void Change(const std::optional<Range>& range, std::string_view text, Encoding encoding);
  void SetVersion(std::int64_t version) { version_ = version; }

  // The lines as the editor counts them: they end at LF, CR or CR LF.
  std::size_t LineCount() const { return starts_.size(); }
  // Line [line] (from 0) without its line end; the empty text past the last line.
  std::string_view Line(std::size_t line) const;
  // The byte offset in the text of [position].
  std::size_t OffsetOf(const Position& position, Encoding encoding) const;
  // The position of byte [column] (from 0) of line [line].
  Position At(std::size_t line, std::size_t column, Encoding encoding) const;
  // The range of [length] bytes from byte [column] of line [line].
  Range RangeOf(std::size_t line, std::size_t column, std::size_t length, Encoding encoding) const;
  // The byte column in line [position.line] of [position].
  std::size_t ColumnOf(const Position& position, Encoding encoding) const;

 private:
  void FindLines();

  std::string uri_;
  std::int64_t version_;
  std::string text_;
  std::vector<std::size_t> starts_;  // the offset of each line
};

// The number of [encoding] units of the bytes [text].
std::size_t UnitsOf(std::string_view text, Encoding encoding);
// How many bytes of [text] make up its first [units] units (all of it when it has fewer);
// a character is never cut.
std::size_t BytesOf(std::string_view text, std::size_t units, Encoding encoding);

}  // namespace zr::lsp
