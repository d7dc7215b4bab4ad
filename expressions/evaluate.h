// The evaluation of argument texts: quotes, variable references and @function calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "interpreter/state.h"

namespace zr {

// [text] trimmed of blanks, without one pair of enclosing double quotes;
// "ERROR - Quotation error" for a quote at one end only.
std::string StripQuotes(Interpreter& in, std::string_view text);
// StripQuotes as a view into [text].
std::string_view Unquoted(Interpreter& in, std::string_view text);
// Unquoted without the error: nothing where it would report it.
std::optional<std::string_view> TryUnquoted(std::string_view text);
// The parenthesised group at the start of [text] (trimmed), both parentheses included;
// "ERROR - Syntax error - too few/many parenthesis" when it never closes.
std::string_view ParenGroup(Interpreter& in, std::string_view text);
// ParenGroup without the error: nothing where it would report it.
std::optional<std::string_view> TryParenGroup(std::string_view text);
// GuardStack for a frame at [here] below the floor: works the floor out the first time, then
// reports the error when [here] is still below it.
void GuardStackBelow(Interpreter& in, std::uintptr_t here);
// Reports "ERROR - Expression nested too deeply" when the calling frame stands below the
// floor of the stack, worked out at the first call from the stack the platform gives the
// thread; each level of nested evaluation asks first. Inline: one comparison, since the floor
// stands above every frame until it is worked out.
inline void GuardStack(Interpreter& in) {
  const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  if (here < in.stackFloor) [[unlikely]]
    GuardStackBelow(in, here);
}
// Whether GuardStack has more to do than its comparison for the calling frame: the frame
// stands below the floor, or the floor is not worked out yet.
[[gnu::always_inline]] inline bool StackNearFloor(const Interpreter& in) {
  return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)) < in.stackFloor;
}
// [text] with every variable reference and every function call replaced, left to right.
std::string EvaluateExpression(Interpreter& in, std::string_view text);

}  // namespace zr
