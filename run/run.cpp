// Start and ButtonClick: the line loop with labels, blocks and loops, and the table of
// command words that hands every other line, cut and prepared, to its owner.
#include "run/run.h"

#include <bit>
#include <optional>
#include <string>
#include <vector>

#include "commands/system.h"
#include "dialogs/dialog.h"
#include "expressions/compiled.h"
#include "expressions/evaluate.h"
#include "expressions/parse.h"
#include "expressions/variables.h"
#include "interpreter/blocks.h"
#include "interpreter/errors.h"
#include "interpreter/text.h"
#include "lists/list.h"
#include "run/commands.h"
#include "startup/script.h"

namespace zr {

namespace {

using F = CommandArgs&;

// How a line is carried out: what kind of line it is, worked out the first time a run meets
// it, and once it has run, the form in which it runs again. Each form falls back on the
// general path where its case does not hold.
enum class LineKind : std::uint8_t {
  Unknown,   // not looked at yet
  EndOfRun,  // the record past the last line: the run ends there
  Empty,
  Label,
  Else,
  End,
  If,                 // an "if" line that has not run
  IfEvaluating,       // an "if" line that has run: its condition's expression
  Assignment,         // an assignment that has not run
  AssignToSlot,       // its right side, given to the variable in its slot
  AppendToSlot,       // its right side starts with its own variable, in its slot: the rest appended
  AssignByName,       // its right side, given to the variable that its name (from the line) names
  Command,            // a command line that has not run (of a row, or of a word that is none)
  CommandEvaluating,  // a command of one field, which its one step left to the run evaluates
  UntilEvaluating,    // an "until" line, a CommandEvaluating whose whole number goes straight
                      // to the loop
  CommandSteps,       // a command whose fields are cut from the line and prepared by its
                      // row's steps, each evaluation from its compiled expression
  // An IfEvaluating, AssignToSlot or UntilEvaluating line whose expression is a call worked
  // out on whole numbers (pieces.h): one kind for each of the three and each operation, in the
  // order of WholeOp. The line takes the operation's number while the call's arguments are
  // whole numbers, else it goes the way of its general kind.
  IfSum,
  IfDiff,
  IfProd,
  IfDiv,
  IfEqual,
  IfGreater,
  AssignSum,
  AssignDiff,
  AssignProd,
  AssignDiv,
  AssignEqual,
  AssignGreater,
  UntilSum,
  UntilDiff,
  UntilProd,
  UntilDiv,
  UntilEqual,
  UntilGreater,
};
constexpr std::uint8_t kNoRow = UINT8_MAX;

// What one stored line is, and what it has compiled to once it ran, kept with the lines.
struct LineRecord {
  LineKind kind = LineKind::Unknown;
  // The index of the row of the line's head word in the table of command words, or kNoRow.
  std::uint8_t row = kNoRow;
  // AssignToSlot and AppendToSlot: the variable's slot.
  std::uint8_t slot = 0;
  // CommandEvaluating and IfEvaluating: the field that the evaluation makes.
  std::uint8_t field = 0;
  // CommandSteps: the index of the expression of its first evaluation among the version's
  // field expressions, the others after it.
  std::uint32_t firstEvaluation = 0;
  // The right side of an assignment that has run, the condition of an "if" and the field of a
  // CommandEvaluating.
  ExpressionRef expression;
};
static_assert(sizeof(LineRecord) == 16, "a line keeps 16 bytes of its own");

// The kind of a line of the general kind [general] (IfEvaluating, AssignToSlot or
// UntilEvaluating) whose expression is [expression]: the kind for its operation where the
// expression is a call worked out on whole numbers.
LineKind KindFor(LineKind general, const ExpressionRef& expression) {
  const auto whole = static_cast<int>(expression.Kind()) - static_cast<int>(PieceKind::SumCall);
  if (whole < 0 || general == LineKind::CommandEvaluating) return general;
  const LineKind first = general == LineKind::IfEvaluating   ? LineKind::IfSum
                         : general == LineKind::AssignToSlot ? LineKind::AssignSum
                                                             : LineKind::UntilSum;
  return static_cast<LineKind>(static_cast<int>(first) + whole);
}
static_assert(static_cast<int>(PieceKind::GreaterCall) - static_cast<int>(PieceKind::SumCall) ==
                      static_cast<int>(LineKind::IfGreater) - static_cast<int>(LineKind::IfSum) &&
                  static_cast<int>(LineKind::AssignSum) ==
                      static_cast<int>(LineKind::IfGreater) + 1 &&
                  static_cast<int>(LineKind::UntilSum) ==
                      static_cast<int>(LineKind::AssignGreater) + 1,
              "the kinds of lines worked out on whole numbers stand as the calls' kinds do");

// The general kind of a line of [kind] that an "if" or an "until" compiled to.
LineKind GeneralKindOf(LineKind kind) {
  if (kind >= LineKind::IfSum && kind <= LineKind::IfGreater) return LineKind::IfEvaluating;
  if (kind >= LineKind::UntilSum && kind <= LineKind::UntilGreater)
    return LineKind::UntilEvaluating;
  return kind;
}

}  // namespace

// The lines of one run and what is derived from them. A run whose lines are equal to the
// last run's takes the last run's version as it stands.
struct ScriptVersion {
  explicit ScriptVersion(ScriptLineList l)
      : lines(std::move(l)), text(lines.Text()), records(lines.size() + 1), expressions(text) {
    records.back().kind = LineKind::EndOfRun;
  }

