// Textual evaluation: references and calls are replaced, results are never scanned again.
#include "expressions/evaluate.h"

#include <algorithm>
#include <cstdint>

#include "expressions/functions.h"
#include "expressions/variables.h"
#include "interpreter/errors.h"
#include "interpreter/text.h"

namespace zr {

namespace {

// Calls nest through EvaluateExpression and CallFunction, each level a stretch of the
// thread's stack. Evaluation goes as deep as the stack allows and stops with an error while
// a reserve is left below it for the deepest call that does not nest (a prompt or another
// toolkit call): a quarter of the stack, at most 256 KB.
constexpr std::uintptr_t kStackReserve = 256 * 1024;
// Where the platform cannot tell where the stack ends, it is taken to end this far below
// the frame of the first evaluation.
constexpr std::uintptr_t kAssumedStack = 1024 * 1024;

// Reports "ERROR - Expression nested too deeply" when the calling frame stands below the
// floor of the stack.
void GuardStack(Interpreter& in) {
  const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  if (in.stackFloor == 0) {
    std::uintptr_t limit = in.platform.process.StackLimit();
    if (limit == 0 || limit >= here) limit = here > kAssumedStack ? here - kAssumedStack : 0;
    in.stackFloor = limit + std::min(kStackReserve, (here - limit) / 4);
  }
  if (here < in.stackFloor) ReportError(in, "ERROR - Expression nested too deeply");
}

// Appends [piece] to [result], unless the text would grow past the longest text.
void Append(Interpreter& in, std::string& result, std::string_view piece) {
  CheckTextLength(in, result.size() + piece.size());
  result.append(piece);
}

// The position of the first "%" or "@" in [s] from [from] on, or the end of [s].
size_t NextSpecial(std::string_view s, size_t from) {
  while (from < s.size() && s[from] != '%' && s[from] != '@') ++from;
  return from;
}

}  // namespace

void CheckTextLength(Interpreter& in, std::size_t length) {
  if (length > in.longestText) ReportError(in, "ERROR - Text too long");
}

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
  GuardStack(in);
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
      Append(in, result, GetVariable(in, name));
      i += 2;
    } else if (c == '@') {
      const std::string_view rest = s.substr(i);
      const std::string_view name = HeadWord(rest);
      const std::string_view after = rest.substr(name.size());
      const std::string_view group = ParenGroup(in, after);
      Append(in, result, CallFunction(in, name, group));
      // Blanks between the name and its group are passed over with the call; the group
      // was found, so [after] holds a non-blank character.
      i += name.size() + after.find_first_not_of(' ') + group.size();
    } else {
      // Plain characters up to the next reference or call go over at once.
      const size_t next = NextSpecial(s, i + 1);
      Append(in, result, s.substr(i, next - i));
      i = next;
    }
  }
  return result;
}

}  // namespace zr
