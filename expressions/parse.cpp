// The parse command. The pieces of the text go to the variables of the list in order; when
// the list is longer than the text has pieces, they start again from the beginning.
#include "expressions/parse.h"

#include <cstdint>
#include <string>

#include "expressions/evaluate.h"
#include "expressions/variables.h"
#include "interpreter/text.h"

namespace zr {

// A piece runs from the position to the next separator, which belongs to no piece. The piece
// that reaches the end of the text sends the scan back to its start; after a separator that
// is the last character, nothing is left, and every further piece is empty.
std::string_view NextParsePiece(std::string_view text, std::size_t& position) {
  if (position >= text.size()) return {};
  const std::size_t separator = text.find_first_of(kParseSeparators, position);
  if (separator == std::string_view::npos) {
    const std::string_view piece = text.substr(position);
    position = 0;
    return piece;
  }
  const std::string_view piece = text.substr(position, separator - position);
  position = separator + 1;
  return piece;
}

// The list loses a second pair of enclosing quotes; each entry is a reference such as %A
// whose first character is not examined. An empty entry ends the command. The entries are
// the list's fields at ";" (as FieldAt cuts them), taken in one pass.
void ParseCommand(Interpreter& in, std::string_view variableList, std::string_view text) {
  const std::string list = StripQuotes(in, variableList);
  const std::string_view entries = TrimSpaces(list);
  const std::string_view source = TrimSpaces(text);
  std::size_t position = 0;
  std::size_t start = 0;
  bool quoting = false;
  for (std::size_t i = 0; start < entries.size(); ++i) {
    if (i < entries.size()) {
      if (entries[i] == '"') quoting = !quoting;
      if (entries[i] != ';' || quoting) continue;
    }
    const std::string_view entry = entries.substr(start, i - start);
    if (entry.empty()) return;
    const std::string piece(NextParsePiece(source, position));
    AssignVariable(in, VariableRefName(in, entry), piece);
    start = i + 1;
  }
}

}  // namespace zr