  ScriptLineList lines;
  std::string_view text;  // the text of the lines, which they keep
  // A record for each line, and one past the last line that ends the run.
  std::vector<LineRecord> records;
  // What the lines that ran compile to.
  CompiledExpressions expressions;
  // The expressions of the evaluations of the CommandSteps lines, each line's side by side.
  Blocks<ExpressionRef> fieldExpressions;
};

namespace {

// --- the control-flow words ---

// "if" on a condition whose integer is [n]: a number other than the two truth values would
// leave the branch undecided.
void If(Interpreter& in, RunState& run, std::int32_t n) {
  if (n != kTrue && n != kFalse) ReportError(in, "ERROR - IF requires boolean condition");
  if (run.ifCount == kIfCapacity) ReportError(in, "ERROR - Too many nested IF blocks (at most 16)");
  run.ifs[run.ifCount++] = IfLevel{true, n == kTrue};
  if (n == kFalse) run.running = false;
}

// An "if" where lines are passed over: a skipped level.
void SkipIf(Interpreter& in, RunState& run) {
  if (run.ifCount == kIfCapacity) ReportError(in, "ERROR - Too many nested IF blocks (at most 16)");
  run.ifs[run.ifCount++] = IfLevel{false, false};
}

void IfWord(Interpreter& in, RunState& run, F a) {
  Value& v = a.field[1];
  if (!v.Numeric()) ReportError(in, "ERROR - IF requires boolean condition");
  // A number's text has no blanks around it.
  If(in, run, v.IsNumber() ? v.Integer() : ToInteger(TrimSpaces(v.Text())));
}

void RepeatWord(Interpreter& in, RunState& run, F) {
  if (run.loopCount == kLoopCapacity) ReportError(in, "ERROR - Too many nested loops (at most 15)");
  run.loops[run.loopCount++] = LoopLevel{in.state.CurrentLine + 1, run.ifCount};
}

// "until" on a condition whose integer is [n], where [next] is the line after it.
[[gnu::always_inline]] inline void Until(Interpreter& in, RunState& run, std::int32_t n,
                                         std::int32_t& next) {
  if (run.loopCount == 0) [[unlikely]]
    ReportError(in, "ERROR - Until without repeat");
  if (n == kTrue) {
    --run.loopCount;
  } else if (n == kFalse) {
    next = run.loops[run.loopCount - 1].bodyStart;
  }
}

void UntilWord(Interpreter& in, RunState& run, F a) {
  Until(in, run, a.field[1].Integer(), run.nextLine);
}

// Leaves the [count] innermost loops: the run goes on after the "until" that closes the
// outermost of them, found by counting "repeat" and "until" lines onwards. A label line
// met first ends the search there.
const LineRecord& RecordOf(Interpreter& in, std::int32_t index);
bool IsRow(const LineRecord& record, std::string_view word);

void BreakWord(Interpreter& in, RunState& run, F a) {
  Value& v = a.field[2];
  if (!v.Numeric()) ReportError(in, "ERROR - Break parameter not numeric");
  const std::int32_t n = v.Integer();
  if (n > run.loopCount) ReportError(in, "ERROR - Break parameter must not exceed nested loops");
  if (n < 1) ReportError(in, "ERROR - Break parameter must be at least 1");
  run.loopCount -= n;
  run.ifCount = run.loops[run.loopCount].ifDepth;
  run.running = true;
  const auto lines = static_cast<std::int32_t>(in.state.ScriptLines.size());
  std::int32_t remaining = n;
  int depth = 0;
  std::int32_t j = run.nextLine;
  for (; j < lines; ++j) {
    const LineRecord& record = RecordOf(in, j);
    if (record.kind == LineKind::Label) break;
    if (IsRow(record, "repeat")) {
      ++depth;
    } else if (IsRow(record, "until")) {
      if (depth > 0) {
        --depth;
      } else if (--remaining == 0) {
        ++j;
        break;
      }
    }
  }
  run.nextLine = j;
}

void ExitWord(Interpreter&, RunState&, F) { throw ProgramEnd{0}; }
void RemWord(Interpreter&, RunState&, F) {}

// --- the commands of the other subsystems ---

void DialogLine(Interpreter& in, RunState&, F a) {
  std::array<std::string, kMaxFields + 1> fields;
  for (size_t f = 1; f < fields.size(); ++f) fields[f] = std::string(a.field[f].Text());
  DialogCommand(in, fields);
}
void DirectoryLine(Interpreter& in, RunState&, F a) {
  DirectoryCommand(in, a.field[1].Text(), a.field[2].Text());
}
void FileLine(Interpreter& in, RunState&, F a) {
  FileCommand(in, a.field[1].Text(), a.field[2].Text(), a.field[3].Text());
}
void InfoLine(Interpreter& in, RunState&, F a) { Info(in, a.field[1].Text()); }
void IniFileLine(Interpreter& in, RunState&, F a) {
  IniFileCommand(in, a.field[1].Text(), a.field[2].Text(), a.field[3].Text(), a.field[4].Text());
}
void ListLine(Interpreter& in, RunState&, F a) {
  ListCommand(in, a.field[1].Text(), LowerAscii(a.field[2].Text()), a.field[3].Text(),
              a.field[4].Text());
}
// The pieces go to variables, which the text may be a view of: it is taken first.
void ParseLine(Interpreter& in, RunState&, F a) {
  const std::string text(a.field[2].Text());
  ParseCommand(in, a.field[1].Text(), text);
}
void RunLine(Interpreter& in, RunState&, F a) {
  static constexpr std::string_view kModes[] = {"", "h", "m", "z"};
  LaunchProgram(in, kModes[a.tag], a.field[1].Text(), a.field[2].Text());
}
void TitleLine(Interpreter& in, RunState&, F a) { Title(in, a.field[1].Text()); }
void WarnLine(Interpreter& in, RunState&, F a) { Warn(in, a.field[1].Text()); }
void ControlCreationLine(Interpreter& in, RunState&, F a) {
  ControlLine(in, static_cast<ControlKind>(a.tag), a.field[1].Text());
}

constexpr Prepare Trim(int f) { return {f, Step::Trim}; }
constexpr Prepare Unquote(int f) { return {f, Step::Unquote}; }
constexpr Prepare Evaluate(int f) { return {f, Step::Evaluate}; }

using enum ArgText;

// The preparation steps of a row, in the order they run.
template <typename... P>
constexpr FixedList<Prepare, kMaxSteps> Steps(P... steps) {
  return {steps...};
}
constexpr CommandRow Row(std::string_view word, ArgText text, char separator, int fields,
                         FixedList<Prepare, kMaxSteps> steps, CommandHandler handler,
                         LineCheck check = LineCheck::Fields, int tag = 0) {
  return {word, text, separator, fields, steps, handler, tag, check};
}
// "run", "runh", "runm" and "runz" differ only in the window mode, their tag.
constexpr CommandRow RunRow(std::string_view word, int mode) {
  return Row(word, Rest, ',', 2, Steps(Unquote(1), Unquote(2), Evaluate(2), Evaluate(1)), RunLine,
             LineCheck::Launch, mode);
}
// A row whose field [field] names one of the subcommands [words] gives.
constexpr CommandRow WithSubcommands(CommandRow row, int field,
                                     std::span<const std::string_view> (*words)()) {
  row.subcommands = {field, words};
  return row;
}
// Control lines are read by their own rules; nothing in them is evaluated.
// The word of each kind's control lines, in the order of ControlKind.
constexpr const char* kKindWords[] = {"bitmap",  "button",   "check", "combo", "edit",
                                      "listbox", "progress", "radio", "text"};
static_assert(std::size(kKindWords) == kControlKindCount, "one word per control kind");

// The row of the lines that create controls of [kind].
constexpr CommandRow ControlRow(ControlKind kind) {
  return Row(kKindWords[static_cast<int>(kind)], Rest, 0, 1, Steps(), ControlCreationLine,
             LineCheck::Control, static_cast<int>(kind));
}

// word, argument text, separator (0: the whole text), fields, preparation in order, handler,
// what the checker asks of the line
constexpr CommandRow kCommands[] = {
    Row("break", Line, ' ', 2, Steps(Trim(2), Evaluate(2)), BreakWord, LineCheck::LoopExit),
    WithSubcommands(Row("dialog", Rest, ',', 6,
                        Steps(Trim(1), Unquote(2), Unquote(3), Trim(4), Trim(5), Trim(6)),
                        DialogLine, LineCheck::Dialog),
                    1, DialogSubcommandWords),
    WithSubcommands(Row("directory", Rest, ',', 2, Steps(Trim(1), Unquote(2), Evaluate(2)),
                        DirectoryLine, LineCheck::Directory),
                    1, DirectorySubcommands),
    Row("exit", None, 0, 0, Steps(), ExitWord),
    WithSubcommands(
        Row("file", Rest, ',', 3, Steps(Trim(1), Unquote(2), Unquote(3), Evaluate(3), Evaluate(2)),
            FileLine, LineCheck::File),
        1, FileSubcommands),
    Row("if", Tail, 0, 1, Steps(Trim(1), Evaluate(1)), IfWord, LineCheck::Condition),
    Row("info", Tail, 0, 1, Steps(Unquote(1), Evaluate(1)), InfoLine),
    WithSubcommands(Row("inifile", Rest, ',', 4,
                        Steps(Trim(1), Unquote(2), Unquote(3), Unquote(4), Evaluate(4), Evaluate(3),
                              Evaluate(2)),
                        IniFileLine, LineCheck::IniFile),
                    1, IniFileSubcommands),
    WithSubcommands(Row("list", Rest, ',', 4,
                        Steps(Trim(1), Trim(2), Unquote(3), Unquote(4), Evaluate(4), Evaluate(3)),
                        ListLine, LineCheck::List),
                    2, ListSubcommands),
    Row("parse", Rest, ',', 2, Steps(Unquote(1), Unquote(2), Evaluate(2)), ParseLine,
        LineCheck::Parse),
    Row("rem", None, 0, 0, Steps(), RemWord),
    Row("repeat", None, 0, 0, Steps(), RepeatWord, LineCheck::LoopStart),
    RunRow("run", 0),
    RunRow("runh", 1),
    RunRow("runm", 2),
    RunRow("runz", 3),
    Row("title", Tail, 0, 1, Steps(Unquote(1), Evaluate(1)), TitleLine),
    Row("until", Rest, 0, 1, Steps(Trim(1), Evaluate(1)), UntilWord, LineCheck::LoopEnd),
    Row("warn", Tail, 0, 1, Steps(Unquote(1), Evaluate(1)), WarnLine),
    ControlRow(ControlKind::Bitmap),
    ControlRow(ControlKind::Button),
    ControlRow(ControlKind::Check),
    ControlRow(ControlKind::Combo),
    ControlRow(ControlKind::Edit),
    ControlRow(ControlKind::ListBox),
    ControlRow(ControlKind::Progress),
    ControlRow(ControlKind::Radio),
    ControlRow(ControlKind::Text),
};

// Every row cuts at most kMaxFields fields and prepares only fields it cuts; its word is in
// lower case; the rows that the checker reads as control lines are those that create one.
constexpr bool RowsAreWellFormed() {
  for (const CommandRow& row : kCommands) {
    if (row.fieldCount < 0 || row.fieldCount > kMaxFields) return false;
    if ((row.check == LineCheck::Control) != (row.handler == ControlCreationLine)) return false;
    for (const Prepare& step : row.steps)
      if (step.field < 1 || step.field > row.fieldCount) return false;
    for (char c : row.word)
      if (c < 'a' || c > 'z') return false;
  }
  return true;
}
static_assert(RowsAreWellFormed(), "every command row prepares only the fields it cuts");

static_assert(std::size(kCommands) < kNoRow, "every row has an index that fits a line record");

// The rows whose words begin with each letter.
struct RowsByLetter {
  static constexpr size_t kMost = 8;
  std::array<std::array<std::uint8_t, kMost>, 26> rows{};
  std::array<std::uint8_t, 26> count{};
  constexpr RowsByLetter() {
    for (std::uint8_t i = 0; i < std::size(kCommands); ++i) {
      const int letter = kCommands[i].word[0] - 'a';
      if (count[letter] == kMost) throw "too many command words with one first letter";
      rows[letter][count[letter]++] = i;
    }
  }
};
constexpr RowsByLetter kRowsByLetter;

// The index of the row of [word] (matched without regard to the case of A to Z), or kNoRow.
std::uint8_t FindRow(std::string_view word) {
  if (word.empty()) return kNoRow;
  const char first = LowerAsciiChar(word[0]);
  if (first < 'a' || first > 'z') return kNoRow;
  const int letter = first - 'a';
  for (std::uint8_t k = 0; k < kRowsByLetter.count[letter]; ++k) {
    const std::uint8_t i = kRowsByLetter.rows[letter][k];
    if (EqualsIgnoringAsciiCase(kCommands[i].word, word)) return i;
  }
  return kNoRow;
}

bool IsRow(const LineRecord& record, std::string_view word) {
  return record.row != kNoRow && kCommands[record.row].word == word;
}

// Cuts the argument text of a line of [row] into its raw fields.
void CutFields(const CommandRow& row, std::string_view line, std::string_view word,
               LineFields& out) {
  out = {};
  const std::string_view text = ArgumentText(row, line, word);
  if (row.separator == 0) {
    for (int f = 1; f <= row.fieldCount; ++f) out[static_cast<size_t>(f)] = text;
  } else {
    SplitFields(text, row.separator,
                std::span(out).subspan(1, static_cast<size_t>(row.fieldCount)));
  }
}

// No row prepares a field after it has evaluated it: what an evaluation makes is what the
// handler receives, so that the steps before the evaluation can be taken when the line is
// compiled and those after it need no run but the line's own text.
constexpr bool NoStepAfterItsEvaluation() {
  for (const CommandRow& row : kCommands) {
    PerField<bool> evaluated{};
    for (const Prepare& step : row.steps) {
      const auto f = static_cast<size_t>(step.field);
      if (evaluated[f]) return false;
      if (step.step == Step::Evaluate) evaluated[f] = true;
    }
  }
  return true;
}
static_assert(NoStepAfterItsEvaluation(), "no row touches a field after evaluating it");

// The trimmed text of stored line [index].
std::string_view LineAt(const ScriptVersion& version, std::int32_t index) {
  return TrimSpaces(version.lines[static_cast<size_t>(index)]);
}

// What the trimmed line [line] is, and the row of its head word in [row] (kNoRow for none).
// A label line starts with ":" and an assignment with "%", whose head words are then no
// keyword either.
LineShape::Kind KindOf(std::string_view line, std::uint8_t& row) {
  using Kind = LineShape::Kind;
  row = kNoRow;
  if (line.empty()) return Kind::Empty;
  if (line.front() == ':') return Kind::Label;
  if (line.front() == '%') return Kind::Assignment;
  const std::string_view head = HeadWord(line);
  row = FindRow(head);
  if (row != kNoRow && kCommands[row].word == "if") return Kind::If;
  if (head.size() == 4 && EqualsIgnoringAsciiCase(head, "else")) return Kind::Else;
  if (head.size() == 3 && EqualsIgnoringAsciiCase(head, "end")) return Kind::End;
  return Kind::Command;
}

// The two sides of assignment line [line]: cut at its first "=" outside quotes, trimmed.
std::array<std::string_view, 2> SidesOf(std::string_view line) {
  std::array<std::string_view, 2> sides;
  SplitFields(line, '=', sides);
  return {TrimSpaces(sides[0]), TrimSpaces(sides[1])};
}

// Works out what stored line [index] is.
[[gnu::noinline]] void Classify(ScriptVersion& version, std::int32_t index) {
  LineRecord& record = version.records[static_cast<size_t>(index)];
  using Kind = LineShape::Kind;
  switch (KindOf(LineAt(version, index), record.row)) {
    case Kind::Unknown:
    case Kind::Empty: record.kind = LineKind::Empty; return;
    case Kind::Label: record.kind = LineKind::Label; return;
    case Kind::If: record.kind = LineKind::If; return;
    case Kind::Else: record.kind = LineKind::Else; return;
    case Kind::End: record.kind = LineKind::End; return;
    case Kind::Assignment: record.kind = LineKind::Assignment; return;
    case Kind::Command: record.kind = LineKind::Command; return;
  }
}

// What stored line [index] is, worked out the first time any run meets it.
inline const LineRecord& RecordOf(ScriptVersion& version, std::int32_t index) {
  const LineRecord& record = version.records[static_cast<size_t>(index)];
  if (record.kind == LineKind::Unknown) Classify(version, index);
  return record;
}

// The version of the script that the current run's lines belong to.
ScriptVersion& Version(Interpreter& in) { return *in.version; }

const LineRecord& RecordOf(Interpreter& in, std::int32_t index) {
  return RecordOf(Version(in), index);
}

[[noreturn]] void UnknownCommand(Interpreter& in, std::int32_t index) {
  ReportError(in, "Unknown Command \"" + LowerAscii(HeadWord(LineAt(Version(in), index))) + "\"");
}

// --- assignments ---

// Assignment line [index] the first time it runs, and every time in the form AssignByName:
// the right side evaluated, then given to the variable. When the right side starts with the
// variable itself, the rest is appended to its value where it stands. A line whose name is
// one byte other than a blank takes, once its variable is found, the form that goes to its
// slot.
[[gnu::noinline]] void AssignInFull(Interpreter& in, ScriptVersion& version, RunState& run,
                                    LineRecord& record, std::int32_t index) {
  const std::array<std::string_view, 2> sides = SidesOf(LineAt(version, index));
  if (record.kind == LineKind::Assignment) {
    record.expression = version.expressions.Compile(sides[1]);
    record.kind = LineKind::AssignByName;
  }
  // The name follows the "%".
  const std::string_view name = sides[0].empty() ? sides[0] : sides[0].substr(1);
  const bool oneByte = name.size() == 1 && name[0] != ' ';
  char first = 0;
  if (oneByte && version.expressions.PieceCount(record.expression) > 1 &&
      version.expressions.IsVariable(record.expression, 0, first) &&
      LowerAsciiChar(first) == LowerAsciiChar(name[0])) {
    const int slot = VariableSlot(in, name[0]);
    if (slot >= 0) {
      record.kind = LineKind::AppendToSlot;
      record.slot = static_cast<std::uint8_t>(slot);
      GuardStack(in);
      Value rest;
      version.expressions.EvaluateFrom(in, record.expression, 1, rest);
      const std::string_view more = rest.Text();
      CheckTextLength(in, VariableText(in, slot).size() + more.size());
      AppendToVariable(in, slot, more);
      return;
    }
  }
  Value& value = run.value;
  version.expressions.Evaluate(in, record.expression, value);
  AssignValue(in, name, value);
  if (oneByte) {
    const int slot = VariableSlot(in, name[0]);
    if (slot >= 0) {
      record.kind = KindFor(LineKind::AssignToSlot, record.expression);
      record.slot = static_cast<std::uint8_t>(slot);
    }
  }
}

// An AppendToSlot line: the rest of the right side appended to the variable's value.
[[gnu::noinline]] void AppendToSlot(Interpreter& in, ScriptVersion& version, LineRecord& record) {
  GuardStack(in);
  Value rest;
  version.expressions.EvaluateFrom(in, record.expression, 1, rest);
  const std::string_view more = rest.Text();
  CheckTextLength(in, VariableText(in, record.slot).size() + more.size());
  AppendToVariable(in, record.slot, more);
}

// An AssignToSlot line, and one of its kinds for an operation on whole numbers when the right
// side has no whole number to give: the right side evaluated, then given to the variable. Its
// kind follows what its expression has become.
[[gnu::noinline]] void AssignValueToSlot(Interpreter& in, ScriptVersion& version, RunState& run,
                                         LineRecord& record) {
  Value& value = run.value;
  version.expressions.Evaluate(in, record.expression, value);
  record.kind = KindFor(LineKind::AssignToSlot, record.expression);
  AssignValueAt(in, record.slot, value);
}

// --- commands ---

// Command line [index] of a row compiled, the first time it runs: the steps that need no run
// are taken in the row's order and the fields that the row evaluates compiled, up to the
// first step that would report an error (the run meets it again in its place).
[[gnu::noinline]] void CompileCommand(ScriptVersion& version, LineRecord& record,
                                      std::int32_t index) {
  const CommandRow& row = kCommands[record.row];
  const std::string_view line = LineAt(version, index);
  LineFields views;
  CutFields(row, line, HeadWord(line), views);
  std::array<ExpressionRef, kMaxFields> evaluations;
  size_t count = 0;
  std::uint8_t evaluated = 0;
  for (const Prepare& step : row.steps) {
    const auto f = static_cast<size_t>(step.field);
    if (step.step == Step::Trim) {
      views[f] = TrimSpaces(views[f]);
    } else if (step.step == Step::Unquote) {
      const std::optional<std::string_view> unquoted = TryUnquoted(views[f]);
      if (!unquoted) break;
      views[f] = *unquoted;
    } else {
      evaluations[count++] = version.expressions.Compile(views[f]);
      evaluated = static_cast<std::uint8_t>(f);
    }
  }
  if (row.fieldCount == 1 && count == 1) {
    record.field = evaluated;
    record.expression = evaluations[0];
    record.kind = KindFor(record.kind == LineKind::If       ? LineKind::IfEvaluating
                          : row.check == LineCheck::LoopEnd ? LineKind::UntilEvaluating
                                                            : LineKind::CommandEvaluating,
                          record.expression);
    return;
  }
  record.kind = LineKind::CommandSteps;
  record.firstEvaluation = version.fieldExpressions.AddTogether(
      std::span<const ExpressionRef>(evaluations.data(), count));
}

// A CommandSteps line: its fields cut from the line and prepared by its row's steps in their
// order, then its handler.
[[gnu::noinline]] void RunCommandSteps(Interpreter& in, ScriptVersion& version, RunState& run,
                                       const LineRecord& record, std::int32_t index) {
  const CommandRow& row = kCommands[record.row];
  const std::string_view line = LineAt(version, index);
  LineFields views;
  CutFields(row, line, HeadWord(line), views);
  CommandArgs& args = run.args;
  args.tag = row.tag;
  std::uint32_t next = record.firstEvaluation;
  PerField<bool> made{};
  for (const Prepare& step : row.steps) {
    const auto f = static_cast<size_t>(step.field);
    switch (step.step) {
      case Step::Trim: views[f] = TrimSpaces(views[f]); break;
      case Step::Unquote: views[f] = Unquoted(in, views[f]); break;
      case Step::Evaluate:
        version.expressions.Evaluate(in, version.fieldExpressions[next++], args.field[f]);
        made[f] = true;
        break;
    }
  }
  for (size_t f = 1; f <= static_cast<size_t>(row.fieldCount); ++f)
    if (!made[f]) args.field[f].SetView(views[f]);
  row.handler(in, run, args);
}

// A CommandEvaluating or IfEvaluating line: its one field evaluated, a whole number where
// the evaluation gives one on whole numbers, then its handler.
[[gnu::noinline]] void RunCommandEvaluating(Interpreter& in, ScriptVersion& version, RunState& run,
                                            LineRecord& record) {
  const CommandRow& row = kCommands[record.row];
  run.args.tag = row.tag;
  Value& field = run.args.field[record.field];
  std::int32_t number;
  if (version.expressions.EvaluateWhole(in, record.expression, number)) [[likely]] {
    field.SetNumber(number);
  } else {
    version.expressions.Evaluate(in, record.expression, field);
  }
  row.handler(in, run, run.args);
}

// An IfEvaluating or UntilEvaluating line, and one of their kinds for an operation on whole
// numbers when the expression has no whole number to give: the field evaluated, then the
// handler. Its kind follows what its expression has become.
[[gnu::noinline]] void EvaluateThenHandle(Interpreter& in, ScriptVersion& version, RunState& run,
                                          LineRecord& record) {
  const CommandRow& row = kCommands[record.row];
  run.args.tag = row.tag;
  version.expressions.Evaluate(in, record.expression, run.args.field[record.field]);
  record.kind = KindFor(GeneralKindOf(record.kind), record.expression);
  row.handler(in, run, run.args);
}

// [carryOut], which may call a handler, with the line after the current one, [next], in the
// run's state, where the handlers read and set it.
template <typename C>
[[gnu::always_inline]] inline void WithHandlers(RunState& run, std::int32_t& next, C&& carryOut) {
  run.nextLine = next;
  carryOut();
  next = run.nextLine;
}

// The lines of the kinds for operations on whole numbers, of the operation [op]: the number
// of the call on the whole numbers its arguments are, else the general kind's way.
template <WholeOp op>
[[gnu::always_inline]] inline void IfOnWholes(Interpreter& in, ScriptVersion& version,
                                              RunState& run, LineRecord& record,
                                              std::int32_t& next) {
  if (!run.running) return SkipIf(in, run);
  std::int32_t number;
  if (version.expressions.EvaluateWhole<op>(in, record.expression, number)) [[likely]]
    return If(in, run, number);
  WithHandlers(run, next, [&] { EvaluateThenHandle(in, version, run, record); });
}
template <WholeOp op>
[[gnu::always_inline]] inline void AssignOnWholes(Interpreter& in, ScriptVersion& version,
                                                  RunState& run, LineRecord& record) {
  if (!run.running) return;
  std::int32_t number;
  if (version.expressions.EvaluateWhole<op>(in, record.expression, number)) [[likely]]
    return AssignNumberAt(in, record.slot, number);
  AssignValueToSlot(in, version, run, record);
}
template <WholeOp op>
[[gnu::always_inline]] inline void UntilOnWholes(Interpreter& in, ScriptVersion& version,
                                                 RunState& run, LineRecord& record,
                                                 std::int32_t& next) {
  if (!run.running) return;
  std::int32_t number;
  if (version.expressions.EvaluateWhole<op>(in, record.expression, number)) [[likely]]
    return Until(in, run, number, next);
  WithHandlers(run, next, [&] { EvaluateThenHandle(in, version, run, record); });
}

// A command line the first time it runs: compiled, then carried out in its form.
[[gnu::noinline]] void RunNewCommand(Interpreter& in, ScriptVersion& version, RunState& run,
                                     LineRecord& record, std::int32_t index) {
  // "if" while running, and "else" or "end" with no open block, are commands too.
  if (record.row == kNoRow) UnknownCommand(in, index);
  CompileCommand(version, record, index);
  if (record.kind == LineKind::CommandSteps)
    return RunCommandSteps(in, version, run, record, index);
  RunCommandEvaluating(in, version, run, record);
}

// --- the line loop ---

// A label line: the end of a run from the top, else whether the lines after it run.
[[gnu::noinline]] void LabelLine(ScriptVersion& version, RunState& run, std::string_view startLabel,
                                 std::int32_t index) {
  if (run.startLabel.empty()) {
    run.nextLine = static_cast<std::int32_t>(version.lines.size());
    run.endedAtLabel = true;
  } else {
    run.running = EqualsIgnoringAsciiCase(LineAt(version, index).substr(1), startLabel);
  }
}

// An "else" line: the innermost open block flipped where it is live; with no open block, a
// command that is none.
void ElseLine(Interpreter& in, RunState& run, std::int32_t index) {
  if (run.ifCount != 0) {
    if (run.ifs[run.ifCount - 1].live) run.running = !run.ifs[run.ifCount - 1].truth;
    return;
  }
  if (run.running) UnknownCommand(in, index);
}
// An "end" line: the innermost open block closed; with no open block, a command that is none.
void EndLine(Interpreter& in, RunState& run, std::int32_t index) {
  if (run.ifCount != 0) {
    if (run.ifs[--run.ifCount].live) run.running = true;
    return;
  }
  if (run.running) UnknownCommand(in, index);
}

// The lines of [version] from run.nextLine on, to the end of the run, each told to the
// watcher where there is one: Before each line, After each line that was handled while the
// run goes on. What kind of line a line is decides, with the open blocks, how it is carried
// out. [next], the line after the current one, is kept apart from the run's state while the
// line's own work needs no handler; a handler finds it in the run's state and may change it
// there.
//
// Each kind's work has a place of its own in the function (labels as values, which GCC and
// Clang take) and ends by dispatching the line after it from there, with no comparison but
// the watcher's (the record past the last line ends the run): the processor learns what
// follows each kind of line, as it does not at one dispatch that every line shares.
[[gnu::noinline]] void RunLines(Interpreter& in, ScriptVersion& version, RunState& run,
                                std::string_view startLabel) {
  // The places of the kinds, in the order of LineKind, then the place that tells a line to
  // the watcher.
  static const void* const kWork[] = {&&Unknown,
                                      &&EndOfRun,
                                      &&Empty,
                                      &&Label,
                                      &&Else,
                                      &&End,
                                      &&If,
                                      &&IfEvaluating,
                                      &&Assignment,
                                      &&AssignToSlot,
                                      &&AppendToSlot,
                                      &&AssignByName,
                                      &&Command,
                                      &&CommandEvaluating,
                                      &&UntilEvaluating,
                                      &&CommandSteps,
                                      &&IfSum,
                                      &&IfDiff,
                                      &&IfProd,
                                      &&IfDiv,
                                      &&IfEqual,
                                      &&IfGreater,
                                      &&AssignSum,
                                      &&AssignDiff,
                                      &&AssignProd,
                                      &&AssignDiv,
                                      &&AssignEqual,
                                      &&AssignGreater,
                                      &&UntilSum,
                                      &&UntilDiff,
                                      &&UntilProd,
                                      &&UntilDiv,
                                      &&UntilEqual,
                                      &&UntilGreater,
                                      &&Watched};
  constexpr std::size_t kWatched = static_cast<std::size_t>(LineKind::UntilGreater) + 1;
  static_assert(std::size(kWork) == kWatched + 1, "every kind of line has its place");

  // The records stay where they are for the whole run.
  LineRecord* const records = version.records.data();
  std::int32_t next = run.nextLine;
  std::int32_t index = 0;
  LineRecord* record = nullptr;
  // The line told to the watcher and not handled yet, or -1.
  std::int32_t told = -1;
  // The place of the next line's work: its kind's, or the watcher's while there is one.
  const auto nextLine = [&]() -> const void* {
    index = next++;
    in.state.CurrentLine = index;
    record = &records[index];
    const std::size_t kind = static_cast<std::size_t>(record->kind);
    return kWork[in.watcher == nullptr ? kind : kWatched];
  };
  const auto withHandlers = [&](auto&& carryOut) { WithHandlers(run, next, carryOut); };

  goto* nextLine();
Watched:
  if (told >= 0 && !run.endedAtLabel) in.watcher->After(in, told);
  told = -1;
  if (record->kind != LineKind::EndOfRun) {
    in.watcher->Before(in, index, run.running);
    told = index;
  }
  goto* kWork[static_cast<std::size_t>(record->kind)];
Unknown:
  Classify(version, index);
  goto* kWork[static_cast<std::size_t>(record->kind)];
Empty:
  goto* nextLine();
Label:
  withHandlers([&] { LabelLine(version, run, startLabel, index); });
  goto* nextLine();
Else:
  ElseLine(in, run, index);
  goto* nextLine();
End:
  EndLine(in, run, index);
  goto* nextLine();
If:
  if (!run.running) {
    SkipIf(in, run);
  } else {
    withHandlers([&] { RunNewCommand(in, version, run, *record, index); });
  }
  goto* nextLine();
IfEvaluating:
  if (!run.running) {
    SkipIf(in, run);
  } else {
    withHandlers([&] { EvaluateThenHandle(in, version, run, *record); });
  }
  goto* nextLine();
Assignment:
AssignByName:
  if (run.running) AssignInFull(in, version, run, *record, index);
  goto* nextLine();
AssignToSlot:
  if (run.running) AssignValueToSlot(in, version, run, *record);
  goto* nextLine();
AppendToSlot:
  if (run.running) AppendToSlot(in, version, *record);
  goto* nextLine();
Command:
  if (run.running) withHandlers([&] { RunNewCommand(in, version, run, *record, index); });
  goto* nextLine();
CommandEvaluating:
  if (run.running) withHandlers([&] { RunCommandEvaluating(in, version, run, *record); });
  goto* nextLine();
UntilEvaluating:
  if (run.running) withHandlers([&] { EvaluateThenHandle(in, version, run, *record); });
  goto* nextLine();
CommandSteps:
  if (run.running) withHandlers([&] { RunCommandSteps(in, version, run, *record, index); });
  goto* nextLine();
IfSum:
  IfOnWholes<WholeOp::Sum>(in, version, run, *record, next);
  goto* nextLine();
IfDiff:
  IfOnWholes<WholeOp::Diff>(in, version, run, *record, next);
  goto* nextLine();
IfProd:
  IfOnWholes<WholeOp::Prod>(in, version, run, *record, next);
  goto* nextLine();
IfDiv:
  IfOnWholes<WholeOp::Div>(in, version, run, *record, next);
  goto* nextLine();
IfEqual:
  IfOnWholes<WholeOp::Equal>(in, version, run, *record, next);
  goto* nextLine();
IfGreater:
  IfOnWholes<WholeOp::Greater>(in, version, run, *record, next);
  goto* nextLine();
AssignSum:
  AssignOnWholes<WholeOp::Sum>(in, version, run, *record);
  goto* nextLine();
AssignDiff:
  AssignOnWholes<WholeOp::Diff>(in, version, run, *record);
  goto* nextLine();
AssignProd:
  AssignOnWholes<WholeOp::Prod>(in, version, run, *record);
  goto* nextLine();
AssignDiv:
  AssignOnWholes<WholeOp::Div>(in, version, run, *record);
  goto* nextLine();
AssignEqual:
  AssignOnWholes<WholeOp::Equal>(in, version, run, *record);
  goto* nextLine();
AssignGreater:
  AssignOnWholes<WholeOp::Greater>(in, version, run, *record);
  goto* nextLine();
UntilSum:
  UntilOnWholes<WholeOp::Sum>(in, version, run, *record, next);
  goto* nextLine();
UntilDiff:
  UntilOnWholes<WholeOp::Diff>(in, version, run, *record, next);
  goto* nextLine();
UntilProd:
  UntilOnWholes<WholeOp::Prod>(in, version, run, *record, next);
  goto* nextLine();
UntilDiv:
  UntilOnWholes<WholeOp::Div>(in, version, run, *record, next);
  goto* nextLine();
UntilEqual:
  UntilOnWholes<WholeOp::Equal>(in, version, run, *record, next);
  goto* nextLine();
UntilGreater:
  UntilOnWholes<WholeOp::Greater>(in, version, run, *record, next);
  goto* nextLine();
EndOfRun:
  run.nextLine = index;
}

}  // namespace

std::span<const CommandRow> CommandTable() { return kCommands; }

const CommandRow* FindCommand(std::string_view word) {
  const std::uint8_t row = FindRow(word);
  return row == kNoRow ? nullptr : &kCommands[row];
}

const char* KindWord(ControlKind kind) { return kKindWords[static_cast<int>(kind)]; }

std::optional<ControlKind> ControlKindOf(const CommandRow& row) {
  if (row.check != LineCheck::Control) return std::nullopt;
  return static_cast<ControlKind>(row.tag);
}

std::string_view ArgumentText(const CommandRow& row, std::string_view line, std::string_view word) {
  switch (row.text) {
    case ArgText::None: break;
    case ArgText::Line: return line;
    case ArgText::Rest: return TrimSpaces(line.substr(word.size()));
    case ArgText::Tail: return word.size() + 1 < line.size() ? line.substr(word.size() + 1) : "";
  }
  return {};
}

LineShape ShapeLine(std::string_view stored) {
  LineShape shape;
  shape.line = TrimSpaces(stored);
  shape.head = HeadWord(shape.line);
  std::uint8_t row = kNoRow;
  shape.kind = KindOf(shape.line, row);
  if (shape.kind == LineShape::Kind::Assignment) {
    const std::array<std::string_view, 2> sides = SidesOf(shape.line);
    shape.fields[1] = sides[0];
    shape.fields[2] = sides[1];
  } else if (row != kNoRow) {
    shape.row = &kCommands[row];
    CutFields(*shape.row, shape.line, shape.head, shape.fields);
  }
  return shape;
}

// The version that the lines just loaded belong to: the last run's when they are equal to
// its lines (the run then holds the kept text), else a new one.
void TakeVersion(Interpreter& in) {
  ScriptLineList& lines = in.state.ScriptLines;
  if (in.version && in.version->lines.SameText(lines)) {
    lines = in.version->lines;
    return;
  }
  in.version.reset();
  in.version = std::make_shared<ScriptVersion>(lines);
}

// The lines of the last run stay in ScriptLines until LoadScript replaces them, so that lines
// that have not changed are taken as they are.
void Start(Interpreter& in, std::string_view label) {
  LoadScript(in);
  TakeVersion(in);
  RunState run;
  run.startLabel = std::string(label);
  run.running = label.empty();
  // Label lines match the start label without regard to case or its outer blanks.
  const std::string_view startLabel = TrimSpaces(run.startLabel);
  RunLines(in, Version(in), run, startLabel);
}

void ButtonClick(Interpreter& in, Control& button) {
  if (!InTable(in.state.controls, ControlKind::Button, button)) return;
  const std::optional<int> status =
      RunStep(in, RunPlace::ButtonRun, [&in, &button] { Start(in, button.Name()); });
  if (status) in.platform.toolkit.EndProgram(*status);
}

}  // namespace zr
