// zrtool check: every line is shaped by the interpreter's own table of command words, its
// fields prepared as the row says, and every text the row evaluates is read as the
// evaluator reads it, with each call checked against its row of the function table. Names,
// variables and lists are given to the system's own tables on a window without a display,
// so that their rules (component names, capacities, variable names) are the system's.
#include "tools/zrtool/check.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>

#include "dialogs/dialog.h"
#include "expressions/evaluate.h"
#include "expressions/functions.h"
#include "expressions/parse.h"
#include "expressions/variables.h"
#include "interpreter/errors.h"
#include "interpreter/text.h"
#include "lists/list.h"
#include "platform/common/window_model.h"
#include "platform/headless/fixed_clock.h"
#include "platform/headless/headless_toolkit.h"
#include "platform/host.h"
#include "platform/native/native.h"
#include "platform/platform_error.h"
#include "run/commands.h"
#include "run/run.h"

namespace zr {

namespace {

// A one-line edit field or a drop-down combo box higher than this is drawn at the height its
// style fixes, not at the height of its line.
constexpr std::int32_t kStyleHeightAtMost = 32;

// The characters that end a directory part of a file name for the file system of either
// platform: the file services take a backslash as "/" on Linux, and Windows takes "/" as a
// backslash.
constexpr std::string_view kSlashes = "/\\";

constexpr const char* kKindWords[] = {"bitmap",  "button",   "check", "combo", "edit",
                                      "listbox", "progress", "radio", "text"};
constexpr const char* kNumberFields[] = {"",      "",       "top",      "left",
                                         "width", "height", "progress", "state"};

// [text] between double quotes, control bytes written as the transcript writes them.
std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  quoted += EscapeTranscript(text);
  quoted += '"';
  return quoted;
}

// A message of the system without its "ERROR - " in front.
std::string Plain(std::string_view message) {
  constexpr std::string_view kPrefix = "ERROR - ";
  if (message.starts_with(kPrefix)) message.remove_prefix(kPrefix.size());
  return std::string(message);
}

// [items] as a sentence lists them: "a", "a and b", "a, b and c".
std::string Joined(const std::vector<std::string>& items) {
  std::string text;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += i + 1 == items.size() ? " and " : ", ";
    text += items[i];
  }
  return text;
}

std::string Ordinal(int n) {
  const char* suffix = n == 1 ? "st" : n == 2 ? "nd" : n == 3 ? "rd" : "th";
  return std::to_string(n) + suffix;
}

// The number of fields [text] has when it is cut at [separator] outside double quotes: none
// for a text of blanks.
int FieldCount(std::string_view text, char separator) {
  const std::string_view s = TrimSpaces(text);
  if (s.empty()) return 0;
  int count = 1;
  bool quoted = false;
  for (char c : s) {
    if (c == '"') quoted = !quoted;
    if (c == separator && !quoted) ++count;
  }
  return count;
}

bool HasOddQuotes(std::string_view text) {
  return std::count(text.begin(), text.end(), '"') % 2 != 0;
}

// Whether [text] holds what an evaluated text would replace: a variable reference (a "%"
// and a letter) or a call (an "@" and a name directly followed by "(").
bool LooksEvaluated(std::string_view text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    const char next = LowerAsciiChar(text[i + 1]);
    if (text[i] == '%' && next >= 'a' && next <= 'z') return true;
    if (text[i] == '@') {
      const std::string_view name = HeadWord(text.substr(i));
      if (i + name.size() < text.size() && text[i + name.size()] == '(' &&
          FindFunction(name) != nullptr)
        return true;
    }
  }
  return false;
}

// The first call in [text] whose parenthesised group holds a [separator] that cuts [text]
// into fields (outside double quotes, as FieldAt cuts): such a call is torn apart before it
// is evaluated.
std::optional<std::string_view> TornCall(std::string_view text, char separator) {
  const std::string_view s = TrimSpaces(text);
  std::vector<bool> cuts(s.size(), false);
  bool quoted = false;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '"') quoted = !quoted;
    if (s[i] == separator && !quoted) cuts[i] = true;
  }
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] != '@') {
      ++i;
      continue;
    }
    const std::string_view name = HeadWord(s.substr(i));
    const size_t open = s.find_first_not_of(' ', i + name.size());
    if (open == std::string_view::npos || s[open] != '(') {
      ++i;
      continue;
    }
    int depth = 0;
    size_t close = open;
    for (; close < s.size(); ++close) {
      if (s[close] == '(') ++depth;
      if (s[close] == ')' && --depth == 0) break;
    }
    if (close == s.size()) {
      ++i;
      continue;
    }
    for (size_t k = open; k < close; ++k)
      if (cuts[k]) return s.substr(i, close + 1 - i);
    i = close + 1;
  }
  return std::nullopt;
}

// The mnemonic of [caption]: the character after the first "&" that does not stand for an
// "&" itself ("&&"), lower-cased; nothing when there is none.
std::optional<char> Mnemonic(std::string_view caption) {
  for (size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] == '&') {
      ++i;
      continue;
    }
    return LowerAsciiChar(caption[i + 1]);
  }
  return std::nullopt;
}

// A control creation line as far as its fields tell.
struct ControlLineInfo {
  std::int32_t line;
  ControlKind kind;
  std::string name;
  std::string caption;
  std::optional<Bounds> bounds;  // when top, left, width and height are integers
  bool made = false;             // the control would stand in ControlTable
};

// An open if-block or repeat loop.
struct Block {
  bool loop;
  std::int32_t line;
  bool sawElse = false;
};

// The fields of a command line as the checker prepares them, numbered from 1.
struct PreparedFields {
  PerField<std::string> field;
};

