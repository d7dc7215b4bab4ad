// CallRoutine and the one table of @functions. Each row reads like the language's own
// table: the arguments and how each is prepared, the checks in their order, the result
// code and the routine, named itself. The small functions computed here come first.
#include "expressions/functions.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>

#include "expressions/arguments.h"
#include "expressions/evaluate.h"
#include "expressions/routine_call.h"
#include "functions/datetime.h"
#include "functions/numeric.h"
#include "functions/paths.h"
#include "functions/prompts.h"
#include "functions/queries.h"
#include "functions/strings.h"
#include "interpreter/errors.h"
#include "interpreter/text.h"
#include "platform/platform_error.h"

namespace zr {

namespace {

using enum Prep;
using enum ResultCode;
constexpr Conv AsInteger = Conv::Integer;
constexpr Conv AsReal = Conv::Real;
constexpr Conv AsIntegerThenReal = Conv::IntegerThenReal;

constexpr ArgSpec F1(Prep p, Conv c = Conv::Text) { return {1, p, c}; }
constexpr ArgSpec F2(Prep p, Conv c = Conv::Text) { return {2, p, c}; }
constexpr ArgSpec F3(Prep p, Conv c = Conv::Text) { return {3, p, c}; }
constexpr ArgSpec F4(Prep p, Conv c = Conv::Text) { return {4, p, c}; }
constexpr ArgSpec Whole(Prep p, Conv c = Conv::Text) { return {W, p, c}; }
// An argument that a call may leave out.
constexpr ArgSpec Optional(ArgSpec arg) {
  arg.optional = true;
  return arg;
}
constexpr CheckSpec Numeric(unsigned args, std::string_view message) {
  return {CheckKind::Numeric, args, message};
}
constexpr CheckSpec SingleCharacter(unsigned args, std::string_view message) {
  return {CheckKind::SingleCharacter, args, message};
}
constexpr CheckSpec MessageBoxCode(unsigned args, std::string_view message) {
  return {CheckKind::MessageBoxCode, args, message};
}
constexpr CheckSpec FormatLayout(unsigned args, std::string_view message) {
  return {CheckKind::FormatLayout, args, message};
}
// The arguments of a row, and its checks in the order they run.
template <typename... A>
constexpr FixedList<ArgSpec, kMaxArgs> Args(A... args) {
  return {args...};
}
template <typename... C>
constexpr FixedList<CheckSpec, kMaxChecks> Checks(C... checks) {
  return {checks...};
}
constexpr FunctionRow Row(std::string_view name, FixedList<ArgSpec, kMaxArgs> args,
                          FixedList<CheckSpec, kMaxChecks> checks, ResultCode result,
                          RoutineRef routine) {
  return {name, args, checks, result, routine};
}
// A row whose name argument names the controls or lists that [names] finds.
constexpr FunctionRow Reading(FunctionRow row, const queries::NameSearch& names) {
  row.reads.names = &names;
  return row;
}
// A row that reads the open ini file.
constexpr FunctionRow ReadingIniFile(FunctionRow row) {
  row.reads.iniFile = true;
  return row;
}
// Which arguments a check looks at: bit i for the row's i-th argument.
constexpr unsigned Arg1 = 1, Arg2 = 2, Both12 = 3, Both23 = 6;

// --- the functions computed here ---

std::int32_t NumericFn(std::string_view text) { return IsNumericText(text) ? kTrue : kFalse; }
std::string Trim(std::string_view text) { return std::string(TrimSpaces(text)); }
// The checks have made sure of exactly one character.
std::int32_t Asc(std::string_view character) {
  return std::int32_t{static_cast<unsigned char>(character[0])};
}
std::string Chr(std::int32_t code) { return std::string(1, static_cast<char>(code & 0xFF)); }
// The layout's two pieces, cut at ".", are the width and the decimals; the result is
// written with them.
std::string FormatFn(Real value, std::string_view layout) {
  const std::int32_t width = ToInteger(FieldAt(layout, '.', 1));
  const std::int32_t decimals = ToInteger(FieldAt(layout, '.', 2));
  return FormatReal(width, decimals, numeric::Format(width, decimals, value));
}

// name, arguments (field, preparation, conversion), checks in order, result, routine
constexpr FunctionRow kFunctions[] = {
    Row("@asc", Args(Whole(Q)),
        Checks(SingleCharacter(Arg1, "ERROR - @ASC must be a single character")), Decimal,
        Call<Asc>),
    Row("@ask", Args(Whole(QE)), Checks(), Decimal, Call<prompts::Ask>),
    Row("@both", Args(F1(QE), F2(QE)), Checks(), Decimal, Call<numeric::Both>),
    Row("@chr", Args(Whole(E, AsInteger)),
        Checks(Numeric(Arg1, "ERROR - @CHR requires a numeric parameter")), Text, Call<Chr>),
    Reading(Row("@count", Args(Whole(R)), Checks(), Decimal, Call<queries::Count>),
            queries::kCountSearch),
    Row("@cr", Args(), Checks(), Text, Call<strings::Cr>),
    Row("@curdir", Args(), Checks(), Text, Call<paths::Curdir>),
    Row("@datetime", Args(Whole(QE)), Checks(), Text, Call<datetime::Datetime>),
    Row("@diff", Args(F1(E, AsInteger), F2(E, AsInteger)), Checks(), Decimal,
        OnWholesCall<WholeOp::Diff>),
    Row("@div", Args(F1(E, AsInteger), F2(E, AsInteger)), Checks(), Decimal,
        OnWholesCall<WholeOp::Div>),
    Reading(Row("@dlgtext", Args(Whole(R)), Checks(), Text, Call<queries::Dlgtext>),
            queries::kDlgtextSearch),
    Row("@equal", Args(F1(QE), F2(QE), Optional(F3(Q))), Checks(), Decimal,
        Call<numeric::Equal, WholeOp::Equal>),
    Row("@ext", Args(Whole(QE)), Checks(), Text, Call<paths::Ext>),
    Row("@fadd", Args(F1(E, AsReal), F2(E, AsReal)),
        Checks(Numeric(Both12, "ERROR - @FADD requires numeric parameters")), TwoDecimals,
        Call<numeric::Fadd>),
    Row("@fatn", Args(Whole(E, AsReal)),
        Checks(Numeric(Arg1, "ERROR - @FATN requires numeric parameter")), TwoDecimals,
        Call<numeric::Fatn>),
    Row("@fcos", Args(Whole(E, AsReal)),
        Checks(Numeric(Arg1, "ERROR - @FCOS requires numeric data")), TwoDecimals,
        Call<numeric::Fcos>),
    Row("@file", Args(Whole(E)), Checks(), Decimal, Call<paths::File>),
    Row("@filedlg", Args(F1(T), F2(QE), F3(QE), Optional(F4(QE))), Checks(), Text,
        Call<prompts::Filedlg>),
    Row("@fmul", Args(F1(E, AsReal), F2(E, AsReal)),
        Checks(Numeric(Both12, "ERROR - @FMUL requires numeric parameters")), TwoDecimals,
        Call<numeric::Fmul>),
    Row("@format", Args(F1(E, AsReal), F2(E)),
        Checks(
            Numeric(Both12, "ERROR - @FORMAT requires numeric parameters"),
            FormatLayout(Arg2, "ERROR - @FORMAT requires decimal parameter (#.#) for formatting")),
        Text, Call<FormatFn>),
    Row("@fsin", Args(Whole(E, AsReal)), Checks(), TwoDecimals, Call<numeric::Fsin>),
    Row("@fsqt", Args(Whole(E, AsIntegerThenReal)), Checks(), TwoDecimals, Call<numeric::Fsqt>),
    Row("@fsub", Args(F1(E, AsReal), F2(E, AsReal)),
        Checks(Numeric(Both12, "ERROR - @FSUB requires numeric parameters")), TwoDecimals,
        Call<numeric::Fsub>),
    Row("@greater", Args(F1(QE), F2(QE)), Checks(), Decimal,
        Call<numeric::Greater, WholeOp::Greater>),
    Reading(Row("@index", Args(Whole(R)), Checks(), Decimal, Call<queries::Index>),
            queries::kIndexSearch),
    ReadingIniFile(Row("@iniread", Args(F1(QE), F2(QE), Optional(F3(QE))), Checks(), Text,
                       Call<queries::Iniread>)),
    Row("@input", Args(F1(QE), Optional(F2(QE))), Checks(), Text, Call<prompts::Input>),
    Reading(Row("@item", Args(F1(T), F2(E, AsInteger)),
                Checks(Numeric(Arg2, "ERROR - @ITEM requires numeric index parameter")), Text,
                Call<queries::Item>),
            queries::kItemSearch),
    Row("@len", Args(Whole(QE)), Checks(), Decimal, Call<strings::Len>),
    Row("@lower", Args(Whole(QE)), Checks(), Text, Call<strings::Lower>),
    Row("@msgbox", Args(F1(QE), F2(T)),
        Checks(MessageBoxCode(Arg2, "ERROR - @MSGBOX requires proper message box attribute")),
        Decimal, Call<prompts::Msgbox>),
    Row("@name", Args(Whole(QE)), Checks(), Text, Call<paths::Name>),
    Row("@not", Args(Whole(QE)), Checks(), Decimal, Call<numeric::Not>),
    Row("@null", Args(Whole(QE)), Checks(), Decimal, Call<numeric::Null>),
    Row("@numeric", Args(Whole(R)), Checks(), Decimal, Call<NumericFn>),
    Row("@path", Args(Whole(QE)), Checks(), Text, Call<paths::Path>),
    Row("@pos", Args(F1(QE), F2(QE)), Checks(), Decimal, Call<strings::Pos>),
    Row("@prod", Args(F1(E, AsInteger), F2(E, AsInteger)),
        Checks(Numeric(Both12, "ERROR - @PROD requires numeric parameters")), Decimal,
        OnWholesCall<WholeOp::Prod>),
    Row("@strdel", Args(F1(QE), F2(E, AsInteger), F3(E, AsInteger)),
        Checks(Numeric(Both23, "ERROR - @STRDEL requires numeric parameters")), Text,
        Call<strings::Strdel>),
    Row("@strins", Args(F1(QE), F2(E, AsInteger), F3(QE)),
        Checks(Numeric(Arg2, "ERROR - @STRINS requires numeric parameter")), Text,
        Call<strings::Strins>),
    Row("@substr", Args(F1(QE), F2(E, AsInteger), F3(E, AsInteger)),
        Checks(Numeric(Both23, "ERROR - @SUBSTR requires numeric parameters")), Text,
        Call<strings::Substr>),
    Row("@sum", Args(F1(E, AsInteger), F2(E, AsInteger)),
        Checks(Numeric(Both12, "ERROR - @SUM requires numeric parameters")), Decimal,
        OnWholesCall<WholeOp::Sum>),
    Row("@trim", Args(Whole(QE)), Checks(), Text, Call<Trim>),
    Row("@upper", Args(Whole(QE)), Checks(), Text, Call<strings::Upper>),
    Reading(Row("@value", Args(Whole(QE)), Checks(), Text, Call<queries::Value>),
            queries::kValueSearch),
};

// The lookup below relies on the rows' order, their lower-case names and "@" first.
constexpr bool NamesInOrder() {
  for (size_t i = 0; i < std::size(kFunctions); ++i) {
    const std::string_view name = kFunctions[i].name;
    if (name.size() < 2 || name[0] != '@') return false;
    for (char c : name)
      if (c >= 'A' && c <= 'Z') return false;
    if (i > 0 && !(kFunctions[i - 1].name < kFunctions[i].name)) return false;
  }
  return true;
}
static_assert(NamesInOrder(), "the function table stands in the order of its names");
static_assert(std::size(kFunctions) <= 256, "a row's index fits a byte");

// Each row hands its routine exactly the arguments the routine's signature takes, converted
// as it takes them, and writes the result as the routine gives it; a check looks only at
// arguments the row has.
constexpr bool RowsFitTheirRoutines() {
  for (const FunctionRow& row : kFunctions) {
    const RoutineRef& routine = row.routine;
    if (row.args.size() != routine.takes.size() || row.result != routine.gives) return false;
    for (size_t i = 0; i < row.args.size(); ++i) {
      const Conv conv = row.args[i].conv;
      const Conv taken = conv == Conv::IntegerThenReal ? Conv::Real : conv;
      if (taken != routine.takes[i]) return false;
      if (row.args[i].field < W || row.args[i].field > static_cast<int>(kMaxArgs)) return false;
    }
    for (const CheckSpec& check : row.checks)
      if (check.args == 0 || check.args >= (1u << row.args.size())) return false;
    // Only the last arguments may be left out, and only those cut from the argument text.
    for (size_t i = 0; i + 1 < row.args.size(); ++i)
      if (row.args[i].optional && !row.args[i + 1].optional) return false;
    for (const ArgSpec& arg : row.args)
      if (arg.optional && arg.field == W) return false;
    // An operation on whole numbers stands for the row when its two first arguments are whole
    // numbers: they are evaluated and taken as texts or integers, its checks are numeric
    // tests (which whole numbers pass), it gives an integer, and it evaluates nothing else.
    if (routine.whole != WholeOp::None) {
      if (row.args.size() < 2 || row.result != Decimal) return false;
      for (size_t i = 0; i < row.args.size(); ++i) {
        const bool evaluated = row.args[i].prep == E || row.args[i].prep == QE;
        if (evaluated != (i < 2)) return false;
        if (i < 2 && row.args[i].conv != Conv::Text && row.args[i].conv != Conv::Integer)
          return false;
      }
      for (const CheckSpec& check : row.checks)
        if (check.kind != CheckKind::Numeric) return false;
    }
  }
  return true;
}
static_assert(RowsFitTheirRoutines(), "every row fits the signature of its routine");

// Where the rows of each letter after the "@" begin and end in the table.
struct LetterRanges {
  std::array<std::uint8_t, 257> begin{};
  constexpr LetterRanges() {
    size_t row = 0;
    for (size_t c = 0; c < 256; ++c) {
      begin[c] = static_cast<std::uint8_t>(row);
      while (row < std::size(kFunctions) &&
             static_cast<unsigned char>(kFunctions[row].name[1]) == c)
        ++row;
    }
    begin[256] = static_cast<std::uint8_t>(row);
  }
};
constexpr LetterRanges kLetterRanges;

}  // namespace

const FunctionRow* FindFunction(std::string_view name) {
  if (name.size() < 2 || name[0] != '@') return nullptr;
  const auto letter = static_cast<unsigned char>(LowerAsciiChar(name[1]));
  for (size_t row = kLetterRanges.begin[letter]; row < kLetterRanges.begin[letter + 1]; ++row)
    if (EqualsIgnoringAsciiCase(kFunctions[row].name, name)) return &kFunctions[row];
  return nullptr;
}

bool CheckPasses(const CheckSpec& check, std::string_view text) {
  switch (check.kind) {
    case CheckKind::Numeric: return IsNumericText(text);
    case CheckKind::SingleCharacter: return text.size() == 1;
    case CheckKind::MessageBoxCode: return text.size() == 2 && IsNumericText(text);
    case CheckKind::FormatLayout: return !TrimSpaces(FieldAt(text, '.', 2)).empty();
  }
  return false;
}

namespace {

// CheckPasses for a prepared value; the numeric test knows a number's outcome beforehand.
bool CheckPasses(const CheckSpec& check, Value& value) {
  if (check.kind == CheckKind::Numeric) return value.Numeric();
  return CheckPasses(check, value.Text());
}

// The call of row [I], made from the row at compile time: the checks in the row's order,
// each over the arguments it names in their order, then the conversions in the arguments'
// order, then the routine, and its result written as the row says.
template <size_t I>
[[gnu::always_inline]] inline void CallRowAt(Interpreter& in, Value* args, Value& result) {
  constexpr const FunctionRow& row = kFunctions[I];
  [&]<size_t... C>(std::index_sequence<C...>) {
    (
        [&] {
          constexpr const CheckSpec& check = row.checks[C];
          [&]<size_t... A>(std::index_sequence<A...>) {
            (
                [&] {
                  if constexpr ((check.args & (1u << A)) != 0)
                    if (!(check.kind == CheckKind::Numeric ? args[A].Numeric()
                                                           : CheckPasses(check, args[A])))
                      ReportError(in, check.message);
                }(),
                ...);
          }
          (std::make_index_sequence<row.args.size()>());
        }(),
        ...);
  }
  (std::make_index_sequence<row.checks.size()>());
  FnArgs converted;
  // A routine of no arguments is given an empty set, not one left unset.
  if constexpr (row.args.size() == 0) converted = FnArgs{};
  [&]<size_t... A>(std::index_sequence<A...>) {
    (
        [&] {
          constexpr Conv conv = row.args[A].conv;
          if constexpr (conv == Conv::Text) {
            converted.value[A] = &args[A];
          } else if constexpr (conv == Conv::Integer) {
            converted.integer[A] = args[A].Integer();
          } else if constexpr (conv == Conv::Real) {
            converted.real[A] = ParseReal(args[A].Text()).value;
          } else {
            converted.real[A] = static_cast<long double>(args[A].Integer());
          }
        }(),
        ...);
  }
  (std::make_index_sequence<row.args.size()>());
  // The routine writes the result as it gives it, which is as the row says.
  constexpr auto routine = row.routine.call;
  routine(in, converted, result);
}

// CallRowAt as a function of its own, for CallRoutine.
template <size_t I>
void CallRow(Interpreter& in, Value* args, Value& result) {
  CallRowAt<I>(in, args, result);
}

// The evaluation of a call of row [I]: the arguments made into the values of a frame of
// their own in their order (an argument that the row does not evaluate is its text as cut),
// then the row's call, in one piece.
template <size_t I>
void EvaluateRow(Interpreter& in, ArgumentStore& store, Piece* args, Value& result) {
  constexpr const FunctionRow& row = kFunctions[I];
  static_assert(row.args.size() <= ValueFrames::kFrameSize, "a call's arguments fit its frame");
  const ValueFrames::Frame frame(in.callValues);
  Value* const values = frame.values();
  [&]<size_t... A>(std::index_sequence<A...>) {
    (
        [&] {
          constexpr Prep prep = row.args[A].prep;
          if constexpr (prep == Prep::E || prep == Prep::QE) {
            store.Make(in, args[A], values[A]);
          } else {
            store.MakeFixed(args[A], values[A]);
          }
        }(),
        ...);
  }
  (std::make_index_sequence<row.args.size()>());
  CallRowAt<I>(in, values, result);
}

using RowCaller = void (*)(Interpreter&, Value*, Value&);

template <size_t... I>
constexpr std::array<RowCaller, sizeof...(I)> MakeCallers(std::index_sequence<I...>) {
  return {&CallRow<I>...};
}
constexpr auto kCallers = MakeCallers(std::make_index_sequence<std::size(kFunctions)>());

template <size_t... I>
constexpr std::array<RowEvaluator, sizeof...(I)> MakeEvaluators(std::index_sequence<I...>) {
  return {&EvaluateRow<I>...};
}
constexpr auto kEvaluators = MakeEvaluators(std::make_index_sequence<std::size(kFunctions)>());

}  // namespace

std::span<const FunctionRow> FunctionTable() { return kFunctions; }

void DivisionByZero() { throw PlatformError("Division by zero"); }

void CallRoutine(Interpreter& in, const FunctionRow& row, std::span<Value> args, Value& result) {
  kCallers[static_cast<size_t>(&row - kFunctions)](in, args.data(), result);
}

const RowEvaluator* RowEvaluators() { return kEvaluators.data(); }

}  // namespace zr
