// The pieces of compiled expressions as their readers see them (the checker of scripts and the
// tools built on it): what the evaluation of a text meets, in order, with where each piece
// stands in the text. A walk reads them through CompiledExpressions (compiled.h).
#pragma once

#include <cstdint>
#include <string_view>

namespace zr {

struct FunctionRow;

// An expression as a walk reads it: [count] pieces from [first] of the store that compiled it.
struct PieceRange {
  std::uint32_t first = 0;
  std::uint32_t count = 0;
};

// What stops the evaluation of a text where the scan meets it: a double quote at one end
// only, a call whose group never closes (or that has none), a group that does not begin with
// "(", a function that the table does not have.
enum class FaultKind : std::uint8_t { Quotation, Parenthesis, Syntax, UnknownFunction };

// A call of a compiled expression: its arguments stand in the store that compiled it.
struct CallRef {
  std::uint32_t firstArgument = 0;
  std::uint32_t argumentCount = 0;
};

// One piece of an expression. [place] is where it stands in the store's base: a text its
// bytes, a reference its "%" and name, a call (and the call of an unknown function)
// everything from its "@" to its ")", and any other fault everything from where the scan met
// it to the end of the text it scanned.
struct PieceView {
  enum class Kind : std::uint8_t { Text, Variable, Call, Fault };
  Kind kind = Kind::Text;
  std::string_view place;

  // A reference: the byte that names the variable; [named] is false for a "%" that ends the
  // text.
  bool named = false;
  char variable = 0;

  // A call, and a fault met at a call: the name as written, "@" included. A call also has
  // its row, its arguments, and the argument text between its parentheses as written.
  std::string_view name;
  const FunctionRow* row = nullptr;
  CallRef call;
  std::string_view arguments;

  // A fault: its kind and the text it is about (the name of an unknown function; for a
  // quote at one end only, the text or the argument that has it). A fault met at a call
  // tells whether a "(" follows the name, after blanks; a quotation fault of an argument
  // tells which argument of the row it is in.
  FaultKind fault = FaultKind::Quotation;
  std::string_view faultText;
  bool opens = false;
  int argument = -1;
};

// An argument of a call as cut and prepared for its row (trimmed or unquoted as the row
// says). An evaluated one has the pieces of its text; an empty text may stand anywhere in
// the base.
struct ArgumentView {
  std::string_view text;
  bool evaluated = false;
  PieceRange pieces;
};

}  // namespace zr