class Checker {
 public:
  Checker(std::string_view text, const std::string& directory, Files& files)
      : text_(text),
        directory_(directory),
        files_(files),
        ini_(files),
        toolkit_(sink_, sink_, files),
        shell_(toolkit_),
        process_(0, nullptr),
        clock_(LocalTime{}),
        platform_{files, ini_, shell_, process_, clock_, toolkit_},
        in_(platform_, ScriptSource{}) {}

  std::vector<Diagnostic> Run();

 private:
  void Error(std::string message) { Add(Severity::Error, std::move(message)); }
  void Warning(std::string message) { Add(Severity::Warning, std::move(message)); }
  void Add(Severity severity, std::string message) {
    diagnostics_.push_back({line_, severity, std::move(message)});
  }
  std::int32_t LineOf(size_t index) const { return static_cast<std::int32_t>(index) + 1; }

  // The first pass: what the script declares anywhere (controls, labels, lists, variables).
  void Survey();
  void SurveyControl(const LineShape& shape, ControlKind kind);
  // The second pass: each line on its own, in order.
  void CheckLine(const LineShape& shape);
  void CheckBlocks(const LineShape& shape);
  void CheckCommand(const LineShape& shape);
  void CheckUnknownCommand(const LineShape& shape);
  void CheckAssignment(const LineShape& shape);
  void CheckDialog(const PreparedFields& args, bool evaluate);
  void CheckList(const PreparedFields& args, bool optionKnown);
  // After both passes: what needs the whole script.
  void Finish();

  // Reads the evaluated [text] as the evaluator would: references, calls and their rows.
  // Returns the value when it is known without running (no reference and no call).
  std::optional<std::string> Evaluated(std::string_view text);
  void CheckCall(const FunctionRow& row, std::string_view name, std::string_view group);
  // A file that the line names by [name], which the program looks for beside itself.
  bool Beside(std::string_view name);

  std::string_view text_;
  std::string directory_;
  Files& files_;
  std::ostream sink_{nullptr};
  NativeIniFiles ini_;
  HeadlessToolkit toolkit_;
  HeadlessShell shell_;
  NativeProcess process_;
  FixedClock clock_;
  Platform platform_;
  Interpreter in_;

  std::vector<std::string> lines_;
  std::vector<LineShape> shapes_;
  std::int32_t line_ = 0;
  std::vector<Diagnostic> diagnostics_;

  std::optional<std::int32_t> firstLabel_;
  std::vector<ControlLineInfo> controls_;
  std::map<std::string, size_t> madeByName_;  // lower-cased name: its line in controls_
  std::set<std::string> cleared_;             // names "dialog clear" takes
  std::set<std::string> lists_;               // names "list create" makes
  std::array<int, kControlKindCount> madeCount_{};
  std::vector<std::pair<std::int32_t, std::string>> reads_;  // variables read, by line
  std::vector<std::pair<std::int32_t, std::string>> kept_;   // "\%" and the name after it
  std::vector<Block> blocks_;
  bool directoryChanged_ = false;
  std::optional<std::int32_t> windowLine_;  // the last "dialog create" of the first run
  Bounds window_;
};

std::vector<Diagnostic> Checker::Run() {
  lines_ = SplitTextLines(text_);
  shapes_.reserve(lines_.size());
  for (const std::string& line : lines_) shapes_.push_back(ShapeLine(line));
  Survey();
  for (size_t i = 0; i < shapes_.size(); ++i) {
    line_ = LineOf(i);
    CheckLine(shapes_[i]);
  }
  Finish();
  std::stable_sort(diagnostics_.begin(), diagnostics_.end(),
                   [](const Diagnostic& a, const Diagnostic& b) { return a.line < b.line; });
  return std::move(diagnostics_);
}

// --- the first pass ---

void Checker::Survey() {
  using Kind = LineShape::Kind;
  // The names that "dialog clear" takes anywhere: a control of such a name may be made again.
  for (const LineShape& shape : shapes_) {
    if (shape.row == nullptr || shape.row->word != "dialog") continue;
    if (LowerAscii(TrimSpaces(shape.fields[1])) != "clear") continue;
    try {
      cleared_.insert(LowerAscii(TrimSpaces(Unquoted(in_, shape.fields[2]))));
    } catch (const ScriptError&) {
      // The second pass tells the quotation error.
    }
  }
  for (size_t i = 0; i < shapes_.size(); ++i) {
    line_ = LineOf(i);
    const LineShape& shape = shapes_[i];
    if (shape.kind == Kind::Label && !firstLabel_) firstLabel_ = line_;
    // Every variable that a line assigns enters the variable table, in the order of the
    // lines, so that the system itself tells a bad name or a full table.
    std::optional<std::string_view> variables;
    if (shape.kind == Kind::Command && shape.row != nullptr && shape.row->word == "parse") {
      try {
        variables = Unquoted(in_, shape.fields[1]);
      } catch (const ScriptError&) {
        // The second pass tells the quotation error.
      }
    }
    try {
      if (shape.kind == Kind::Assignment) Assign(in_, shape.fields[1], "");
      if (variables) ParseCommand(in_, *variables, "");
    } catch (const ScriptError& error) {
      Error((variables ? std::string("\"parse\": ")
                       : "the assignment to " + Quoted(shape.fields[1]) + ": ") +
            Plain(error.Message()));
    }
    if (shape.row == nullptr) continue;
    if (const std::optional<ControlKind> kind = ControlKindOf(*shape.row)) {
      SurveyControl(shape, *kind);
    } else if (shape.row->word == "list" && LowerAscii(TrimSpaces(shape.fields[2])) == "create") {
      lists_.insert(LowerAscii(TrimSpaces(shape.fields[1])));
    }
  }
}

