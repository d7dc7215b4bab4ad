// A compiled call's arguments as the evaluation of its row receives them, and how each becomes
// the value its routine is handed: an argument is a piece (pieces.h), its text as prepared, a
// number, the value of the variable it names, or the evaluation of its pieces by the store
// that compiled it.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "expressions/functions.h"
#include "expressions/pieces.h"
#include "expressions/variables.h"
#include "interpreter/state.h"
#include "interpreter/value.h"

namespace zr {

// The store that compiled calls and their arguments: the arguments' texts are parts of its
// base, and it evaluates those whose value has to be worked out.
class ArgumentStore {
 public:
  explicit ArgumentStore(std::string_view base) : base_(base) {}
  ArgumentStore(const ArgumentStore&) = delete;
  ArgumentStore& operator=(const ArgumentStore&) = delete;

  // The call [call] (IsCall of its kind): its arguments evaluated in their order, then the
  // row's checks, conversions and routine.
  void EvaluateCall(Interpreter& in, const Piece& call, Value& out) {
    Piece* const args = call.ArgumentCount() == 0 ? nullptr : &arguments_[call.FirstArgument()];
    evaluators_[call.Row()](in, *this, args, out);
  }

  // The text of the Text or Pending piece [piece].
  [[gnu::always_inline]] std::string_view TextOf(const Piece& piece) const {
    if (piece.IsLongText()) [[unlikely]]
      return LongText(piece.LongTextIndex());
    return std::string_view(base_.data() + piece.TextBegin(), piece.TextLength());
  }
  // Makes the argument [arg] that is not evaluated (a Text or a Number) into [value].
  [[gnu::always_inline]] void MakeFixed(const Piece& arg, Value& value) const {
    if (arg.Kind() == PieceKind::Number) return value.SetNumber(arg.NumberValue());
    value.SetView(TextOf(arg));
  }
  // Makes the evaluated argument [arg] into [value], as one evaluation of its text.
  [[gnu::always_inline]] void Make(Interpreter& in, Piece& arg, Value& value) {
    switch (arg.Kind()) {
      case PieceKind::Number: return value.SetNumber(arg.NumberValue());
      case PieceKind::Text: return value.SetView(TextOf(arg));
      case PieceKind::Variable: return VariableValueAt(in, arg.Slot(), value);
      default: break;
    }
    Evaluate(in, arg, value);
  }

  // Whether [call] is a call worked out on whole numbers whose two first arguments are whole
  // numbers now (numbers as written, or variables that hold whole numbers): then [out] is
  // what its row gives for them, as the row's routine gives it (a division by zero fails as it
  // does there). Otherwise false, and nothing has been done.
  [[gnu::always_inline]] bool WholeResult(const Interpreter& in, const Piece& call,
                                          std::int32_t& out) const {
    switch (call.Kind()) {
      case PieceKind::SumCall: return OnWholeArguments<WholeOp::Sum>(in, ArgumentsOf(call), out);
      case PieceKind::DiffCall: return OnWholeArguments<WholeOp::Diff>(in, ArgumentsOf(call), out);
      case PieceKind::ProdCall: return OnWholeArguments<WholeOp::Prod>(in, ArgumentsOf(call), out);
      case PieceKind::DivCall: return OnWholeArguments<WholeOp::Div>(in, ArgumentsOf(call), out);
      case PieceKind::EqualCall:
        return OnWholeArguments<WholeOp::Equal>(in, ArgumentsOf(call), out);
      case PieceKind::GreaterCall:
        return OnWholeArguments<WholeOp::Greater>(in, ArgumentsOf(call), out);
      default: return false;
    }
  }

  // WholeResult for a call of the operation [op] whose arguments begin at [args]: the
  // operation on whole numbers of a call, or one that gives what the call gives for them.
  template <WholeOp op>
  [[gnu::always_inline]] static bool OnWholeArguments(const Interpreter& in, const Piece* args,
                                                      std::int32_t& out) {
    std::int32_t a;
    std::int32_t b;
    if (!WholeOperand(in, args[0], a)) return false;
    if (!WholeOperand(in, args[1], b)) return false;
    out = OnWholes(op, a, b);
    return true;
  }

  // Where the arguments of the calls stand; they move only while the store compiles.
  const Piece* Arguments() const { return arguments_.data(); }
  // The arguments of [call].
  const Piece* ArgumentsOf(const Piece& call) const { return &arguments_[call.FirstArgument()]; }

 protected:
  ~ArgumentStore() = default;
  // The long text [index].
  virtual std::string_view LongText(std::uint32_t index) const = 0;
  // Make for an argument that is neither a Number, a Text nor a Variable: one level deeper.
  virtual void Evaluate(Interpreter& in, Piece& arg, Value& value) = 0;

  // The whole number of the argument [arg], where it has one now.
  [[gnu::always_inline]] static bool WholeOperand(const Interpreter& in, const Piece& arg,
                                                  std::int32_t& out) {
    if (arg.Kind() == PieceKind::Variable) {
      const VariableNumber& variable = NumberAt(in, arg.Slot());
      if (!variable.HasNumber()) return false;
      out = variable.number;
      return true;
    }
    if (arg.Kind() != PieceKind::Number) return false;
    out = arg.NumberValue();
    return true;
  }

  std::string_view base_;
  // The arguments of the calls, each call's side by side. The store grows only while it
  // compiles, never while one of its expressions is evaluated, so that a reference to an
  // argument stays good for the whole of an evaluation.
  std::vector<Piece> arguments_;
  const RowEvaluator* evaluators_ = RowEvaluators();
};

}  // namespace zr
