// The pieces of compiled expressions: as the store that compiled them holds them (Piece:
// plain text, a whole number, a variable reference, a call, a fault, or an expression's several
// pieces, eight bytes whose fields mean what the piece's kind says and are read through the
// names of what they mean), and as their readers see them (the checker of scripts and the
// tools built on it): what the evaluation of a text meets, in order, with where each piece
// stands in the text. A walk reads them through CompiledExpressions (compiled.h).
#pragma once

#include <cstdint>
#include <string_view>

namespace zr {

// --- the pieces as the store holds them ---

// What the scan of an evaluated text meets, and what a compiled expression or argument is.
enum class PieceKind : std::uint8_t {
  Text,       // plain text: where it starts in the base and how long it is, or a long text
  Number,     // plain text that is the decimal digits of a whole number: the number
  Reference,  // a reference to a variable that no run has found yet: the byte that names it
  Variable,   // a reference to the variable in a slot (a slot stays its variable's), and the
              // byte that names it
  Call,       // a call: the row of its function, its first argument and how many it has
  Fault,      // the first fault of the text, raised when evaluation reaches it
  Pieces,     // an expression of other than one piece: its first piece and how many
  // A Call of a row with an operation on whole numbers (FunctionRow's routine.whole, one kind
  // for each WholeOp in its order): worked out by that operation while its two first
  // arguments are whole numbers, else as a Call.
  SumCall,
  DiffCall,
  ProdCall,
  DivCall,
  EqualCall,
  GreaterCall,
};

// Whether a piece of [kind] is a call of a row (its fields are a call's).
inline constexpr bool IsCall(PieceKind kind) {
  return kind == PieceKind::Call || kind >= PieceKind::SumCall;
}

// The most a Text piece's length holds; a longer text is a long text, kept apart.
inline constexpr std::uint32_t kLongText = (1u << 24) - 1;
// The most pieces that a Pieces piece counts itself; an expression of more keeps its count
// in its store.
inline constexpr std::uint32_t kManyPieces = (1u << 24) - 1;
// The name of a reference whose "%" ends the text.
inline constexpr std::uint32_t kNoName = 256;
// How many bits of a call's word its row takes; its argument count follows.
inline constexpr unsigned kRowBits = 8;

class Piece {
 public:
  Piece() = default;

  // The pieces of each kind.
  static Piece Text(std::uint32_t begin, std::uint32_t length) {
    return Piece(begin, length, PieceKind::Text);
  }
  static Piece LongText(std::uint32_t index) { return Piece(index, kLongText, PieceKind::Text); }
  static Piece Number(std::int32_t number) {
    return Piece(static_cast<std::uint32_t>(number), 0, PieceKind::Number);
  }
  static Piece Reference(std::uint32_t name) { return Piece(0, name, PieceKind::Reference); }
  // [whole] 0 for a plain Call, else the row's operation on whole numbers (a WholeOp).
  static Piece Call(std::uint32_t firstArgument, std::uint32_t row, std::uint32_t count,
                    std::uint32_t whole) {
    return Piece(firstArgument, row | count << kRowBits,
                 whole == 0 ? PieceKind::Call
                            : static_cast<PieceKind>(
                                  static_cast<std::uint32_t>(PieceKind::SumCall) + whole - 1));
  }
  static Piece Fault(std::uint32_t index) { return Piece(index, 0, PieceKind::Fault); }
  // [count] below kManyPieces, or kManyPieces for an expression whose store keeps its count.
  static Piece Pieces(std::uint32_t first, std::uint32_t count) {
    return Piece(first, count, PieceKind::Pieces);
  }

  PieceKind Kind() const { return static_cast<PieceKind>(kind_); }

  // Text: where the text starts in the base and how long it is, or for a long text
  // (IsLongText) its index among the long texts.
  bool IsLongText() const { return b_ == kLongText; }
  std::uint32_t TextBegin() const { return a_; }
  std::uint32_t TextLength() const { return b_; }
  std::uint32_t LongTextIndex() const { return a_; }
  // Text: [more] bytes that follow it in the base become part of it.
  void Lengthen(std::uint32_t more) { b_ += more; }

  // Number.
  std::int32_t NumberValue() const { return static_cast<std::int32_t>(a_); }

  // Reference and Variable: the byte that names the variable (kNoName for a "%" that ends the
  // text); a Variable's slot. A Reference becomes a Variable once a run has found its slot.
  std::uint32_t VariableName() const { return b_; }
  int Slot() const { return static_cast<int>(a_); }
  void FoundIn(int slot) {
    a_ = static_cast<std::uint32_t>(slot);
    kind_ = static_cast<std::uint32_t>(PieceKind::Variable);
  }

  // Calls: the row of the function (its index in FunctionTable), the index of the first
  // argument in the store and how many arguments there are (side by side).
  std::uint32_t Row() const { return b_ & ((1u << kRowBits) - 1); }
  std::uint32_t FirstArgument() const { return a_; }
  std::uint32_t ArgumentCount() const { return b_ >> kRowBits; }
  // A call worked out on whole numbers whose arguments can never both be whole numbers is a
  // plain Call from then on.
  void StopTryingWholes() { kind_ = static_cast<std::uint32_t>(PieceKind::Call); }

  // Fault: its index among the store's faults.
  std::uint32_t FaultIndex() const { return a_; }

  // Pieces: the first piece in the store and how many there are, or kManyPieces for a count
  // that the store keeps.
  std::uint32_t FirstPiece() const { return a_; }
  std::uint32_t CountOrMany() const { return b_; }

 private:
  Piece(std::uint32_t a, std::uint32_t b, PieceKind kind)
      : a_(a), b_(b), kind_(static_cast<std::uint32_t>(kind)) {}

  // The kind has a byte of its own, so that a look at it is one comparison (the two fields of
  // one type, so that every compiler packs them into one word).
  std::uint32_t a_ = 0;
  std::uint32_t b_ : 24 = 0;
  std::uint32_t kind_ : 8 = 0;
};

static_assert(sizeof(Piece) == 8, "a piece is eight bytes");

// A compiled expression: one piece held as that piece, or a Pieces piece for none or several.
using ExpressionRef = Piece;

// --- the pieces as their readers see them ---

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