// A control line's fields, read as the line reads them; its name and its place in the table
// are given to the window without a display.
void Checker::SurveyControl(const LineShape& shape, ControlKind kind) {
  const std::string_view text = ControlLineFields(ArgumentText(*shape.row, shape.line, shape.head));
  const ControlLineLayout layout = LayoutOf(kind);
  const std::string word = kKindWords[static_cast<int>(kind)];
  ControlLineInfo info{line_, kind, std::string(TrimSpaces(FieldAt(text, ';', 1))), {}, {}};
  const std::string what = word + " " + Quoted(info.name);

  bool fieldsRead = true;
  if (layout.sixth == SixthField::Caption) {
    try {
      info.caption = std::string(Unquoted(in_, FieldAt(text, ';', 6)));
    } catch (const ScriptError&) {
      Error(what + ": the caption has a double quote at one end only (Quotation error): " +
            EscapeTranscript(TrimSpaces(FieldAt(text, ';', 6))));
      fieldsRead = false;
    }
    if (LooksEvaluated(info.caption))
      Warning(what + ": control lines are not evaluated, so the caption shows " +
              Quoted(info.caption) + " as written; set a value with \"dialog set\"");
  }
  // The numbers go to the integer conversion as they stand; the fields the line lacks are
  // told together, each other field on its own.
  std::array<std::int32_t, 8> number{};
  const int last = layout.state ? 7 : layout.sixth == SixthField::Progress ? 6 : 5;
  const int fieldCount = FieldCount(text, ';');
  bool placed = true;
  std::vector<int> missing;
  for (int n = 2; n <= last; ++n) {
    if (n == 6 && layout.sixth != SixthField::Progress) continue;
    const std::string_view field = TrimSpaces(FieldAt(text, ';', n));
    try {
      number[n] = ToInteger(field);
    } catch (const PlatformError& error) {
      fieldsRead = false;
      if (n <= 5) placed = false;
      if (n > fieldCount) {
        missing.push_back(n);
      } else {
        Error(what + ": field " + std::to_string(n) + " (" + kNumberFields[n] + ") is " +
              (field.empty() ? "empty" : "no integer") + ": " + error.Message());
      }
    }
  }
  if (!missing.empty()) {
    std::vector<std::string> numbers, names;
    for (int n : missing) {
      numbers.push_back(std::to_string(n));
      names.push_back(kNumberFields[n]);
    }
    Error(what + ": field" + (missing.size() == 1 ? " " : "s ") + Joined(numbers) + " (" +
          Joined(names) + ")" + (missing.size() == 1 ? " is" : " are") +
          " missing: '' is not a valid integer value");
  }
  if (placed) {
    Bounds b{number[3], number[2], number[4], number[5]};
    if (kind == ControlKind::Text) {
      const Bounds size = HeadlessLabelSize(info.caption);
      b.width = size.width;
      b.height = size.height;
    }
    info.bounds = b;
  }
  if (FieldCount(text, ';') > layout.fields)
    Warning(what + ": a \"" + word + "\" line reads " + std::to_string(layout.fields) +
            " fields; the text after its " + Ordinal(layout.fields) +
            " \";\" is ignored (a caption with \";\" is written in double quotes)");
  if (placed && (kind == ControlKind::Combo || kind == ControlKind::Edit) &&
      number[5] > kStyleHeightAtMost)
    Warning(what + " is " + std::to_string(number[5]) + " pixels high, but a " +
            (kind == ControlKind::Combo ? "drop-down combo box" : "one-line edit field") +
            " keeps the height of its style (about 25 pixels)" +
            (kind == ControlKind::Combo ? "; on Windows the height is that of its drop-down list"
                                        : ""));

  if (layout.sixth == SixthField::Picture && fieldsRead) {
    const std::string picture(TrimSpaces(FieldAt(text, ';', 6)));
    std::string extension;
    if (!PictureFormatOf(picture, files_.PathDelimiters(), extension)) {
      if (picture.find('"') != std::string::npos) {
        Error(what +
              ": double quotes stay part of a picture's name, so its extension is none of "
              "bmp, ico, wmf and emf: " +
              EscapeTranscript(picture));
      } else {
        Error(what + ": the picture " + Quoted(picture) + " has the extension " +
              Quoted("." + extension) + ", which is none of bmp, ico, wmf and emf");
      }
      fieldsRead = false;
    } else if (!Beside(picture)) {
      Error(what + ": the picture " + Quoted(picture) +
            " is not beside the script, and the line fails with \"Cannot open file " + picture +
            "\"");
      fieldsRead = false;
    }
  }

  // The name goes to the window as the line gives it; a name that a "dialog clear" frees
  // somewhere may be taken again.
  if (fieldsRead) {
    if (madeCount_[static_cast<int>(kind)] == kControlsPerKind) {
      Error(what + ": more than " + std::to_string(kControlsPerKind) + " controls of the kind \"" +
            word + "\" (Too many controls of one kind)");
    } else {
      const std::string key = LowerAscii(info.name);
      Control& control = toolkit_.CreateControl(kind);
      try {
        if (!key.empty() && cleared_.count(key) != 0 && madeByName_.count(key) != 0) {
          for (Control* other : toolkit_.Controls())
            if (other != &control && LowerAscii(other->Name()) == key)
              toolkit_.DestroyControl(*other);
        }
        toolkit_.SetControlName(control, info.name);
        info.made = true;
        ++madeCount_[static_cast<int>(kind)];
      } catch (const PlatformError& error) {
        const auto first = madeByName_.find(key);
        if (first != madeByName_.end()) {
          const ControlLineInfo& other = controls_[first->second];
          Error(what + ": a control of that name already stands on the window (" +
                kKindWords[static_cast<int>(other.kind)] + " at line " +
                std::to_string(other.line) + "; " + error.Message() + ")");
        } else {
          Error(what + ": " + error.Message() +
                " (a name is a letter or \"_\" followed by letters, digits and \"_\")");
        }
      }
    }
  }
  if (info.made && !info.name.empty())
    madeByName_.try_emplace(LowerAscii(info.name), controls_.size());
  controls_.push_back(std::move(info));
}

// --- the second pass ---

