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

// What one stored line is, worked out the first time a run meets it and kept with the lines.
struct LineRecord {
  using Kind = LineShape::Kind;  // Unknown: not yet looked at
  static constexpr std::uint32_t kNone = UINT32_MAX;
  Kind kind = Kind::Unknown;
  // The index of the row of the line's head word in the table of command words, or kNoRow.
  std::uint8_t row = 0;
  // An assignment or a command line: its entry in what the version has worked out for the
  // lines that ran, kNone before the line ran.
  std::uint32_t index = kNone;
};
constexpr std::uint8_t kNoRow = UINT8_MAX;

}  // namespace

// The whole-number form of a line that has run once and not looked for one yet, and of a
// command line that has not run yet: a line that runs only once never needs one.
constexpr std::uint32_t kNotLookedFor = kNoWholeForm - 1;
constexpr std::uint32_t kNotRun = kNoWholeForm - 2;
// Whether [whole] is a line's form.
constexpr bool IsWholeForm(std::uint32_t whole) { return whole < kNotRun; }

// A step of preparing a command line's fields that has to wait for the run: an evaluation,
// a trim or a quote removal on a field that an evaluation made, or the quotation error of a
// field's quotes, met at its place among the steps.
struct FieldStep {
  enum class Kind : std::uint8_t { Evaluate, EvaluateAgain, Trim, Unquote, QuotationError };
  Kind kind = Kind::Evaluate;
  std::uint8_t field = 0;
  ExpressionRef expression;
};

// A command line as the run carries it out: its row, the texts of its fields as the steps
// that need no run make them (parts of the line), and the steps left for the run. The fields
// that an evaluation makes before any step reads them are not set beforehand: bit f of
// [given] is set for each field f that is.
struct CompiledCommand {
  std::uint8_t row = 0;
  std::uint8_t stepCount = 0;
  std::uint8_t given = 0;
  // Whether the one step left to the run is an evaluation, and no field is given.
  bool oneEvaluation = false;
  // For such a command, the whole-number form of its evaluation, looked for when it runs
  // again: kNotRun or kNotLookedFor before, kNoWholeForm when it has none.
  std::uint32_t whole = kNotRun;
  PerField<ScriptLineList::Span> fields{};
  std::array<FieldStep, kMaxFields + 1> steps{};
};

// An assignment line: the name after the "%" (a part of the line) and the right side.
struct CompiledAssignment {
  ScriptLineList::Span name;
  ExpressionRef value;
  // A name of one byte other than a blank names one slot, kept here once a run has found it
  // (a slot stays its variable's; -1 before); the right side may start with the variable
  // itself, and go on.
  char byte = 0;
  bool oneByte = false;
  bool appends = false;
  std::int8_t slot = -1;
  // The whole-number form of the right side, looked for once the line runs again:
  // kNotLookedFor before, kNoWholeForm when it has none.
  std::uint32_t whole = kNotLookedFor;
};

// The lines of one run and what is derived from them. A run whose lines are equal to the
// last run's takes the last run's version as it stands.
struct ScriptVersion {
  explicit ScriptVersion(ScriptLineList l)
      : lines(std::move(l)), text(lines.Text()), records(lines.size()), expressions(text) {}
  std::string_view TextAt(ScriptLineList::Span span) const {
    return std::string_view(text.data() + span.begin, span.end - span.begin);
  }
  ScriptLineList::Span SpanOf(std::string_view part) const {
    const auto begin = part.empty() ? 0 : static_cast<std::uint32_t>(part.data() - text.data());
    return {begin, begin + static_cast<std::uint32_t>(part.size())};
  }

  ScriptLineList lines;
  std::string_view text;  // the text of the lines, which they keep
  std::vector<LineRecord> records;
  // What the lines that ran compile to.
  CompiledExpressions expressions;
  Blocks<CompiledAssignment> assignments;
  Blocks<CompiledCommand> commands;
};

