// A compiled call's arguments as the evaluation of its row receives them, and how each becomes
// the value its routine is handed: its text as cut (with what is known of it), the value of
// the variable it names, or the evaluation of its pieces by the store that compiled it.
#pragma once

#include <cstdint>
#include <string_view>

#include "expressions/functions.h"
#include "expressions/variables.h"
#include "interpreter/blocks.h"
#include "interpreter/state.h"
#include "interpreter/value.h"

namespace zr {

// How far an argument has been worked out.
enum class ArgState : std::uint32_t {
  Fixed,     // not evaluated: its text as prepared
  Plain,     // evaluated, with nothing in it to replace: its text is its value
  Variable,  // evaluated, a reference alone: [x] is the byte that names it, [y] its slot
             // plus one once a run has found it (a slot stays its variable's)
  Pending,   // evaluated, not compiled yet: its text as the evaluation receives it
  Compiled,  // evaluated: the expression [x], [y] (first piece, count) of the store
};

// An argument as cut: its text in the store's base, or for a text longer than a length field
// holds, its place among the store's long texts (with kLongText as its length). For a Fixed
// or Plain one, [x] is the number it converts to and [y] holds the Value::Facts of its text.
struct Argument {
  std::uint32_t at = 0;
  std::uint32_t length : 29 = 0;
  ArgState state : 3 = ArgState::Fixed;
  std::uint32_t x = 0;
  std::uint32_t y = 0;
};
inline constexpr std::uint32_t kLongText = (1u << 29) - 1;

// A call as the compiled evaluation holds it: the index of its first argument, and its row
// (its index in FunctionTable) with, above kRowBits, how many arguments it has.
inline constexpr unsigned kRowBits = 8;
// The row of the call [call] in that form.
inline constexpr std::uint32_t RowOfCall(std::uint32_t call) {
  return call & ((1u << kRowBits) - 1);
}

// The store that compiled calls and their arguments: the arguments' texts are parts of its
// base, and it evaluates those whose value has to be worked out.
class ArgumentStore {
 public:
  explicit ArgumentStore(std::string_view base) : base_(base) {}
  ArgumentStore(const ArgumentStore&) = delete;
  ArgumentStore& operator=(const ArgumentStore&) = delete;

  // The call whose first argument is [first] and whose row and argument count are [call]:
  // its arguments evaluated in their order, then the row's checks, conversions and routine.
  void EvaluateCall(Interpreter& in, std::uint32_t first, std::uint32_t call, Value& out) {
    Argument* const args = call >> kRowBits == 0 ? nullptr : &arguments_[first];
    evaluators_[RowOfCall(call)](in, *this, args, out);
  }

  // The text of argument [arg].
  [[gnu::always_inline]] std::string_view TextOf(const Argument& arg) const {
    if (arg.length == kLongText) [[unlikely]]
      return LongText(arg.at);
    return std::string_view(base_.data() + arg.at, arg.length);
  }
  // Makes the Fixed or Plain argument [arg] into [value]: its text, with what is known of it.
  [[gnu::always_inline]] void MakeKnown(const Argument& arg, Value& value) const {
    value.SetKnownView(TextOf(arg), static_cast<Value::Facts>(arg.y),
                       static_cast<std::int32_t>(arg.x));
  }
  // Makes the evaluated argument [arg] into [value], as one evaluation of its text.
  [[gnu::always_inline]] void Make(Interpreter& in, Argument& arg, Value& value) {
    if (arg.state == ArgState::Plain) return MakeKnown(arg, value);
    if (arg.state == ArgState::Variable && arg.y != 0)
      return VariableValueAt(in, static_cast<int>(arg.y - 1), value);
    Evaluate(in, arg, value);
  }

 protected:
  ~ArgumentStore() = default;
  // The long text [index].
  virtual std::string_view LongText(std::uint32_t index) const = 0;
  // Make for an argument that is neither Plain nor a variable whose slot is known.
  virtual void Evaluate(Interpreter& in, Argument& arg, Value& value) = 0;

  std::string_view base_;
  // The arguments of the calls, each call's side by side.
  Blocks<Argument> arguments_;
  const RowEvaluator* evaluators_ = RowEvaluators();
};

}  // namespace zr
