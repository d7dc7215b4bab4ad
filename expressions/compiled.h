// Evaluated texts compiled once: an expression is a run of pieces (plain text, variable
// references, calls, and the faults its text holds where the scan would meet them); a call is
// the row of its function with its arguments as they are cut, and each evaluated argument is
// compiled in turn the first time it is evaluated. Evaluation walks the pieces left to right
// and gives what the textual evaluation of the same text gives: the same result, the same
// errors on the same line, the same side effects in the same order.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "expressions/arguments.h"
#include "expressions/evaluate.h"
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

class CompiledExpressions {
 public:
  // The texts compiled are parts of [base], which stays as it is while the store is used.
  explicit CompiledExpressions(std::string_view base);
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

 private:
  // Evaluate for every expression.
  void EvaluateInFull(Interpreter& in, ExpressionRef expression, Value& out);

  struct Store;
  std::unique_ptr<Store> store_;
  // The store as the evaluation of calls sees it.
  ArgumentStore* calls_;
};

}  // namespace zr
