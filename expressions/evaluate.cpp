// Textual evaluation: references and calls are replaced, results are never scanned again.
#include "expressions/evaluate.h"

#include "expressions/functions.h"
#include "expressions/variables.h"
#include "interpreter/errors.h"
#include "interpreter/text.h"

namespace zr {

namespace {

// Calls nest through EvaluateExpression and CallFunction; past this depth the script is
// told so instead of the process running out of stack.
constexpr int kMaxEvaluationDepth = 256;

class DepthGuard {
 public:
  explicit DepthGuard(Interpreter& in) : in_(in) {
    if (++in_.evaluationDepth > kMaxEvaluationDepth) {
      in_.evaluationDepth = 0;
      ReportError(in_, "ERROR - Expression nested too deeply");
    }
  }
  ~DepthGuard() {
    if (in_.evaluationDepth > 0) --in_.evaluationDepth;
  }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;

 private:
  Interpreter& in_;
};

// The position of the first "%" or "@" in [s] from [from] on, or the end of [s].
size_t NextSpecial(std::string_view s, size_t from) {
  while (from < s.size() && s[from] != '%' && s[from] != '@') ++from;
  return from;
}

}  // namespace

std::string_view Unquoted(Interpreter& in, std::string_view text) {
  const std::string_view s = TrimSpaces(text);
  if (s.empty()) return {};
  const bool first = s.front() == '"';
  const bool last = s.back() == '"';
  if (first && last) return s.size() < 2 ? std::string_view() : s.substr(1, s.size() - 2);
  if (first || last) ReportError(in, "ERROR - Quotation error");
  return s;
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
  DepthGuard guard(in);
  const std::string_view s = Unquoted(in, text);
  // A text without references or calls, and a lone reference, are the common cases.
  const size_t first = NextSpecial(s, 0);
  if (first == s.size()) return std::string(s);
  if (first == 0 && s.size() == 2 && s[0] == '%') return GetVariable(in, s.substr(1, 1));
  if (first == 0 && s[0] == '@') {
    // A single call that is the whole text gives its result as it stands.
    const std::string_view name = HeadWord(s);
    const std::string_view after = s.substr(name.size());
    const std::string_view group = ParenGroup(in, after);
    if (name.size() + after.find_first_not_of(' ') + group.size() == s.size())
      return CallFunction(in, name, group);
  }
  std::string result;
  size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (c == '%' && (i == 0 || s[i - 1] != '\\')) {
      const std::string_view name = i + 1 < s.size() ? s.substr(i + 1, 1) : "";
      result += GetVariable(in, name);
      i += 2;
    } else if (c == '@') {
      const std::string_view rest = s.substr(i);
      const std::string_view name = HeadWord(rest);
      const std::string_view after = rest.substr(name.size());
      const std::string_view group = ParenGroup(in, after);
      result += CallFunction(in, name, group);
      // Blanks between the name and its group are passed over with the call; the group
      // was found, so [after] holds a non-blank character.
      i += name.size() + after.find_first_not_of(' ') + group.size();
    } else {
      // Plain characters up to the next reference or call go over at once.
      const size_t next = NextSpecial(s, i + 1);
      result.append(s.substr(i, next - i));
      i = next;
    }
  }
  return result;
}

}  // namespace zr
