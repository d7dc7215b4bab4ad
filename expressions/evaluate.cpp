// Quotes, the argument group of a call, the limits of evaluation (the stack that nested
// calls take, the longest text), and the evaluation of a text that is not one of the
// script's lines (compiled for the one evaluation).
#include "expressions/evaluate.h"

#include <algorithm>
#include <cstdint>

#include "expressions/compiled.h"
#include "interpreter/errors.h"
#include "interpreter/text.h"

namespace zr {

namespace {

// Calls nest through evaluation, each level a stretch of the thread's stack. Evaluation goes
// as deep as the stack allows and stops with an error while a reserve is left below it for
// the deepest call that does not nest (a prompt or another toolkit call): a quarter of the
// stack, at most 256 KB.
constexpr std::uintptr_t kStackReserve = 256 * 1024;
// Where the platform cannot tell where the stack ends, it is taken to end this far below
// the frame of the first evaluation.
constexpr std::uintptr_t kAssumedStack = 1024 * 1024;

}  // namespace

void GuardStackBelow(Interpreter& in, std::uintptr_t here) {
  if (in.stackFloor == kFloorUnknown) {
    std::uintptr_t limit = in.platform.process.StackLimit();
    if (limit == 0 || limit >= here) limit = here > kAssumedStack ? here - kAssumedStack : 0;
    in.stackFloor = limit + std::min(kStackReserve, (here - limit) / 4);
  }
  if (here < in.stackFloor) ReportError(in, "ERROR - Expression nested too deeply");
}

std::optional<std::string_view> TryUnquoted(std::string_view text) {
  const std::string_view s = TrimSpaces(text);
  if (s.empty()) return s;
  const bool first = s.front() == '"';
  const bool last = s.back() == '"';
  if (first && last) return s.size() < 2 ? s.substr(0, 0) : s.substr(1, s.size() - 2);
  if (first || last) return std::nullopt;
  return s;
}

std::string_view Unquoted(Interpreter& in, std::string_view text) {
  const std::optional<std::string_view> s = TryUnquoted(text);
  if (!s) ReportError(in, "ERROR - Quotation error");
  return *s;
}

std::string StripQuotes(Interpreter& in, std::string_view text) {
  return std::string(Unquoted(in, text));
}

std::optional<std::string_view> TryParenGroup(std::string_view text) {
  const std::string_view s = TrimSpaces(text);
  int depth = 1;
  for (size_t i = 1; i < s.size(); ++i) {
    if (s[i] == '(') ++depth;
    if (s[i] == ')' && --depth == 0) return s.substr(0, i + 1);
  }
  return std::nullopt;
}

std::string_view ParenGroup(Interpreter& in, std::string_view text) {
  const std::optional<std::string_view> group = TryParenGroup(text);
  if (!group) ReportError(in, "ERROR - Syntax error - too few/many parenthesis");
  return *group;
}

std::string EvaluateExpression(Interpreter& in, std::string_view text) {
  CompiledExpressions code(text);
  Value value;
  ExpressionRef expression = code.Compile(text);
  code.Evaluate(in, expression, value);
  return value.IsOwn() ? value.TakeOwn() : std::string(value.Text());
}

}  // namespace zr
