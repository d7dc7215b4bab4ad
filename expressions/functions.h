// The @function dispatcher: one table row per function says how each argument is
// prepared and converted, which checks run before the routine, and how the result is
// written.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "functions/queries.h"
#include "interpreter/fixed_list.h"
#include "interpreter/real.h"
#include "interpreter/state.h"
#include "interpreter/value.h"

namespace zr {

class Piece;
class ArgumentStore;

// The most arguments a function takes ("@filedlg" has four).
inline constexpr std::size_t kMaxArgs = 4;
// The most checks a function runs before its routine ("@format" has two).
inline constexpr std::size_t kMaxChecks = 2;

// How an argument is prepared: R as written, T trimmed, Q quote-stripped, E evaluated
// (which trims and strips one pair first), QE quote-stripped and then evaluated.
enum class Prep { R, T, Q, E, QE };
// What an argument is converted to once the checks have passed.
enum class Conv { Text, Integer, Real, IntegerThenReal };
// Which text an argument is: the whole argument text W, or field 1 to 4 of it.
inline constexpr int W = 0;

struct ArgSpec {
  int field;  // W or 1 to 4
  Prep prep;
  Conv conv = Conv::Text;
  // Whether a call may leave the argument out: the routine takes the empty text then as a
  // choice of its own (no default, no preset name, comparison without regard to case).
  bool optional = false;
};

enum class CheckKind {
  Numeric,          // IsNumericText holds for every argument in the mask
  SingleCharacter,  // the argument is exactly one character
  MessageBoxCode,   // the argument is two characters and passes IsNumericText
  FormatLayout,     // the second piece of the layout, cut at ".", is not empty once trimmed
};

struct CheckSpec {
  CheckKind kind;
  unsigned args;  // bit i: the i-th argument of the row
  std::string_view message;
};

// Decimal: a 32-bit integer in decimal; Text: unchanged; TwoDecimals: a real written with
// width 2 and 2 decimals.
enum class ResultCode { Decimal, Text, TwoDecimals };

// The prepared arguments, by position in the row, with their conversions.
struct FnArgs {
  // The prepared arguments, whose texts a routine asks for as it needs them.
  std::array<Value*, kMaxArgs> value;
  // Only the entries that the row converts are set; a routine takes no other.
  std::array<std::int32_t, kMaxArgs> integer;
  std::array<long double, kMaxArgs> real;
};

// The operations by which a call of some rows is worked out when its two first arguments are
// whole numbers, giving what the row's routine gives for them: for a row whose two first
// arguments are evaluated and whose further arguments, if any, are not looked at then.
enum class WholeOp : std::uint8_t { None, Sum, Diff, Prod, Div, Equal, Greater };

// The platform error "Division by zero".
[[noreturn]] void DivisionByZero();

// [op] on [a] and [b]. Integer arithmetic is 32-bit and wraps around; the quotient is
// truncated towards zero, and the one quotient beyond 32 bits wraps around too.
[[gnu::always_inline]] inline std::int32_t OnWholes(WholeOp op, std::int32_t a, std::int32_t b) {
  const auto x = static_cast<std::uint32_t>(a);
  const auto y = static_cast<std::uint32_t>(b);
  // No call is worked out on whole numbers without an operation.
  if (op == WholeOp::None || op > WholeOp::Greater) __builtin_unreachable();
  switch (op) {
    case WholeOp::Sum: return static_cast<std::int32_t>(x + y);
    case WholeOp::Diff: return static_cast<std::int32_t>(x - y);
    case WholeOp::Prod: return static_cast<std::int32_t>(x * y);
    case WholeOp::Div:
      if (b == 0) DivisionByZero();
      return static_cast<std::int32_t>(static_cast<std::uint64_t>(std::int64_t{a} / b));
    case WholeOp::Equal: return a == b ? kTrue : kFalse;
    case WholeOp::Greater: return a > b ? kTrue : kFalse;
    default: __builtin_unreachable();
  }
}

// A routine as a row calls it: [call] hands it the prepared arguments it takes, in order,
// and writes what it gives into the result; [takes] and [gives] say what its own signature
// takes (Text, Integer or Real per argument) and what it gives (Text, Decimal or TwoDecimals
// for a text, an integer or a real), which is how the result is written. [whole] is the
// operation that gives what the routine gives for two whole numbers, or None.
struct RoutineRef {
  void (*call)(Interpreter&, const FnArgs&, Value&);
  FixedList<Conv, kMaxArgs> takes;
  ResultCode gives;
  WholeOp whole = WholeOp::None;
};

// What a call reads besides its arguments, which the checker of scripts looks for in the
// script: the controls or lists that its name argument (its first) names, or the open ini
// file.
struct CallReads {
  const queries::NameSearch* names = nullptr;
  bool iniFile = false;
};

struct FunctionRow {
  std::string_view name;
  FixedList<ArgSpec, kMaxArgs> args;
  FixedList<CheckSpec, kMaxChecks> checks;
  ResultCode result;
  RoutineRef routine;
  CallReads reads{};
};

// Every @function of the language, in alphabetical order.
std::span<const FunctionRow> FunctionTable();
// The row of the function [name] ("@" included), matched without regard to the case of A to
// Z, or nullptr.
const FunctionRow* FindFunction(std::string_view name);
// Whether the prepared argument [text] passes [check].
bool CheckPasses(const CheckSpec& check, std::string_view text);

// Runs the checks of [row] on its prepared arguments [args] in their order, converts them
// and calls the routine; [result] receives what the routine gives, written as the row says.
void CallRoutine(Interpreter& in, const FunctionRow& row, std::span<Value> args, Value& result);
// The evaluation of a call of one row from its compiled arguments [args], which [store] holds:
// each argument made into a value in the row's order, then CallRoutine with them.
using RowEvaluator = void (*)(Interpreter& in, ArgumentStore& store, Piece* args, Value& result);
// The RowEvaluators of the rows of FunctionTable, in its order.
const RowEvaluator* RowEvaluators();

}  // namespace zr
