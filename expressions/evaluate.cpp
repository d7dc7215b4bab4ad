// Quotes, the argument group of a call, and the evaluation of a text that is not one of the
// script's lines (compiled for the one evaluation).
#include "expressions/evaluate.h"

#include "expressions/compiled.h"
#include "interpreter/errors.h"
#include "interpreter/text.h"

namespace zr {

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

std::string_view ParenGroup(Interpreter& in, std::string_view text) {
  const std::string_view s = TrimSpaces(text);
  int depth = 1;
  for (size_t i = 1; i < s.size(); ++i) {
    if (s[i] == '(') ++depth;
    if (s[i] == ')' && --depth == 0) return s.substr(0, i + 1);
  }
  ReportError(in, "ERROR - Syntax error - too few/many parenthesis");
}

std::string EvaluateExpression(Interpreter& in, std::string_view text) {
  CompiledExpressions code(text);
  Value value;
  code.Evaluate(in, code.Compile(text), value);
  return value.IsOwn() ? value.TakeOwn() : std::string(value.Text());
}

}  // namespace zr
