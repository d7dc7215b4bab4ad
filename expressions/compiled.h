// Evaluated texts compiled once: an expression is a run of pieces (pieces.h: plain text, whole
// numbers, variable references, calls, and the faults its text holds where the scan would meet
// them); a call is the row of its function with its arguments as they are cut, each evaluated
// argument compiled in turn. Evaluation walks the pieces left to right and gives what the
// textual evaluation of the same text gives: the same result, the same errors on the same
// line, the same side effects in the same order.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "expressions/arguments.h"
#include "expressions/evaluate.h"
#include "expressions/pieces.h"
#include "interpreter/state.h"
#include "interpreter/value.h"

namespace zr {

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
  // enclosing quotes removed, then references and calls from left to right, and the evaluated
  // arguments of the calls in the same way.
  ExpressionRef Compile(std::string_view text);

  // The value of [expression], as one evaluation of its text (one level of nesting). The
  // stack is asked first; an expression that is one call, the common case, goes straight to
  // its row.
  void Evaluate(Interpreter& in, ExpressionRef& expression, Value& out) {
    if (expression.Kind() == PieceKind::Call && !StackNearFloor(in)) [[likely]]
      return calls_->EvaluateCall(in, expression, out);
    EvaluateInFull(in, expression, out);
  }
  // Whether [expression] is a call worked out on whole numbers, with whole numbers for its
  // arguments now: then [out] is what its evaluation gives. Otherwise false, and nothing has
  // been done.
  [[gnu::always_inline]] bool EvaluateWhole(const Interpreter& in, const ExpressionRef& expression,
                                            std::int32_t& out) const {
    return calls_->WholeResult(in, expression, out);
  }
  // EvaluateWhole for an expression that is a call worked out on whole numbers by [op].
  template <WholeOp op>
  [[gnu::always_inline]] bool EvaluateWhole(const Interpreter& in, const ExpressionRef& expression,
                                            std::int32_t& out) const {
    return ArgumentStore::OnWholeArguments<op>(in, arguments_ + expression.FirstArgument(), out);
  }
  // The pieces of [expression] from [from] on, as the rest of that evaluation's result, for
  // a caller that has asked GuardStack as the evaluation of the whole would.
  void EvaluateFrom(Interpreter& in, ExpressionRef& expression, std::uint32_t from, Value& out);

  // How many pieces [expression] has, and whether piece [index] of them is a reference to a
  // variable named by a letter or sign, and which byte names it.
  std::uint32_t PieceCount(const ExpressionRef& expression) const;
  bool IsVariable(const ExpressionRef& expression, std::uint32_t index, char& name) const;

  // The walk over the pieces (pieces.h), for a store that keeps places.
  // [text], a part of the base, compiled as Compile compiles it and held as its pieces.
  PieceRange CompilePieces(std::string_view text);
  // Piece [index] (from 0) of [expression].
  PieceView PieceAt(PieceRange expression, std::uint32_t index) const;
  // Argument [index] (from 0) of [call]. An evaluated argument was compiled with the text it
  // belongs to, as its evaluation would compile it.
  ArgumentView ArgumentAt(CallRef call, std::uint32_t index);

 private:
  // Evaluate for every expression.
  void EvaluateInFull(Interpreter& in, ExpressionRef& expression, Value& out);

  struct Store;
  std::unique_ptr<Store> store_;
  // The store as the evaluation of calls sees it, and where its arguments stand, kept as they
  // move when it compiles.
  ArgumentStore* calls_;
  const Piece* arguments_;
};

}  // namespace zr
