// CallFunction and the one table of @functions. Each row reads like the language's own
// table: the arguments and how each is prepared, the checks in their order, the result
// code and the routine. The small functions computed here have their routines below.
#include "expressions/functions.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "expressions/evaluate.h"
#include "functions/datetime.h"
#include "functions/numeric.h"
#include "functions/paths.h"
#include "functions/prompts.h"
#include "functions/queries.h"
#include "functions/strings.h"
#include "interpreter/errors.h"
#include "interpreter/text.h"
#include "platform/errors.h"

namespace zr {

namespace {

using A = const FnArgs&;
using I = Interpreter&;

constexpr ArgSpec F1(Prep p, Conv c = Conv::Text) { return {1, p, c}; }
constexpr ArgSpec F2(Prep p, Conv c = Conv::Text) { return {2, p, c}; }
constexpr ArgSpec F3(Prep p, Conv c = Conv::Text) { return {3, p, c}; }
constexpr ArgSpec F4(Prep p, Conv c = Conv::Text) { return {4, p, c}; }
constexpr ArgSpec Whole(Prep p, Conv c = Conv::Text) { return {W, p, c}; }
constexpr CheckSpec Numeric(unsigned args, std::string_view message) {
  return {CheckKind::Numeric, args, message};
}
constexpr unsigned Arg1 = 1, Arg2 = 2, Both12 = 3, Both23 = 6;

// Integer arithmetic is 32-bit and wraps around.
std::int32_t Wrap(std::int64_t value) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

FnValue Sum(I, A a) { return Wrap(std::int64_t{a.integer[0]} + a.integer[1]); }
FnValue Diff(I, A a) { return Wrap(std::int64_t{a.integer[0]} - a.integer[1]); }
FnValue Prod(I, A a) { return Wrap(std::int64_t{a.integer[0]} * a.integer[1]); }
// The quotient is truncated towards zero; the one quotient beyond 32 bits wraps around.
FnValue Div(I, A a) {
  if (a.integer[1] == 0) throw PlatformError("Division by zero");
  return Wrap(std::int64_t{a.integer[0]} / a.integer[1]);
}
FnValue NumericFn(I, A a) { return IsNumericText(a.text[0]) ? numeric::kTrue : numeric::kFalse; }
FnValue Trim(I, A a) { return std::string(TrimSpaces(a.text[0])); }
FnValue Asc(I, A a) { return std::int32_t{static_cast<unsigned char>(a.text[0][0])}; }
FnValue Chr(I, A a) { return std::string(1, static_cast<char>(a.integer[0] & 0xFF)); }

constexpr FunctionRow kFunctions[] = {
    {"@asc",
     {Whole(Prep::Q)},
     1,
     {{{CheckKind::SingleCharacter, Arg1, "ERROR - @ASC must be a single character"}}},
     1,
     ResultCode::Decimal,
     Asc},
    {"@ask",
     {Whole(Prep::QE)},
     1,
     {},
     0,
     ResultCode::Decimal,
     [](I in, A a) -> FnValue { return prompts::Ask(in, a.text[0]); }},
    {"@both",
     {F1(Prep::QE), F2(Prep::QE)},
     2,
     {},
     0,
     ResultCode::Decimal,
     [](I, A a) -> FnValue { return numeric::Both(a.text[0], a.text[1]); }},
    {"@chr",
     {Whole(Prep::E, Conv::Integer)},
     1,
     {{Numeric(Arg1, "ERROR - @CHR requires a numeric parameter")}},
     1,
     ResultCode::Text,
     Chr},
    {"@count",
     {Whole(Prep::R)},
     1,
     {},
     0,
     ResultCode::Decimal,
     [](I in, A a) -> FnValue { return queries::Count(in, a.text[0]); }},
    {"@cr", {}, 0, {}, 0, ResultCode::Text, [](I, A) -> FnValue { return strings::Cr(); }},
    {"@curdir",
     {},
     0,
     {},
     0,
     ResultCode::Text,
     [](I in, A) -> FnValue { return paths::Curdir(in); }},
    {"@datetime",
     {Whole(Prep::QE)},
     1,
     {},
     0,
     ResultCode::Text,
     [](I in, A a) -> FnValue { return datetime::Datetime(in.platform.clock, a.text[0]); }},
    {"@diff",
     {F1(Prep::E, Conv::Integer), F2(Prep::E, Conv::Integer)},
     2,
     {},
     0,
     ResultCode::Decimal,
     Diff},
    {"@div",
     {F1(Prep::E, Conv::Integer), F2(Prep::E, Conv::Integer)},
     2,
     {},
     0,
     ResultCode::Decimal,
     Div},
    {"@dlgtext",
     {Whole(Prep::R)},
     1,
     {},
     0,
     ResultCode::Text,
     [](I in, A a) -> FnValue { return queries::Dlgtext(in, a.text[0]); }},
    {"@equal",
     {F1(Prep::QE), F2(Prep::QE), F3(Prep::Q)},
     3,
     {},
     0,
     ResultCode::Decimal,
     [](I in, A a) -> FnValue { return numeric::Equal(in, a.text[0], a.text[1], a.text[2]); }},
    {"@ext",
     {Whole(Prep::QE)},
     1,
     {},
     0,
     ResultCode::Text,
     [](I in, A a) -> FnValue { return paths::Ext(in, a.text[0]); }},
    {"@fadd",
     {F1(Prep::E, Conv::Real), F2(Prep::E, Conv::Real)},
     2,
     {{Numeric(Both12, "ERROR - @FADD requires numeric parameters")}},
     1,
     ResultCode::TwoDecimals,
     [](I, A a) -> FnValue { return numeric::Fadd(a.real[0], a.real[1]); }},
    {"@fatn",
     {Whole(Prep::E, Conv::Real)},
     1,
     {{Numeric(Arg1, "ERROR - @FATN requires numeric parameter")}},
     1,
     ResultCode::TwoDecimals,
     [](I, A a) -> FnValue { return numeric::Fatn(a.real[0]); }},
    {"@fcos",
     {Whole(Prep::E, Conv::Real)},
     1,
     {{Numeric(Arg1, "ERROR - @FCOS requires numeric data")}},
     1,
     ResultCode::TwoDecimals,
     [](I, A a) -> FnValue { return numeric::Fcos(a.real[0]); }},
    {"@file",
     {Whole(Prep::E)},
     1,
     {},
     0,
     ResultCode::Decimal,
     [](I in, A a) -> FnValue { return paths::File(in, a.text[0]); }},
    {"@filedlg",
     {F1(Prep::T), F2(Prep::QE), F3(Prep::QE), F4(Prep::QE)},
     4,
     {},
     0,
     ResultCode::Text,
     [](I in, A a) -> FnValue {
       return prompts::Filedlg(in, a.text[0], a.text[1], a.text[2], a.text[3]);
     }},
    {"@fmul",
     {F1(Prep::E, Conv::Real), F2(Prep::E, Conv::Real)},
     2,
     {{Numeric(Both12, "ERROR - @FMUL requires numeric parameters")}},
     1,
     ResultCode::TwoDecimals,
     [](I, A a) -> FnValue { return numeric::Fmul(a.real[0], a.real[1]); }},
    // The layout's two pieces, cut at ".", are the width and the decimals; the result is
    // written with them.
    {"@format",
     {F1(Prep::E, Conv::Real), F2(Prep::E)},
     2,
     {{Numeric(Both12, "ERROR - @FORMAT requires numeric parameters"),
       {CheckKind::FormatLayout, Arg2,
        "ERROR - @FORMAT requires decimal parameter (#.#) for formatting"}}},
     2,
     ResultCode::Text,
     [](I, A a) -> FnValue {
       const std::int32_t width = ToInteger(FieldAt(a.text[1], '.', 1));
       const std::int32_t decimals = ToInteger(FieldAt(a.text[1], '.', 2));
       return FormatReal(width, decimals, numeric::Format(width, decimals, a.real[0]));
     }},
    {"@fsin",
     {Whole(Prep::E, Conv::Real)},
     1,
     {},
     0,
     ResultCode::TwoDecimals,
     [](I, A a) -> FnValue { return numeric::Fsin(a.real[0]); }},
    {"@fsqt",
     {Whole(Prep::E, Conv::IntegerThenReal)},
     1,
     {},
     0,
     ResultCode::TwoDecimals,
     [](I, A a) -> FnValue { return numeric::Fsqt(a.real[0]); }},
    {"@fsub",
     {F1(Prep::E, Conv::Real), F2(Prep::E, Conv::Real)},
     2,
     {{Numeric(Both12, "ERROR - @FSUB requires numeric parameters")}},
     1,
     ResultCode::TwoDecimals,
     [](I, A a) -> FnValue { return numeric::Fsub(a.real[0], a.real[1]); }},
    {"@greater",
     {F1(Prep::QE), F2(Prep::QE)},
     2,
     {},
     0,
     ResultCode::Decimal,
     [](I in, A a) -> FnValue { return numeric::Greater(in, a.text[0], a.text[1]); }},
    {"@index",
     {Whole(Prep::R)},
     1,
     {},
     0,
     ResultCode::Decimal,
     [](I in, A a) -> FnValue { return queries::Index(in, a.text[0]); }},
    {"@iniread",
     {F1(Prep::QE), F2(Prep::QE), F3(Prep::QE)},
     3,
     {},
     0,
     ResultCode::Text,
     [](I in, A a) -> FnValue { return queries::Iniread(in, a.text[0], a.text[1], a.text[2]); }},
    {"@input",
     {F1(Prep::QE), F2(Prep::QE)},
     2,
     {},
     0,
     ResultCode::Text,
     [](I in, A a) -> FnValue { return prompts::Input(in, a.text[0], a.text[1]); }},
    {"@item",
     {F1(Prep::T), F2(Prep::E, Conv::Integer)},
     2,
     {{Numeric(Arg2, "ERROR - @ITEM requires numeric index parameter")}},
     1,
     ResultCode::Text,
     [](I in, A a) -> FnValue { return queries::Item(in, a.text[0], a.integer[1]); }},
    {"@len",
     {Whole(Prep::QE)},
     1,
     {},
     0,
     ResultCode::Decimal,
     [](I in, A a) -> FnValue { return strings::Len(in, a.text[0]); }},
    {"@lower",
     {Whole(Prep::QE)},
     1,
     {},
     0,
     ResultCode::Text,
     [](I in, A a) -> FnValue { return strings::Lower(in, a.text[0]); }},
    {"@msgbox",
     {F1(Prep::QE), F2(Prep::T)},
     2,
     {{{CheckKind::MessageBoxCode, Arg2, "ERROR - @MSGBOX requires proper message box attribute"}}},
     1,
     ResultCode::Decimal,
     [](I in, A a) -> FnValue { return prompts::Msgbox(in, a.text[0], a.text[1]); }},
    {"@name",
     {Whole(Prep::QE)},
     1,
     {},
     0,
     ResultCode::Text,
     [](I in, A a) -> FnValue { return paths::Name(in, a.text[0]); }},
    {"@not",
     {Whole(Prep::QE)},
     1,
     {},
     0,
     ResultCode::Decimal,
     [](I, A a) -> FnValue { return numeric::Not(a.text[0]); }},
    {"@null",
     {Whole(Prep::QE)},
     1,
     {},
     0,
     ResultCode::Decimal,
     [](I, A a) -> FnValue { return numeric::Null(a.text[0]); }},
    {"@numeric", {Whole(Prep::R)}, 1, {}, 0, ResultCode::Decimal, NumericFn},
    {"@path",
     {Whole(Prep::QE)},
     1,
     {},
     0,
     ResultCode::Text,
     [](I in, A a) -> FnValue { return paths::Path(in, a.text[0]); }},
    {"@pos",
     {F1(Prep::QE), F2(Prep::QE)},
     2,
     {},
     0,
     ResultCode::Decimal,
     [](I in, A a) -> FnValue { return strings::Pos(in, a.text[0], a.text[1]); }},
    {"@prod",
     {F1(Prep::E, Conv::Integer), F2(Prep::E, Conv::Integer)},
     2,
     {{Numeric(Both12, "ERROR - @PROD requires numeric parameters")}},
     1,
     ResultCode::Decimal,
     Prod},
    {"@strdel",
     {F1(Prep::QE), F2(Prep::E, Conv::Integer), F3(Prep::E, Conv::Integer)},
     3,
     {{Numeric(Both23, "ERROR - @STRDEL requires numeric parameters")}},
     1,
     ResultCode::Text,
     [](I in, A a) -> FnValue {
       return strings::Strdel(in, a.text[0], a.integer[1], a.integer[2]);
     }},
    {"@strins",
     {F1(Prep::QE), F2(Prep::E, Conv::Integer), F3(Prep::QE)},
     3,
     {{Numeric(Arg2, "ERROR - @STRINS requires numeric parameter")}},
     1,
     ResultCode::Text,
     [](I in, A a) -> FnValue { return strings::Strins(in, a.text[0], a.integer[1], a.text[2]); }},
    {"@substr",
     {F1(Prep::QE), F2(Prep::E, Conv::Integer), F3(Prep::E, Conv::Integer)},
     3,
     {{Numeric(Both23, "ERROR - @SUBSTR requires numeric parameters")}},
     1,
     ResultCode::Text,
     [](I in, A a) -> FnValue {
       return strings::Substr(in, a.text[0], a.integer[1], a.integer[2]);
     }},
    {"@sum",
     {F1(Prep::E, Conv::Integer), F2(Prep::E, Conv::Integer)},
     2,
     {{Numeric(Both12, "ERROR - @SUM requires numeric parameters")}},
     1,
     ResultCode::Decimal,
     Sum},
    {"@trim", {Whole(Prep::QE)}, 1, {}, 0, ResultCode::Text, Trim},
    {"@upper",
     {Whole(Prep::QE)},
     1,
     {},
     0,
     ResultCode::Text,
     [](I, A a) -> FnValue { return strings::Upper(a.text[0]); }},
    {"@value",
     {Whole(Prep::QE)},
     1,
     {},
     0,
     ResultCode::Text,
     [](I in, A a) -> FnValue { return queries::Value(in, a.text[0]); }},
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

// Function names match without regard to the case of A to Z.
const FunctionRow* FindFunction(std::string_view name) {
  if (name.size() < 2 || name[0] != '@') return nullptr;
  const auto letter = static_cast<unsigned char>(LowerAsciiChar(name[1]));
  for (size_t row = kLetterRanges.begin[letter]; row < kLetterRanges.begin[letter + 1]; ++row)
    if (EqualsIgnoringAsciiCase(kFunctions[row].name, name)) return &kFunctions[row];
  return nullptr;
}

bool CheckPasses(const CheckSpec& check, const std::string& text) {
  switch (check.kind) {
    case CheckKind::Numeric: return IsNumericText(text);
    case CheckKind::SingleCharacter: return text.size() == 1;
    case CheckKind::MessageBoxCode: return text.size() == 2 && IsNumericText(text);
    case CheckKind::FormatLayout: return !TrimSpaces(FieldAt(text, '.', 2)).empty();
  }
  return false;
}

std::string ResultText(ResultCode code, const FnValue& value) {
  switch (code) {
    case ResultCode::Decimal: return DecimalText(std::get<std::int32_t>(value));
    case ResultCode::TwoDecimals: return FormatReal(2, 2, std::get<Real>(value));
    case ResultCode::Text: break;
  }
  return std::get<std::string>(value);
}

}  // namespace

std::span<const FunctionRow> FunctionTable() { return kFunctions; }

void NotYetAvailable(Interpreter& in, std::string_view name) {
  ReportError(in, "ERROR - " + UpperAscii(name) + " is not yet available in this build");
}

std::string CallFunction(Interpreter& in, std::string_view name, std::string_view group) {
  const std::string_view key = TrimSpaces(name);
  const std::string_view g = TrimSpaces(group);
  if (g.size() < 2 || g.front() != '(' || g.back() != ')') ReportError(in, "ERROR - Syntax error");
  const std::string_view whole = g.substr(1, g.size() - 2);

  const FunctionRow* row = FindFunction(key);
  if (row == nullptr) ReportError(in, "ERROR - Unknown function \"" + LowerAscii(key) + "\"");

  // First every argument is cut and cleaned, then the evaluated ones are evaluated, each
  // pass in field order.
  // The cut arguments are views into the line, which stays as it is during the call.
  FnArgs args;
  std::array<std::string_view, 4> fields;
  SplitFields(whole, ',', fields);
  std::array<std::string_view, 4> cut;
  for (int i = 0; i < row->argCount; ++i) {
    const ArgSpec& arg = row->args[i];
    const std::string_view raw =
        arg.field == W ? whole : fields[static_cast<size_t>(arg.field - 1)];
    switch (arg.prep) {
      case Prep::R: cut[i] = raw; break;
      case Prep::T: cut[i] = TrimSpaces(raw); break;
      case Prep::Q:
      case Prep::QE: cut[i] = Unquoted(in, raw); break;
      case Prep::E: cut[i] = raw; break;
    }
  }
  for (int i = 0; i < row->argCount; ++i) {
    const Prep prep = row->args[i].prep;
    if (prep == Prep::E || prep == Prep::QE) {
      args.text[i] = EvaluateExpression(in, cut[i]);
    } else {
      args.text[i] = std::string(cut[i]);
    }
  }

  for (int c = 0; c < row->checkCount; ++c) {
    const CheckSpec& check = row->checks[c];
    for (int i = 0; i < row->argCount; ++i) {
      if ((check.args & (1u << i)) != 0 && !CheckPasses(check, args.text[i]))
        ReportError(in, check.message);
    }
  }

  for (int i = 0; i < row->argCount; ++i) {
    switch (row->args[i].conv) {
      case Conv::Text: break;
      case Conv::Integer: args.integer[i] = ToInteger(args.text[i]); break;
      case Conv::Real: args.real[i] = ParseReal(args.text[i]); break;
      case Conv::IntegerThenReal:
        args.real[i] = Real{static_cast<long double>(ToInteger(args.text[i]))};
        break;
    }
  }

  return ResultText(row->result, row->routine(in, args));
}

}  // namespace zr