void Checker::CheckLine(const LineShape& shape) {
  using Kind = LineShape::Kind;
  // The window as the first run leaves it, at the first label.
  if (shape.kind == Kind::Label && firstLabel_ == line_) window_ = toolkit_.Window().bounds;
  CheckBlocks(shape);
  switch (shape.kind) {
    case Kind::Unknown:
    case Kind::Empty:
    case Kind::Label:
    case Kind::Else:
    case Kind::End: return;
    case Kind::Assignment: CheckAssignment(shape); return;
    case Kind::If:
    case Kind::Command: break;
  }
  if (shape.row == nullptr) {
    CheckUnknownCommand(shape);
    return;
  }
  CheckCommand(shape);
}

// Blocks are counted as the runtime counts them, every line of the script in order: an "if"
// opens one whether its line runs or not, an "end" closes the innermost.
void Checker::CheckBlocks(const LineShape& shape) {
  using Kind = LineShape::Kind;
  const auto innermost = [this](bool loop) {
    for (auto it = blocks_.rbegin(); it != blocks_.rend(); ++it)
      if (it->loop == loop) return std::next(it).base();
    return blocks_.end();
  };
  const auto count = [this](bool loop) {
    return std::count_if(blocks_.begin(), blocks_.end(),
                         [loop](const Block& b) { return b.loop == loop; });
  };
  const std::string word = shape.row != nullptr ? std::string(shape.row->word) : "";
  if (shape.kind == Kind::Label && !blocks_.empty()) {
    const Block& open = blocks_.back();
    Warning(std::string("the \"") + (open.loop ? "repeat" : "if") + "\" of line " +
            std::to_string(open.line) + " is still open at this label");
  }
  if (shape.kind == Kind::If) {
    blocks_.push_back({false, line_});
    if (count(false) == kIfCapacity + 1)
      Error("more than " + std::to_string(kIfCapacity) +
            " if-blocks are open here (Too many nested IF blocks)");
  } else if (shape.kind == Kind::Else || shape.kind == Kind::End) {
    const std::string what = shape.kind == Kind::Else ? "else" : "end";
    const auto block = innermost(false);
    if (block == blocks_.end()) {
      Error("\"" + what + "\" without an open \"if\" (Unknown Command \"" + what + "\")");
      return;
    }
    if (blocks_.back().loop)
      Warning("\"" + what + "\" belongs to the \"if\" of line " + std::to_string(block->line) +
              ", but the \"repeat\" of line " + std::to_string(blocks_.back().line) +
              " inside it is still open");
    if (shape.kind == Kind::Else) {
      if (block->sawElse)
        Warning("a second \"else\" for the \"if\" of line " + std::to_string(block->line) +
                ": it turns the branches round once more");
      block->sawElse = true;
    } else {
      blocks_.erase(block);
    }
  } else if (word == "repeat") {
    blocks_.push_back({true, line_});
    if (count(true) == kLoopCapacity + 1)
      Error("more than " + std::to_string(kLoopCapacity) +
            " loops are open here (Too many nested loops)");
  } else if (word == "until") {
    const auto block = innermost(true);
    if (block == blocks_.end()) {
      Error("\"until\" without an open \"repeat\" (Until without repeat)");
      return;
    }
    if (!blocks_.back().loop)
      Warning("\"until\" closes the \"repeat\" of line " + std::to_string(block->line) +
              ", but the \"if\" of line " + std::to_string(blocks_.back().line) +
              " inside the loop is still open");
    blocks_.erase(block);
  }
}

void Checker::CheckUnknownCommand(const LineShape& shape) {
  const std::string word = Quoted(LowerAscii(shape.head));
  if (shape.line.front() == '\t') {
    Error("unknown command " + word + ": the line starts with a tab, and only spaces are blanks");
  } else if (shape.head.find('\t') != std::string_view::npos) {
    Error("unknown command " + word + ": a tab is no blank, only a space ends the command word");
  } else if (shape.head.empty()) {
    Error("unknown command " + word + ": a line starts with a command word, not with \"(\"");
  } else {
    Error("unknown command " + word);
  }
}

void Checker::CheckAssignment(const LineShape& shape) {
  if (const auto torn = TornCall(shape.line, '=')) {
    Error("the \"=\" inside " + Quoted(*torn) +
          " cuts the assignment: write the value in double quotes");
    return;
  }
  if (FieldCount(shape.line, '=') > 2)
    Warning("the text after the second \"=\" is not part of the value " + Quoted(shape.fields[2]) +
            ": write the value in double quotes");
  Evaluated(shape.fields[2]);
}