namespace {

// --- the control-flow words ---

void IfWord(Interpreter& in, RunState& run, F a) {
  Value& v = a.field[1];
  if (!v.Numeric()) ReportError(in, "ERROR - IF requires boolean condition");
  // A number's text has no blanks around it.
  const std::int32_t n = v.IsNumber() ? v.Integer() : ToInteger(TrimSpaces(v.Text()));
  // A number other than the two truth values would leave the branch undecided.
  if (n != kTrue && n != kFalse) ReportError(in, "ERROR - IF requires boolean condition");
  if (run.ifCount == kIfCapacity) ReportError(in, "ERROR - Too many nested IF blocks (at most 16)");
  run.ifs[run.ifCount++] = IfLevel{true, n == kTrue};
  if (n == kFalse) run.running = false;
}

void RepeatWord(Interpreter& in, RunState& run, F) {
  if (run.loopCount == kLoopCapacity) ReportError(in, "ERROR - Too many nested loops (at most 15)");
  run.loops[run.loopCount++] = LoopLevel{in.state.CurrentLine + 1, run.ifCount};
}

void UntilWord(Interpreter& in, RunState& run, F a) {
  const std::int32_t n = a.field[1].Integer();
  if (run.loopCount == 0) ReportError(in, "ERROR - Until without repeat");
  if (n == kTrue) {
    --run.loopCount;
  } else if (n == kFalse) {
    run.nextLine = run.loops[run.loopCount - 1].bodyStart;
  }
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
    if (record.kind == LineRecord::Kind::Label) break;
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
constexpr CommandRow ControlRow(std::string_view word, ControlKind kind) {
  return Row(word, Rest, 0, 1, Steps(), ControlCreationLine, LineCheck::Control,
             static_cast<int>(kind));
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
    ControlRow("bitmap", ControlKind::Bitmap),
    ControlRow("button", ControlKind::Button),
    ControlRow("check", ControlKind::Check),
    ControlRow("combo", ControlKind::Combo),
    ControlRow("edit", ControlKind::Edit),
    ControlRow("listbox", ControlKind::ListBox),
    ControlRow("progress", ControlKind::Progress),
    ControlRow("radio", ControlKind::Radio),
    ControlRow("text", ControlKind::Text),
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

// Every command row leaves at most one step per field and a quotation error to the run.
constexpr bool StepsFit() {
  for (const CommandRow& row : kCommands) {
    size_t left = 0;
    PerField<bool> made{};
    for (const Prepare& step : row.steps) {
      if (step.step == Step::Evaluate || made[static_cast<size_t>(step.field)]) ++left;
      if (step.step == Step::Evaluate) made[static_cast<size_t>(step.field)] = true;
    }
    if (left + 1 > kMaxFields + 1) return false;
  }
  return true;
}
static_assert(StepsFit(), "the steps that a command line leaves to the run fit its record");

// Command line [line] of [row] compiled: the steps that need no run are taken now, in the
// row's order, up to the first one that would report an error, which is left to the run in
// its place.
CompiledCommand CompileCommand(ScriptVersion& version, std::uint8_t rowIndex,
                               std::string_view line) {
  const CommandRow& row = kCommands[rowIndex];
  LineFields views;
  CutFields(row, line, HeadWord(line), views);
  CompiledCommand command;
  command.row = rowIndex;
  PerField<bool> made{};
  const auto leave = [&](FieldStep::Kind kind, int field, ExpressionRef e = {}) {
    command.steps[command.stepCount++] = FieldStep{kind, static_cast<std::uint8_t>(field), e};
  };
  for (const Prepare& step : row.steps) {
    const auto f = static_cast<size_t>(step.field);
    if (made[f]) {
      // A field that an evaluation made is known only to the run.
      leave(step.step == Step::Trim      ? FieldStep::Kind::Trim
            : step.step == Step::Unquote ? FieldStep::Kind::Unquote
                                         : FieldStep::Kind::EvaluateAgain,
            step.field);
      continue;
    }
    switch (step.step) {
      case Step::Trim: views[f] = TrimSpaces(views[f]); break;
      case Step::Unquote: {
        const std::optional<std::string_view> unquoted = TryUnquoted(views[f]);
        if (!unquoted) {
          leave(FieldStep::Kind::QuotationError, step.field);
          goto done;
        }
        views[f] = *unquoted;
        break;
      }
      case Step::Evaluate:
        leave(FieldStep::Kind::Evaluate, step.field, version.expressions.Compile(views[f]));
        made[f] = true;
        break;
    }
  }
done:
  // A field whose first step left to the run is an evaluation of it is made by that step.
  PerField<bool> evaluatedFirst{};
  PerField<bool> seen{};
  for (std::uint8_t i = 0; i < command.stepCount; ++i) {
    const FieldStep& step = command.steps[i];
    if (step.kind == FieldStep::Kind::QuotationError) break;
    if (!seen[step.field]) evaluatedFirst[step.field] = step.kind == FieldStep::Kind::Evaluate;
    seen[step.field] = true;
  }
  for (size_t f = 1; f <= static_cast<size_t>(row.fieldCount); ++f) {
    command.fields[f] = version.SpanOf(views[f]);
    if (!evaluatedFirst[f]) command.given |= static_cast<std::uint8_t>(1u << f);
  }
  command.oneEvaluation = command.stepCount == 1 &&
                          command.steps[0].kind == FieldStep::Kind::Evaluate && command.given == 0;
  return command;
}

// The steps of [command] left to the run, in their order, on the fields in [args].
[[gnu::noinline]] void RunSteps(Interpreter& in, ScriptVersion& version, CommandArgs& args,
                                const CompiledCommand& command) {
  for (std::uint8_t i = 0; i < command.stepCount; ++i) {
    const FieldStep& step = command.steps[i];
    Value& field = args.field[step.field];
    switch (step.kind) {
      case FieldStep::Kind::Evaluate:
        version.expressions.Evaluate(in, step.expression, field);
        break;
      case FieldStep::Kind::EvaluateAgain:
        field.SetOwn(EvaluateExpression(in, field.Text()));
        break;
      case FieldStep::Kind::Trim: field.SetView(TrimSpaces(field.Text())); break;
      case FieldStep::Kind::Unquote: field.SetView(Unquoted(in, field.Text())); break;
      case FieldStep::Kind::QuotationError: ReportError(in, "ERROR - Quotation error");
    }
  }
}

// The fields of [command] that are set before its steps, as parts of the line.
[[gnu::noinline]] void GiveFields(ScriptVersion& version, CommandArgs& args,
                                  const CompiledCommand& command) {
  for (unsigned given = command.given; given != 0; given &= given - 1) {
    const auto f = static_cast<size_t>(std::countr_zero(given));
    args.field[f].SetView(version.TextAt(command.fields[f]));
  }
}

// Carries out [command]: its fields prepared by the steps left to the run, then its
// handler.
[[gnu::noinline]] void RunCommandInFull(Interpreter& in, ScriptVersion& version, RunState& run,
                                        const CompiledCommand& command) {
  const CommandRow& row = kCommands[command.row];
  CommandArgs& args = run.args;
  args.tag = row.tag;
  if (command.given != 0) GiveFields(version, args, command);
  RunSteps(in, version, args, command);
  row.handler(in, run, args);
}

// RunCommandInFull, with the common case straight: a command whose one step left to the run
// is an evaluation, and no field given; a number from the evaluation's whole-number form
// where it has one.
void RunCommand(Interpreter& in, ScriptVersion& version, RunState& run, CompiledCommand& command) {
  if (!command.oneEvaluation) return RunCommandInFull(in, version, run, command);
  const CommandRow& row = kCommands[command.row];
  run.args.tag = row.tag;
  Value& field = run.args.field[command.steps[0].field];
  std::int32_t number;
  if (IsWholeForm(command.whole) && version.expressions.EvaluateWhole(in, command.whole, number))
      [[likely]] {
    field.SetNumber(number);
  } else {
    version.expressions.Evaluate(in, command.steps[0].expression, field);
    // The second run looks for the form.
    if (command.whole == kNotRun) {
      command.whole = kNotLookedFor;
    } else if (command.whole == kNotLookedFor) {
      command.whole = version.expressions.WholeFormOf(command.steps[0].expression);
    }
  }
  row.handler(in, run, run.args);
}

// The version of the script that the current run's lines belong to.
ScriptVersion& Version(Interpreter& in) { return *in.version; }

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
const LineRecord& Classify(ScriptVersion& version, std::int32_t index) {
  LineRecord& record = version.records[static_cast<size_t>(index)];
  record.kind = KindOf(TrimSpaces(version.lines[static_cast<size_t>(index)]), record.row);
  return record;
}

// What assignment line [index] compiles to, the first time it runs.
CompiledAssignment& AssignmentOf(ScriptVersion& version, std::int32_t index) {
  LineRecord& record = version.records[static_cast<size_t>(index)];
  if (record.index != LineRecord::kNone) return version.assignments[record.index];
  const std::string_view line = TrimSpaces(version.lines[static_cast<size_t>(index)]);
  // The name follows the "%".
  const std::array<std::string_view, 2> sides = SidesOf(line);
  const std::string_view name = sides[0].empty() ? sides[0] : sides[0].substr(1);
  CompiledAssignment assignment;
  assignment.name = version.SpanOf(name);
  assignment.value = version.expressions.Compile(sides[1]);
  assignment.oneByte = name.size() == 1 && name[0] != ' ';
  char first = 0;
  if (assignment.oneByte) {
    assignment.byte = name[0];
    assignment.appends = CompiledExpressions::PieceCount(assignment.value) > 1 &&
                         version.expressions.IsVariable(assignment.value, 0, first) &&
                         LowerAsciiChar(first) == LowerAsciiChar(name[0]);
  }
  record.index = version.assignments.Add(assignment);
  return version.assignments[record.index];
}

// What command line [index] compiles to, the first time it runs.
CompiledCommand& CommandOf(ScriptVersion& version, std::int32_t index) {
  LineRecord& record = version.records[static_cast<size_t>(index)];
  if (record.index != LineRecord::kNone) return version.commands[record.index];
  const std::string_view line = TrimSpaces(version.lines[static_cast<size_t>(index)]);
  record.index = version.commands.Add(CompileCommand(version, record.row, line));
  return version.commands[record.index];
}

// An assignment: the right side evaluated, then given to the variable. When the right side
// starts with the variable itself, the rest is appended to its value where it stands.
[[gnu::noinline]] void RunAssignmentInFull(Interpreter& in, ScriptVersion& version, RunState& run,
                                           CompiledAssignment& line) {
  if (line.appends) {
    const int slot = VariableSlot(in, line.byte);
    if (slot >= 0) {
      GuardStack(in);
      Value rest;
      version.expressions.EvaluateFrom(in, line.value, 1, rest);
      const std::string_view more = rest.Text();
      CheckTextLength(in, VariableText(in, slot).size() + more.size());
      AppendToVariable(in, slot, more);
      return;
    }
  }
  Value& value = run.value;
  version.expressions.Evaluate(in, line.value, value);
  if (line.oneByte) {
    const int slot = VariableSlot(in, line.byte);
    if (slot >= 0) {
      line.slot = static_cast<std::int8_t>(slot);
      return AssignValueAt(in, slot, value);
    }
  }
  AssignValue(in, version.TextAt(line.name), value);
}

// RunAssignmentInFull, with the common case straight: a line that gives its variable a value,
// the variable's slot found, by the right side's whole-number form where it has one.
void RunAssignment(Interpreter& in, ScriptVersion& version, RunState& run,
                   CompiledAssignment& line) {
  if (line.appends || line.slot < 0) [[unlikely]]
    return RunAssignmentInFull(in, version, run, line);
  std::int32_t number;
  if (IsWholeForm(line.whole) && version.expressions.EvaluateWhole(in, line.whole, number))
      [[likely]]
    return AssignNumberAt(in, line.slot, number);
  Value& value = run.value;
  version.expressions.Evaluate(in, line.value, value);
  AssignValueAt(in, line.slot, value);
  // The first run went the full path; this second one looks for the form.
  if (line.whole == kNotLookedFor) line.whole = version.expressions.WholeFormOf(line.value);
}

// What stored line [index] is, worked out the first time any run meets it.
inline const LineRecord& RecordOf(ScriptVersion& version, std::int32_t index) {
  const LineRecord& record = version.records[static_cast<size_t>(index)];
  if (record.kind != LineRecord::Kind::Unknown) return record;
  return Classify(version, index);
}

const LineRecord& RecordOf(Interpreter& in, std::int32_t index) {
  return RecordOf(Version(in), index);
}

[[noreturn]] void UnknownCommand(Interpreter& in, std::int32_t index) {
  const std::string_view line = TrimSpaces(in.state.ScriptLines[static_cast<size_t>(index)]);
  ReportError(in, "Unknown Command \"" + LowerAscii(HeadWord(line)) + "\"");
}

// Carries out line CurrentLine: what kind of line it is decides, with the open blocks.
void HandleLine(Interpreter& in, ScriptVersion& version, RunState& run,
                std::string_view startLabel) {
  const std::int32_t index = in.state.CurrentLine;
  const LineRecord& record = RecordOf(version, index);
  using Kind = LineRecord::Kind;
  switch (record.kind) {
    case Kind::Unknown:
    case Kind::Empty: return;
    case Kind::Label:
      if (run.startLabel.empty()) {
        run.nextLine = INT32_MAX;
      } else {
        run.running = EqualsIgnoringAsciiCase(
            TrimSpaces(version.lines[static_cast<size_t>(index)]).substr(1), startLabel);
      }
      return;
    case Kind::If:
      if (run.running) break;
      if (run.ifCount == kIfCapacity)
        ReportError(in, "ERROR - Too many nested IF blocks (at most 16)");
      run.ifs[run.ifCount++] = IfLevel{false, false};
      return;
    case Kind::Else:
      if (run.ifCount == 0) break;
      if (run.ifs[run.ifCount - 1].live) run.running = !run.ifs[run.ifCount - 1].truth;
      return;
    case Kind::End:
      if (run.ifCount == 0) break;
      if (run.ifs[--run.ifCount].live) run.running = true;
      return;
    case Kind::Assignment:
    case Kind::Command: break;
  }

  if (!run.running) return;

  if (record.kind == Kind::Assignment) {
    RunAssignment(in, version, run, AssignmentOf(version, index));
    return;
  }

  // "if" while running, and "else" or "end" with no open block, are commands too.
  if (record.row == kNoRow) UnknownCommand(in, index);
  RunCommand(in, version, run, CommandOf(version, index));
}

// Line [index] of the run: a line compiled when it last ran (an assignment, or a command, "if"
// among them) is carried out as compiled while the run is running; the others are looked at
// first.
[[gnu::always_inline]] inline void CarryOut(Interpreter& in, ScriptVersion& version, RunState& run,
                                            std::string_view startLabel, std::int32_t index) {
  const LineRecord& record = version.records[static_cast<size_t>(index)];
  if (run.running && record.index != LineRecord::kNone) {
    if (record.kind == LineRecord::Kind::Assignment) {
      RunAssignment(in, version, run, version.assignments[record.index]);
    } else {
      RunCommand(in, version, run, version.commands[record.index]);
    }
    return;
  }
  HandleLine(in, version, run, startLabel);
}

}  // namespace

std::span<const CommandRow> CommandTable() { return kCommands; }

const CommandRow* FindCommand(std::string_view word) {
  const std::uint8_t row = FindRow(word);
  return row == kNoRow ? nullptr : &kCommands[row];
}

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
  const auto lines = static_cast<std::int32_t>(in.state.ScriptLines.size());
  RunState run;
  run.startLabel = std::string(label);
  run.running = label.empty();
  // Label lines match the start label without regard to case or its outer blanks.
  const std::string_view startLabel = TrimSpaces(run.startLabel);
  ScriptVersion& version = Version(in);
  while (run.nextLine < lines) {
    const std::int32_t index = run.nextLine++;
    in.state.CurrentLine = index;
    if (in.watcher != nullptr) [[unlikely]] {
      in.watcher->Before(in, index, run.running);
      CarryOut(in, version, run, startLabel, index);
      in.watcher->After(in, index);
      continue;
    }
    CarryOut(in, version, run, startLabel, index);
  }
}

void ButtonClick(Interpreter& in, Control& button) {
  if (!InTable(in.state.controls, ControlKind::Button, button)) return;
  const std::optional<int> status =
      RunStep(in, RunPlace::ButtonRun, [&in, &button] { Start(in, button.Name()); });
  if (status) in.platform.toolkit.EndProgram(*status);
}

}  // namespace zr
