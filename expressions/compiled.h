// Evaluated texts compiled once: an expression is a run of pieces (plain text, variable
// references, calls, and the faults its text holds where the scan would meet them); a call is
// the row of its function with its arguments as they are cut, and each evaluated argument is
// compiled in turn the first time it is evaluated. Evaluation walks the pieces left to right
// and gives what the textual evaluation of the same text gives: the same result, the same
// errors on the same line, the same side effects in the same order.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "expressions/arguments.h"
#include "expressions/evaluate.h"
#include "expressions/pieces.h"
#include "interpreter/state.h"
#include "interpreter/value.h"

namespace zr {

// One expression in a CompiledExpressions store: [count] pieces from [first]; or, with
// kOneCall in [count], an expression that is one call, held here as its piece would hold it
// (the call's first argument in [first], its row and argument count in the rest of [count]).
struct ExpressionRef {
  static constexpr std::uint32_t kOneCall = 1u << 31;
  std::uint32_t first = 0;
  std::uint32_t count = 0;
};

// A whole-number form: a call of a row with a routine on whole numbers (FunctionRow's
// routine.whole), whose two arguments are each a whole number as written or a variable.
// While the variables it reads hold whole numbers, the form is worked out on the numbers
// alone and gives what the evaluation of its text gives.
struct WholeOperand {
  // The number as written, or the variable's slot.
  std::int32_t value = 0;
  bool variable = false;
};
struct WholeForm {
  WholeRoutine routine = nullptr;
  std::array<WholeOperand, 2> operands;
};
inline constexpr std::uint32_t kNoWholeForm = UINT32_MAX;

class CompiledExpressions {
 public:
  // The texts compiled are parts of [base], which stays as it is while the store is used.
  explicit CompiledExpressions(std::string_view base);
  // A store that also keeps where each of its pieces stands in [base], for a walk over them
  // (a run keeps no places). Nothing evaluates the expressions of such a store.
  struct KeepPlaces {};
  CompiledExpressions(std::string_view base, KeepPlaces);
  ~CompiledExpressions();
  CompiledExpressions(const CompiledExpressions&) = delete;
  CompiledExpressions& operator=(const CompiledExpressions&) = delete;

  // [text], a part of the base, compiled as the evaluation of a text reads it: one pair of
  // enclosing quotes removed, then references and calls from left to right.
  ExpressionRef Compile(std::string_view text);
  // The value of [expression], as one evaluation of its text (one level of nesting). The
  // stack is asked first; an expression that is one call, the common case, goes straight to
  // its row.
  void Evaluate(Interpreter& in, ExpressionRef expression, Value& out) {
    if ((expression.count & ExpressionRef::kOneCall) != 0 && !StackNearFloor(in)) [[likely]]
      return calls_->EvaluateCall(in, expression.first, expression.count & ~ExpressionRef::kOneCall,
                                  out);
    EvaluateInFull(in, expression, out);
  }
  // The pieces of [expression] from [from] on, as the rest of that evaluation's result, for
  // a caller that has asked GuardStack as the evaluation of the whole would.
  void EvaluateFrom(Interpreter& in, ExpressionRef expression, std::uint32_t from, Value& out);
  // Whether piece [index] of [expression] is a reference to a variable named by a letter or
  // sign, and which byte names it.
  bool IsVariable(ExpressionRef expression, std::uint32_t index, char& name) const;
  // How many pieces [expression] has.
  static std::uint32_t PieceCount(ExpressionRef expression) {
    return (expression.count & ExpressionRef::kOneCall) != 0 ? 1 : expression.count;
  }
  // The whole-number form of [expression], which has been evaluated once (so that its
  // arguments are compiled and its variables found), or kNoWholeForm when it is not one call
  // that has one.
  std::uint32_t WholeFormOf(ExpressionRef expression);
  // Form [form] worked out, when the variables it reads hold whole numbers: true, with [out]
  // what the evaluation of its expression gives. Otherwise false, and nothing has been done.
  // A routine that fails (a division by zero) fails as it does in the evaluation.
  [[gnu::always_inline]] bool EvaluateWhole(const Interpreter& in, std::uint32_t form,
                                            std::int32_t& out) const {
    const WholeForm& f = wholeForms_[form];
    std::int32_t a;
    std::int32_t b;
    if (!Operand(in, f.operands[0], a) || !Operand(in, f.operands[1], b)) return false;
    out = f.routine(a, b);
    return true;
  }

  // The walk over the pieces (pieces.h), for a store that keeps places.
  // [text], a part of the base, compiled as Compile compiles it and held as its pieces.
  PieceRange CompilePieces(std::string_view text);
  // Piece [index] (from 0) of [expression].
  PieceView PieceAt(PieceRange expression, std::uint32_t index) const;
  // Argument [index] (from 0) of [call]. An evaluated argument is compiled the first time it is
  // asked for, as its evaluation would compile it.
  ArgumentView ArgumentAt(CallRef call, std::uint32_t index);

 private:
  // Evaluate for every expression.
  void EvaluateInFull(Interpreter& in, ExpressionRef expression, Value& out);
  // The number of [operand] where it has one.
  [[gnu::always_inline]] static bool Operand(const Interpreter& in, const WholeOperand& operand,
                                             std::int32_t& out) {
    if (!operand.variable) {
      out = operand.value;
      return true;
    }
    const VariableEntry& variable = VariableAt(in, operand.value);
    out = variable.number;
    return variable.hasNumber;
  }

  struct Store;
  std::unique_ptr<Store> store_;
  // The store as the evaluation of calls sees it.
  ArgumentStore* calls_;
  std::vector<WholeForm> wholeForms_;
};

}  // namespace zr