// The fields of a command line prepared in the row's order: trimmed, unquoted (which can
// fail) and evaluated (each evaluated text read as the evaluator reads it).
void Checker::CheckCommand(const LineShape& shape) {
  const CommandRow& row = *shape.row;
  if (ControlKindOf(row)) return;  // read in the first pass
  const std::string_view text = ArgumentText(row, shape.line, shape.head);
  bool evaluate = true;
  if (row.separator != 0) {
    if (const auto torn = TornCall(text, row.separator)) {
      const std::string cut = row.separator == ',' ? "commas" : "blanks";
      Error("the " + cut + " of " + Quoted(*torn) + " cut the fields of \"" +
            std::string(row.word) + "\": assign the call to a variable first (%V = " +
            std::string(*torn) + ") and write the variable here");
      evaluate = false;
    }
  }
  PreparedFields args;
  PerField<bool> known{};
  bool quotesFailed = false;
  for (int f = 1; f <= row.fieldCount; ++f) {
    args.field[f] = std::string(shape.fields[f]);
    known[f] = true;
  }
  for (const Prepare& step : row.steps) {
    std::string& field = args.field[step.field];
    if (!known[step.field]) continue;
    switch (step.step) {
      case Step::Trim: field = std::string(TrimSpaces(field)); break;
      case Step::Unquote: try { field = StripQuotes(in_, field);
        } catch (const ScriptError&) {
          Error("field " + std::to_string(step.field) + " of \"" + std::string(row.word) +
                "\" has a double quote at one end only (Quotation error): " +
                EscapeTranscript(TrimSpaces(field)));
          known[step.field] = false;
          quotesFailed = true;
        }
        break;
      case Step::Evaluate:
        if (!evaluate) {
          known[step.field] = false;
        } else if (const auto value = Evaluated(field)) {
          field = *value;
        } else {
          known[step.field] = false;
        }
        break;
    }
  }
  if (row.separator == ',' && !quotesFailed && HasOddQuotes(text))
    Warning("an unbalanced double quote: the commas after it cut no fields of \"" +
            std::string(row.word) + "\"");

  const std::string_view word = row.word;
  if (row.separator == ',' && word != "dialog" && FieldCount(text, ',') > row.fieldCount)
    Warning("\"" + std::string(word) + "\" reads " + std::to_string(row.fieldCount) +
            " fields; the text after its " + Ordinal(row.fieldCount) +
            " comma is ignored (a text with commas is written in double quotes)");

  if (word == "dialog") {
    for (int f = 1; f <= row.fieldCount; ++f)
      if (!known[f]) evaluate = false;
    const std::string sub = LowerAscii(args.field[1]);
    const auto& subs = DialogSubcommands();
    const auto it = std::find_if(subs.begin(), subs.end(),
                                 [&sub](const DialogSubcommand& s) { return s.word == sub; });
    if (it != subs.end() && FieldCount(text, ',') > it->fields)
      Warning("\"dialog " + sub + "\" reads " + std::to_string(it->fields) +
              " fields; the text after its " + Ordinal(it->fields) +
              " comma is ignored (a text with commas is written in double quotes)");
    if (!quotesFailed) CheckDialog(args, evaluate);
  } else if (word == "list") {
    if (known[1] && known[2]) CheckList(args, known[3]);
    if (LowerAscii(args.field[2]) == "loadfile" && known[3] && !Beside(TrimSpaces(args.field[3])))
      Warning("the file " + Quoted(TrimSpaces(args.field[3])) +
              " is not beside the script, and \"loadfile\" fails with \"Cannot open file\" "
              "unless the script makes it first");
  } else if ((word == "if" || word == "until") && known[1]) {
    // A condition known without running must be one of the two truth values.
    const std::string& condition = args.field[1];
    if (word == "if" && !IsNumericText(condition)) {
      Error("the condition " + Quoted(condition) +
            " is no truth value, -10 or -1 (IF requires boolean condition)");
    } else {
      try {
        const std::int32_t n = ToInteger(TrimSpaces(condition));
        if (word == "if" && n != kTrue && n != kFalse)
          Error("the condition " + Quoted(condition) +
                " is no truth value, -10 or -1 (IF requires boolean condition)");
      } catch (const PlatformError& error) {
        Error("the condition of \"" + std::string(word) + "\": " + error.Message());
      }
    }
  } else if (word == "break") {
    const auto loops =
        std::count_if(blocks_.begin(), blocks_.end(), [](const Block& b) { return b.loop; });
    if (known[2]) {
      const std::string& count = args.field[2];
      if (!IsNumericText(count)) {
        Error("the count of \"break\", " + Quoted(count) +
              ", is not numeric (Break parameter not numeric)");
      } else {
        try {
          const std::int32_t n = ToInteger(count);
          if (n < 1) {
            Error("\"break " + count + "\" leaves no loop (Break parameter must be at least 1)");
          } else if (n > loops) {
            Error("\"break " + count + "\" leaves more loops than are open here (" +
                  std::to_string(loops) + ")");
          }
        } catch (const PlatformError& error) {
          Error("the count of \"break\": " + error.Message());
        }
      }
    } else if (loops == 0) {
      Error("\"break\" outside a loop (Break parameter must not exceed nested loops)");
    }
  } else if (word.starts_with("run") && known[1]) {
    // A program or document named with a directory part is looked for from the current
    // directory; a URL and a name without directory part (found on PATH) are not files here.
    const std::string_view file = TrimSpaces(args.field[1]);
    const size_t colon = file.find(':');
    const bool url =
        colon != std::string_view::npos && colon >= 2 && file.find_first_of(kSlashes) > colon;
    const bool hasDirectory = file.find_first_of(kSlashes) != std::string::npos;
    if (!url && hasDirectory && !Beside(file))
      Warning("the file " + Quoted(file) + " is not beside the script: \"" + std::string(word) +
              "\" then starts nothing and says nothing");
  } else if (word == "file") {
    if (LowerAscii(args.field[1]) == "copy" && known[2] && !Beside(TrimSpaces(args.field[2])))
      Warning("the file " + Quoted(TrimSpaces(args.field[2])) +
              " is not beside the script: \"file copy\" fails unless the script makes it first");
  } else if (word == "directory") {
    // Relative names after a change of directory are looked for elsewhere.
    if (LowerAscii(args.field[1]) == "change") directoryChanged_ = true;
  }
}

