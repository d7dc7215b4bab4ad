// A script as the language server reads it: every line shaped by the interpreter's own table
// of command words (ShapeLine), its evaluated fields compiled as a run compiles them and read
// from their pieces, and what that gives an editor: the words and names with their places, the
// calls and their arguments, the blocks and the sections. Places are bytes of the stored lines.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "expressions/compiled.h"
#include "interpreter/controls.h"
#include "interpreter/script_lines.h"
#include "run/run.h"

namespace zr {
struct CommandRow;
struct FunctionRow;
}  // namespace zr

namespace zr::lsp {

// Bytes [column, column + length) of line [line], all from 0.
struct Span {
  std::int32_t line = 0;
  std::int32_t column = 0;
  std::int32_t length = 0;
  std::int32_t End() const { return column + length; }
  // Whether byte column [at] of line [l] lies within the span or at its end.
  bool Holds(std::int32_t l, std::int32_t at) const {
    return l == line && at >= column && at <= End();
  }
};

// What an editor colours.
enum class TokenKind : std::uint8_t { Keyword, Function, Variable, Label, String, Comment };

// A word, a name or a text of a line; [key] names its entry in the reference, where it has one
// ("dialog set", "@upper", ":").
struct Token {
  Span span;
  TokenKind kind;
  std::string key;
};

// What a name names: a label and the button of its name are one name (a click on the button
// runs the label's section), controls share the window's names, named lists have their own.
enum class NameSpace : std::uint8_t { Control, List };

// One place where a name stands: its definition (a label line, a control creation line, a
// "list create" line) or a use (a dialog subcommand, a list line).
struct NameUse {
  Span span;
  NameSpace space = NameSpace::Control;
  std::string key;  // the name without outer blanks, lower-cased
  bool definition = false;
  bool label = false;               // the name of a label line
  std::optional<ControlKind> kind;  // the kind a control's creation line makes
};

// A call of an @function, or a command line, with the places of its fields: for a call its
// name and its arguments (its group may be unclosed, and then runs to the end of its text);
// for a command its head word and its fields as the row cuts them.
struct Site {
  const FunctionRow* function = nullptr;
  const CommandRow* command = nullptr;
  Span name;   // the call's name or the command's head word
  Span inner;  // where the cursor is within it: the group without "(" or the argument text
  std::vector<Span> fields;  // from field 1
};

// A block that opens and closes on the given lines: an if-block or a repeat loop.
struct Block {
  std::int32_t open;
  std::int32_t close;
  bool loop;
};

// A section: a label line and the lines up to the next label line.
struct Section {
  std::int32_t line;
  std::int32_t last;
  std::string name;  // as written
  Span nameSpan;
};

class ScriptReading {
 public:
  // Reads the plain script [text].
  explicit ScriptReading(std::string_view text);

  // The lines as a run cuts them.
  const ScriptLineList& Lines() const { return lines_; }
  const std::vector<LineShape>& Shapes() const { return shapes_; }
  // In the order of the lines and, within a line, of the columns.
  const std::vector<Token>& Tokens() const { return tokens_; }
  const std::vector<NameUse>& Names() const { return names_; }
  const std::vector<Site>& Sites() const { return sites_; }
  const std::vector<Block>& Blocks() const { return blocks_; }
  const std::vector<Section>& Sections() const { return sections_; }

  // The name at byte [column] of line [line], or nullptr.
  const NameUse* NameAt(std::int32_t line, std::int32_t column) const;
  // The token at byte [column] of line [line], or nullptr.
  const Token* TokenAt(std::int32_t line, std::int32_t column) const;
  // Every place of the name [use] names, definitions first; a label and the controls of its
  // name are one name.
  std::vector<const NameUse*> PlacesOf(const NameUse& use) const;
  // The names defined in [space] (controls of [kinds] only, when given), each once, in the
  // order of their definitions.
  std::vector<const NameUse*> Definitions(NameSpace space,
                                          std::span<const ControlKind> kinds = {}) const;

 private:
  void ReadLine(std::int32_t index);
  void ReadCommand(std::int32_t index, const LineShape& shape);
  void ReadControlLine(std::int32_t index, const LineShape& shape, ControlKind kind);
  // Reads the evaluated text [text] of line [index] from its compiled pieces, [depth] calls
  // deep.
  void ReadEvaluated(std::int32_t index, std::string_view text, int depth = 0);
  void ReadPieces(std::int32_t index, PieceRange pieces, std::string_view text, int depth);
  void ReadCall(std::int32_t index, const PieceView& call, int depth);
  void ReadPlainField(std::int32_t index, std::string_view text);
  void AddName(std::int32_t index, std::string_view name, NameSpace space, bool definition,
               std::optional<ControlKind> kind = std::nullopt, bool label = false);
  Span SpanOf(std::int32_t index, std::string_view part) const;
  void FindBlocksAndSections();

  ScriptLineList lines_;
  CompiledExpressions code_;
  std::vector<LineShape> shapes_;
  std::vector<Token> tokens_;
  std::vector<NameUse> names_;
  std::vector<Site> sites_;
  std::vector<Block> blocks_;
  std::vector<Section> sections_;
};

}  // namespace zr::lsp