void Checker::CheckDialog(const PreparedFields& args, bool evaluate) {
  const std::string sub = LowerAscii(args.field[1]);
  const auto& subs = DialogSubcommands();
  const auto it = std::find_if(subs.begin(), subs.end(),
                               [&sub](const DialogSubcommand& s) { return s.word == sub; });
  if (it == subs.end()) {
    Error("unknown dialog subcommand " + Quoted(sub));
    return;
  }
  const DialogSubcommand& row = *it;
  if (row.window != nullptr) {
    if (sub == "title" && LooksEvaluated(args.field[2]))
      Warning("\"dialog title\" is not evaluated, so the caption shows " + Quoted(args.field[2]) +
              " as written; the \"title\" command evaluates it");
    if (sub != "create") return;
    // "create" is carried out on the window without a display: it words its own errors,
    // and its frame tells the client area of the first run.
    try {
      DialogCommand(in_, args.field);
      if (!firstLabel_ || line_ < *firstLabel_) windowLine_ = line_;
    } catch (const ScriptError& error) {
      Error(Plain(error.Message()));
    } catch (const PlatformError& error) {
      Error("dialog create: " + error.Message());
    }
    return;
  }
  const std::string name(TrimSpaces(args.field[2]));
  if (name.empty() || (row.needsValue && args.field[3].empty())) {
    Error(Plain(row.missing));
    return;
  }
  // A control is reached when some creation line of the script makes one of the kinds the
  // subcommand searches with that name.
  const std::string key = LowerAscii(name);
  bool reached = false;
  const ControlLineInfo* other = nullptr;
  for (const ControlLineInfo& control : controls_) {
    if (LowerAscii(control.name) != key) continue;
    if (std::find(row.kinds.begin(), row.kinds.end(), control.kind) != row.kinds.end()) {
      reached = true;
    } else {
      other = &control;
    }
  }
  if (!reached) {
    std::string message = "no control named " + Quoted(name) + " that \"dialog " + sub +
                          "\" reaches (" + Plain(row.notFound) + " " + Quoted(name) + " not found)";
    if (other != nullptr)
      message += ": the " + std::string(kKindWords[static_cast<int>(other->kind)]) + " of line " +
                 std::to_string(other->line) + " is of a kind it does not reach";
    Error(message);
  }
  if (row.needsValue && evaluate) Evaluated(args.field[3]);
}

// "create" makes a named list; the target of every other list subcommand is a combo box, a
// list box or a named list that some line of the script makes.
void Checker::CheckList(const PreparedFields& args, bool optionKnown) {
  const std::string sub = LowerAscii(args.field[2]);
  if (sub == "create") {
    // The list is made in the list table, which tells a full table or an unknown option.
    try {
      ListCommand(in_, args.field[1], sub, optionKnown ? args.field[3] : "", "");
    } catch (const ScriptError& error) {
      Error("\"list create\": " + Plain(error.Message()));
    }
    return;
  }
  const std::string name(TrimSpaces(args.field[1]));
  const std::string key = LowerAscii(name);
  if (lists_.count(key) != 0) return;
  for (const ControlLineInfo& control : controls_)
    if ((control.kind == ControlKind::ListBox || control.kind == ControlKind::Combo) &&
        LowerAscii(control.name) == key)
      return;
  Error("no list, list box or combo box named " + Quoted(name) + " is made anywhere (List " +
        Quoted(name) + " does not exist)");
}

std::optional<std::string> Checker::Evaluated(std::string_view text) {
  std::string_view s;
  try {
    s = Unquoted(in_, text);
  } catch (const ScriptError&) {
    Error("a text with a double quote at one end only (Quotation error): " +
          EscapeTranscript(TrimSpaces(text)));
    return std::nullopt;
  }
  bool known = true;
  int depth = 0;  // parentheses of the plain text around the calls
  bool afterCall = false;
  std::string lastCall;
  size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (c == '%' && i > 0 && s[i - 1] == '\\' && i + 1 < s.size()) {
      // A "\" keeps the "%" as text: a path such as %D\%F loses its second reference.
      kept_.emplace_back(line_, std::string(s.substr(i + 1, 1)));
    }
    if (c == '%' && (i == 0 || s[i - 1] != '\\')) {
      reads_.emplace_back(line_, std::string(i + 1 < s.size() ? s.substr(i + 1, 1) : ""));
      known = false;
      afterCall = false;
      i += 2;
      continue;
    }
    if (c == '@') {
      known = false;
      const std::string_view rest = s.substr(i);
      const std::string_view name = HeadWord(rest);
      const std::string_view after = rest.substr(name.size());
      const FunctionRow* row = FindFunction(name);
      std::optional<std::string_view> group;
      try {
        group = ParenGroup(in_, after);
      } catch (const ScriptError&) {
      }
      const bool opens = !TrimSpaces(after).empty() && TrimSpaces(after).front() == '(';
      if (row == nullptr) {
        if (group && opens) {
          Error("unknown function " + Quoted(LowerAscii(name)) +
                " (every \"@\" starts a call: write @chr(64) for a literal \"@\")");
        } else {
          Error("a literal \"@\": " + Quoted(name) +
                " is no call, but every \"@\" starts one; write @chr(64) for \"@\"");
        }
        return std::nullopt;
      }
      if (!opens) {
        Error(LowerAscii(name) + " is written without its parentheses: " + LowerAscii(name) +
              "(...) (Syntax error - too few/many parenthesis)");
        return std::nullopt;
      }
      if (!group) {
        Error("the \"(\" after " + LowerAscii(name) +
              " is never closed (Syntax error - too few/many parenthesis)");
        return std::nullopt;
      }
      CheckCall(*row, name, *group);
      i += name.size() + after.find_first_not_of(' ') + group->size();
      afterCall = true;
      lastCall = std::string(name) + std::string(*group);
      continue;
    }
    if (c == '(') ++depth;
    if (c == ')') {
      if (depth > 0) {
        --depth;
      } else if (afterCall) {
        Warning("the \")\" after " + Quoted(lastCall) + " closes nothing and is shown as text");
      }
    }
    afterCall = false;
    ++i;
  }
  if (!known) return std::nullopt;
  return std::string(s);
}

// A call checked against its row: the arguments cut from the group, how many the row uses,
// each prepared as the row says (the evaluated ones read again), then the row's checks and
// conversions on the arguments whose values are known without running.
void Checker::CheckCall(const FunctionRow& row, std::string_view nameAsWritten,
                        std::string_view group) {
  const std::string name = LowerAscii(nameAsWritten);
  const std::string_view whole = group.substr(1, group.size() - 2);
  int used = 0;
  for (const ArgSpec& arg : row.args) used = std::max(used, arg.field);
  const int given = FieldCount(whole, ',');
  if (used > 0) {
    if (const auto torn = TornCall(whole, ',')) {
      Error("the commas of " + Quoted(*torn) + " cut the arguments of " + name +
            ": write it in double quotes (\"" + std::string(*torn) +
            "\") or assign it to a variable first");
      return;
    }
    if (given > used)
      Warning(name + " uses " + std::to_string(used) + " argument" + (used == 1 ? "" : "s") +
              "; the text after its " + Ordinal(used) + " comma is ignored");
  } else if (row.args.empty() && !TrimSpaces(whole).empty()) {
    Warning(name + " takes no argument; " + Quoted(TrimSpaces(whole)) + " is ignored");
  }

  std::array<std::optional<std::string>, kMaxArgs> value;
  std::array<bool, kMaxArgs> asWritten{};
  std::array<bool, kMaxArgs> missing{};
  const size_t count = row.args.size();
  for (size_t i = 0; i < count; ++i) {
    const ArgSpec& arg = row.args[i];
    const std::string_view raw = arg.field == W ? whole : FieldAt(whole, ',', arg.field);
    missing[i] = arg.field != W && arg.field > given;
    std::string_view prepared = raw;
    if (arg.prep == Prep::T) prepared = TrimSpaces(raw);
    if (arg.prep == Prep::Q || arg.prep == Prep::QE) {
      try {
        prepared = Unquoted(in_, raw);
      } catch (const ScriptError&) {
        Error("the " + Ordinal(static_cast<int>(i) + 1) + " argument of " + name +
              " has a double quote at one end only (Quotation error): " +
              EscapeTranscript(TrimSpaces(raw)));
        return;
      }
    }
    if (arg.prep == Prep::E || arg.prep == Prep::QE) {
      value[i] = Evaluated(prepared);
    } else {
      value[i] = std::string(prepared);
      asWritten[i] = LooksEvaluated(prepared);
    }
  }

  // The checks in their order, then the conversions: the first that fails stops the run.
  int required = 0;
  for (const ArgSpec& arg : row.args)
    if (!arg.optional) required = std::max(required, arg.field);
  const auto argument = [&](size_t i) {
    return row.args[i].field == W ? std::string("argument")
                                  : Ordinal(static_cast<int>(i) + 1) + " argument";
  };
  const auto note = [&](size_t i) {
    if (asWritten[i]) return " (" + name + " takes " + Quoted(*value[i]) + " as written)";
    if (missing[i]) return " (" + name + " needs " + std::to_string(required) + " arguments)";
    return std::string();
  };
  bool failed = false;
  for (const CheckSpec& check : row.checks) {
    for (size_t i = 0; i < count && !failed; ++i) {
      if ((check.args & (1u << i)) == 0 || !value[i] || CheckPasses(check, *value[i])) continue;
      Error(Plain(check.message) + note(i));
      failed = true;
    }
  }
  for (size_t i = 0; i < count && !failed; ++i) {
    if (!value[i]) continue;
    try {
      switch (row.args[i].conv) {
        case Conv::Text: break;
        case Conv::Integer:
        case Conv::IntegerThenReal: ToInteger(*value[i]); break;
        case Conv::Real: ParseReal(*value[i]); break;
      }
    } catch (const PlatformError& error) {
      Error("the " + argument(i) + " of " + name + (missing[i] ? " is missing" : "") + ": " +
            error.Message() + note(i));
      failed = true;
    }
  }
  if (failed) return;
  if (used > 0 && HasOddQuotes(whole))
    Warning("an unbalanced double quote in the arguments of " + name +
            ": the commas after it cut none");
  for (size_t i = 0; i < count; ++i) {
    if (asWritten[i])
      Warning(name + " takes its " + argument(i) + " as written: " + Quoted(*value[i]) +
              " is not evaluated");
  }
  if (given < required)
    Warning(name + " needs " + std::to_string(required) + " arguments; " +
            (given == 0 ? std::string("none is")
                        : std::to_string(given) + (given == 1 ? " is" : " are")) +
            " given");
}

// A name that starts at a root or a drive is the machine's, not the package's.
bool Checker::Beside(std::string_view name) {
  if (name.empty() || directoryChanged_) return true;
  if (kSlashes.find(name.front()) != std::string_view::npos) return true;
  if (name.size() >= 2 && name[1] == ':') return true;
  return files_.Exists(directory_ + std::string(1, files_.PathDelimiters().front()) +
                       std::string(name));
}

// --- after both passes ---

void Checker::Finish() {
  if (!firstLabel_) window_ = toolkit_.Window().bounds;
  for (const Block& block : blocks_) {
    line_ = block.line;
    Warning(block.loop ? "\"repeat\" without \"until\": its body runs once"
                       : "\"if\" without \"end\"");
  }

  // Labels and the buttons that run them.
  std::map<std::string, std::int32_t> labels;
  for (size_t i = 0; i < shapes_.size(); ++i) {
    if (shapes_[i].kind != LineShape::Kind::Label) continue;
    line_ = LineOf(i);
    const std::string_view label = shapes_[i].line.substr(1);
    const std::string key = LowerAscii(label);
    const auto [first, isNew] = labels.try_emplace(key, line_);
    if (!isNew) {
      Warning("a second label " + Quoted(shapes_[i].line) + " (the first is at line " +
              std::to_string(first->second) + "): a click runs both sections");
      continue;
    }
    const bool named = std::any_of(controls_.begin(), controls_.end(), [&](const auto& c) {
      return c.kind == ControlKind::Button && c.made && LowerAscii(c.name) == key;
    });
    if (named) continue;
    std::string why;
    if (label.starts_with(' ')) why = ": the blank after \":\" is part of the name";
    if (label.find('\t') != std::string_view::npos) why = ": a tab is part of the name";
    if (why.empty() && TrimSpaces(label).find(' ') != std::string_view::npos)
      why = ": a label line holds the name alone";
    Warning("no button is named " + Quoted(label) + ", so this section never runs" + why);
  }
  std::set<std::string> buttons;
  for (const ControlLineInfo& control : controls_) {
    if (control.kind != ControlKind::Button || !control.made) continue;
    line_ = control.line;
    const std::string key = LowerAscii(control.name);
    if (!buttons.insert(key).second) continue;
    if (control.name.empty()) {
      Warning("a button without a name runs the script from the top when it is clicked");
    } else if (labels.count(key) == 0) {
      Warning("button " + Quoted(control.name) + " has no label \":" + control.name +
              "\": a click on it runs nothing");
    }
  }

  // The first run ends at the first label: the controls it shows stand above it.
  if (firstLabel_) {
    std::optional<std::int32_t> below;
    for (const ControlLineInfo& control : controls_)
      if (control.line > *firstLabel_) below = control.line;
    if (below) {
      line_ = *firstLabel_;
      Warning(
          "the first run ends at this label, but controls are created below it (the last "
          "at line " +
          std::to_string(*below) + "): they appear only when a button's run reaches them");
    }
  }

  // The controls of the first run within the client area that "dialog create" gave.
  if (windowLine_) {
    const std::int32_t width = window_.width - 2 * kNominalFrame;
    const std::int32_t height = window_.height - kNominalCaptionBar - 2 * kNominalFrame;
    for (const ControlLineInfo& control : controls_) {
      if (!control.bounds || (firstLabel_ && control.line > *firstLabel_)) continue;
      const Bounds& b = *control.bounds;
      if (b.left >= 0 && b.top >= 0 && std::int64_t{b.left} + b.width <= width &&
          std::int64_t{b.top} + b.height <= height)
        continue;
      line_ = control.line;
      Warning(std::string(kKindWords[static_cast<int>(control.kind)]) + " " + Quoted(control.name) +
              " (left " + std::to_string(b.left) + ", top " + std::to_string(b.top) + ", " +
              std::to_string(b.width) + " by " + std::to_string(b.height) +
              ") reaches outside the client area of " + std::to_string(width) + " by " +
              std::to_string(height) + " pixels that \"dialog create\" gives at line " +
              std::to_string(*windowLine_));
    }
  }

  // One mnemonic to one control.
  std::map<char, const ControlLineInfo*> mnemonics;
  for (const ControlLineInfo& control : controls_) {
    const ControlKind k = control.kind;
    if (k != ControlKind::Button && k != ControlKind::Check && k != ControlKind::Radio &&
        k != ControlKind::Text)
      continue;
    const std::optional<char> letter = Mnemonic(control.caption);
    if (!letter) continue;
    const auto [first, isNew] = mnemonics.try_emplace(*letter, &control);
    if (isNew || LowerAscii(first->second->name) == LowerAscii(control.name)) continue;
    line_ = control.line;
    Warning("the mnemonic \"&" + std::string(1, *letter) + "\" of " +
            kKindWords[static_cast<int>(k)] + " " + Quoted(control.name) + " is also that of " +
            kKindWords[static_cast<int>(first->second->kind)] + " " + Quoted(first->second->name) +
            " (line " + std::to_string(first->second->line) + ")");
  }

  // A "\%" before the name of a variable: it was meant as a reference, most likely.
  for (const auto& [line, name] : kept_) {
    if (!VariableExists(in_, name)) continue;
    line_ = line;
    Warning("\"\\%" + EscapeTranscript(name) +
            "\" is no reference: a \"\\\" before \"%\" keeps both as " + "text; write @chr(92)%" +
            EscapeTranscript(name) + " for a \"\\\" and the value of %" + EscapeTranscript(name));
  }

  // Variables read that no line assigns.
  for (const auto& [line, name] : reads_) {
    if (!name.empty() && VariableExists(in_, name)) continue;
    line_ = line;
    if (name.empty()) {
      Error(
          "a \"%\" at the end of a text reads no variable (Variable \"\" not found); write "
          "@chr(37) for a literal \"%\"");
    } else if (name == " ") {
      Error(
          "\"% \" reads the variable \" \", which no line assigns; write @chr(37) for a "
          "literal \"%\"");
    } else {
      Error("the variable %" + EscapeTranscript(name) + " is read, but no line assigns it (" +
            "Variable " + Quoted(name) + " not found)");
    }
  }
}

}  // namespace

std::vector<Diagnostic> CheckScript(std::string_view text, const std::string& directory,
                                    Files& files) {
  return Checker(text, directory, files).Run();
}

std::string FormatDiagnostic(const std::string& file, const Diagnostic& diagnostic) {
  return file + ":" + std::to_string(diagnostic.line) + ": " +
         (diagnostic.severity == Severity::Error ? "error: " : "warning: ") + diagnostic.message;
}

bool HasError(const std::vector<Diagnostic>& diagnostics) {
  return std::any_of(diagnostics.begin(), diagnostics.end(),
                     [](const Diagnostic& d) { return d.severity == Severity::Error; });
}

int CheckScripts(const std::vector<std::string>& scripts, std::ostream& out, std::ostream& err) {
  NativeFiles files;
  bool error = false;
  for (const std::string& script : scripts) {
    std::string text;
    try {
      text = files.ReadFile(script);
    } catch (const PlatformError& problem) {
      err << "zrtool check: " << problem.Message() << "\n";
      return 2;
    }
    const size_t slash = script.find_last_of(HostPathDelimiters());
    const std::string directory = slash == std::string::npos ? "." : script.substr(0, slash);
    const std::vector<Diagnostic> diagnostics = CheckScript(text, directory, files);
    for (const Diagnostic& d : diagnostics) out << FormatDiagnostic(script, d) << "\n";
    error = error || HasError(diagnostics);
  }
  return error ? 1 : 0;
}

}  // namespace zr
