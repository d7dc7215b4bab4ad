// zrtool check: the lines are cut as a run cuts them and shaped by the interpreter's own table
// of command words, whose rows say how the fields are prepared and what the checker asks of
// the line; every text that a row evaluates is compiled as the run compiles it, and the walk
// over its pieces (plain text, references, calls with their rows and arguments, faults)
// checks each call against its row of the function table. Names, variables and lists are
// given to the system's own tables on a window without a display, so that their rules
// (component names, capacities, variable names) are the system's.
#include "tools/zrtool/check.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

#include "dialogs/dialog.h"
#include "expressions/compiled.h"
#include "expressions/evaluate.h"
#include "expressions/functions.h"
#include "expressions/parse.h"
#include "expressions/variables.h"
#include "functions/queries.h"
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
#include "startup/script.h"

namespace zr {

namespace {

// A one-line edit field or a drop-down combo box higher than this is drawn at the height its
// style fixes, not at the height of its line.
constexpr std::int32_t kStyleHeightAtMost = 32;

// The characters that end a directory part of a file name for the file system of either
// platform: the file services take a backslash as "/" on Linux, and Windows takes "/" as a
// backslash.
constexpr std::string_view kSlashes = "/\\";

// The key by which the checker knows a file an earlier line makes, whatever its spelling:
// "b.txt", "./b.txt", "sub/../B.TXT" and ".\\b.txt" are one file. Parts are cut at either
// slash, "." parts dropped and ".." taken back where it can be; letters compare without
// regard to case, as on Windows, so that the checker warns of a missing file only when no
// spelling of it is made.
std::string FileKey(std::string_view name) {
  std::vector<std::string_view> parts;
  name = TrimSpaces(name);
  size_t start = 0;
  while (start <= name.size()) {
    const size_t slash = std::min(name.find_first_of(kSlashes, start), name.size());
    const std::string_view part = name.substr(start, slash - start);
    if (part == "..") {
      if (!parts.empty() && parts.back() != "..")
        parts.pop_back();
      else
        parts.push_back(part);
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = slash + 1;
  }
  std::string key;
  for (const std::string_view part : parts) {
    if (!key.empty()) key += '/';
    key += LowerAscii(part);
  }
  return key;
}

constexpr const char* kNumberFields[] = {"",      "",       "top",      "left",
                                         "width", "height", "progress", "state"};

// The variables a fix may introduce, in the order they are tried.
constexpr std::string_view kFreeVariables = "VWXYZUTSRQPONMLKJIHGFEDCBA";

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

// [diagnostics] in line order, those of one line in the order they were found. Each pass adds
// its own in line order, so the list is a few runs in order, merged here.
void SortByLine(std::vector<Diagnostic>& diagnostics) {
  const auto byLine = [](const Diagnostic& a, const Diagnostic& b) { return a.line < b.line; };
  std::vector<size_t> runs{0};
  for (size_t i = 1; i < diagnostics.size(); ++i)
    if (diagnostics[i].line < diagnostics[i - 1].line) runs.push_back(i);
  runs.push_back(diagnostics.size());
  const auto at = [&diagnostics](size_t i) {
    return diagnostics.begin() + static_cast<std::ptrdiff_t>(i);
  };
  while (runs.size() > 2) {
    std::vector<size_t> merged{0};
    size_t k = 0;
    for (; k + 2 < runs.size(); k += 2) {
      std::inplace_merge(at(runs[k]), at(runs[k + 1]), at(runs[k + 2]), byLine);
      merged.push_back(runs[k + 2]);
    }
    if (k + 1 < runs.size()) merged.push_back(runs[k + 1]);
    runs = std::move(merged);
  }
}

// The part of a line that a diagnostic is about.
struct Where {
  std::int32_t column = 1;
  std::int32_t length = 0;
};

// A control creation line as far as its fields tell.
struct ControlLineInfo {
  std::int32_t line = 0;
  ControlKind kind = ControlKind::Bitmap;
  std::string name;
  std::string caption;
  std::optional<Bounds> bounds;  // when top, left, width and height are integers
  bool readable = true;          // every field is as the kind needs it
  bool made = false;             // the control would stand in ControlTable
  Where at;                      // the name, or the word of a line without one
  Where captionAt;
  Where boundsAt;  // fields 2 to 5
};

// An open if-block, and an open repeat loop with the number of if-blocks open at its
// "repeat", as the run keeps them.
struct OpenIf {
  std::int32_t line;
  Where at;
  bool sawElse = false;
};
struct OpenLoop {
  std::int32_t line;
  Where at;
};

// A label line.
struct LabelLine {
  std::int32_t line;
  std::string text;  // the trimmed line, ":" included
  Where at;
};

// A reference met in an evaluated text: the byte that names it (none for a "%" that ends the
// text), or for a "\%" kept as text, the byte after it.
struct Reference {
  std::int32_t line;
  Where at;
  bool named;
  char name;
};

// What the walk of one text has met so far: whether its value is known without running, the
// depth of the parentheses of its plain text, and whether the piece before is a call (kept
// in [lastCall]).
struct TextState {
  std::string_view text;
  const char* end = nullptr;  // the end of the text the scan reads (without its quotes)
  PieceRange pieces;
  std::uint32_t next = 0;  // the piece to meet next
  bool inCall = false;     // the innermost call is the call of this text met last
  bool known = true;
  bool afterCall = false;
  int depth = 0;
  PieceView lastCall;
};

// What a piece of a text is to its walk.
enum class Met { Piece, Call, Fault };

// What the walk of a call keeps while it walks the call's arguments: the call, each
// argument's value where it is known without running, whether it is a text taken as written
// that looks evaluated, and whether the call left it out.
struct CallState {
  PieceView call;
  ArgumentView argument;   // the argument being walked
  std::uint32_t next = 0;  // the argument to take next
  std::array<std::optional<std::string_view>, kMaxArgs> value;
  std::array<bool, kMaxArgs> asWritten{};
  std::array<bool, kMaxArgs> missing{};
  std::size_t given = 0;
  bool openQuote = false;
};

class Checker {
 public:
  Checker(std::string_view text, const std::string& directory, Files& files)
      : lines_(PlainScriptLines(std::string(text))),
        code_(lines_.Text(), CompiledExpressions::KeepPlaces{}),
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
  // --- where the diagnostics stand ---
  // Enters line [index] (from 0).
  void Enter(size_t index);
  // The place of [part], a part of the current line; the trimmed line for a part elsewhere
  // (an empty text may stand anywhere).
  Where At(std::string_view part) const;
  void Add(std::int32_t line, Where at, Severity severity, std::string message,
           std::optional<Fix> fix = std::nullopt) {
    diagnostics_.push_back({line, at.column, at.length, severity, std::move(message),
                            fix ? std::make_shared<const Fix>(std::move(*fix)) : nullptr});
  }
  void Error(std::string_view part, std::string message, std::optional<Fix> fix = std::nullopt) {
    Add(line_, At(part), Severity::Error, std::move(message), std::move(fix));
  }
  void Warning(std::string_view part, std::string message, std::optional<Fix> fix = std::nullopt) {
    Add(line_, At(part), Severity::Warning, std::move(message), std::move(fix));
  }
  // A fix that replaces [part] of the current line by [replacement].
  Fix Replace(std::string title, std::string_view part, std::string replacement) const {
    const Where at = At(part);
    return Fix{std::move(title), at.column, at.length, std::move(replacement)};
  }

  // The first pass: what the script declares anywhere (controls, labels, lists, variables,
  // files it makes), in the order of the lines.
  void Survey(const LineShape& shape);
  void SurveyControl(const LineShape& shape, ControlKind kind);
  // The controls given to the window, in the order of their lines, once every name that
  // "dialog clear" frees is known.
  void NameControls();
  // The second pass: each line on its own, in order.
  void CheckLine(const LineShape& shape);
  void CheckBlocks(const LineShape& shape);
  void CheckCommand(const LineShape& shape);
  void CheckUnknownCommand(const LineShape& shape);
  void CheckAssignment(const LineShape& shape);
  void CheckDialog(std::string_view text, const PerField<std::string_view>& field, bool evaluate);
  void CheckList(const PerField<std::string_view>& field, bool optionKnown);
  // After both passes: what needs the whole script.
  void Finish();

  // --- the evaluated texts, read from their compiled pieces ---
  // Checks the evaluated [text], a part of the line, as the run compiles it. Returns its
  // value when it is known without running (no reference and no call).
  std::optional<std::string_view> Evaluated(std::string_view text);
  // The walk over [pieces], compiled from [text], which leaves the text's value in [value_]
  // when it is known without running; nested calls go one level deeper, each level asking
  // the stack first as the evaluation does.
  void Walk(PieceRange pieces, std::string_view text);
  // A text whose walk begins, as the innermost.
  [[gnu::noinline]] void BeginText(PieceRange pieces, std::string_view text);
  // The walk of the innermost text up to its next evaluated argument of a call, which is then
  // to be walked one level deeper; nullptr when the text is done.
  [[gnu::noinline]] const ArgumentView* NextEvaluated();
  // The next piece of the innermost text: a piece that is no call is checked here; a call
  // whose arguments are to be walked becomes the innermost call.
  Met Meet(TextState& state);
  void CheckText(const PieceView& piece, TextState& state);
  void CheckFault(const PieceView& piece, std::string_view text);
  // The innermost text walked: its value in [value_] when it is known without running.
  [[gnu::noinline]] void EndText();
  // A call: what its argument text tells before its arguments are walked (false when the
  // commas of a call inside it cut it, so that nothing more is told), each argument, and
  // what the arguments tell.
  bool BeginCall(CallState& state);
  void EndCall();
  // The row's checks and conversions on the arguments known without running, and the
  // warnings of the call's arguments.
  void CheckArguments(const CallState& state);
  // The controls and lists that a call's name argument [name] must find, and the open ini
  // file it reads.
  void CheckReads(const PieceView& call, const CallState& state);
  // Whether the text [text] (taken as written) holds what an evaluated text would replace: a
  // reference to a variable named by a letter, or a call.
  bool LooksEvaluated(std::string_view text);
  // The first call that [separator] cuts apart in [text] as its fields are cut (a call, as
  // the evaluation reads [text] whole, across the end of a field), or nothing.
  std::optional<std::string_view> TornCall(std::string_view text, char separator);
  // The value of the evaluated [text] when it is known without running, checking nothing.
  std::optional<std::string_view> KnownValue(std::string_view text);

  // --- the script's names ---
  // A file that the line names by [name], which the program looks for beside itself: there,
  // or made by an earlier line.
  bool Beside(std::string_view name);
  // Whether a control line makes a control of [kinds] named [key] (lower-cased), and the
  // first control line of another kind of that name.
  bool Reaches(const std::string& key, std::span<const ControlKind> kinds,
               const ControlLineInfo*& other) const;
  // Whether an "inifile open" can have run before the current line: one above it, or for a
  // line of a button's section one anywhere (a click may have run it before).
  bool IniFileMayBeOpen() const {
    return firstIniOpen_ && (*firstIniOpen_ < line_ || (firstLabel_ && line_ > *firstLabel_));
  }
  // A variable that no line assigns, for a fix that introduces one.
  std::optional<char> FreeVariable();
  // The line break that the current line ends with.
  std::string_view LineBreak() const;

  ScriptLineList lines_;
  CompiledExpressions code_;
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

  std::int32_t line_ = 0;
  std::string_view stored_;   // the current line as stored
  std::string_view trimmed_;  // and trimmed
  std::vector<Diagnostic> diagnostics_;

  std::optional<std::int32_t> firstLabel_;
  std::vector<LabelLine> labels_;
  std::vector<ControlLineInfo> controls_;
  // Lower-cased name: the indexes in controls_ of the lines that bear it.
  std::unordered_map<std::string, std::vector<size_t>> controlsByName_;
  std::map<std::string, size_t> madeByName_;  // lower-cased name: its line in controls_
  std::set<std::string> cleared_;             // names "dialog clear" takes
  std::set<std::string> lists_;               // names "list create" makes
  std::array<int, kControlKindCount> madeCount_{};
  // Lower-cased file name: the first line that makes the file.
  std::unordered_map<std::string, std::int32_t> madeFiles_;
  std::optional<std::int32_t> firstIniOpen_;  // the first "inifile open"
  std::vector<Reference> reads_;              // variables read
  std::vector<Reference> kept_;               // "\%" and the name after it
  std::vector<OpenIf> ifs_;
  std::vector<OpenLoop> loops_;
  bool directoryChanged_ = false;
  std::optional<std::int32_t> windowLine_;  // the last "dialog create" of the first run
  Bounds window_;
  // The walks of the texts and calls being checked, outermost first.
  std::vector<TextState> texts_;
  std::vector<CallState> calls_;
  std::optional<std::string_view> value_;  // the value of the text walked last
};

std::vector<Diagnostic> Checker::Run() {
  // An empty line (blanks alone) says nothing.
  for (size_t i = 0; i < lines_.size(); ++i) {
    Enter(i);
    if (!trimmed_.empty()) Survey(ShapeLine(stored_));
  }
  NameControls();
  for (size_t i = 0; i < lines_.size(); ++i) {
    Enter(i);
    if (!trimmed_.empty()) CheckLine(ShapeLine(stored_));
  }
  Finish();
  SortByLine(diagnostics_);
  return std::move(diagnostics_);
}

void Checker::Enter(size_t index) {
  line_ = static_cast<std::int32_t>(index) + 1;
  stored_ = lines_[index];
  trimmed_ = TrimSpaces(stored_);
}

Where Checker::At(std::string_view part) const {
  const char* const begin = stored_.data();
  const char* const end = begin + stored_.size();
  if (part.data() != nullptr && part.data() >= begin && part.data() <= end &&
      part.data() + part.size() <= end)
    return {static_cast<std::int32_t>(part.data() - begin) + 1,
            static_cast<std::int32_t>(part.size())};
  if (part.data() != trimmed_.data()) return At(trimmed_);
  return {1, static_cast<std::int32_t>(stored_.size())};
}

std::string_view Checker::LineBreak() const {
  const std::string_view text = lines_.Text();
  const size_t after = static_cast<size_t>(stored_.data() + stored_.size() - text.data());
  if (after < text.size() && text[after] == '\r')
    return after + 1 < text.size() && text[after + 1] == '\n' ? "\r\n" : "\r";
  return "\n";
}

// --- the first pass ---

void Checker::Survey(const LineShape& shape) {
  using Kind = LineShape::Kind;
  if (shape.kind == Kind::Label) {
    if (!firstLabel_) firstLabel_ = line_;
    labels_.push_back({line_, std::string(shape.line), At(shape.line)});
    return;
  }
  // Every variable that a line assigns enters the variable table, in the order of the
  // lines, so that the system itself tells a bad name or a full table.
  if (shape.kind == Kind::Assignment) {
    try {
      Assign(in_, shape.fields[1], "");
    } catch (const ScriptError& error) {
      Error(shape.fields[1],
            "the assignment to " + Quoted(shape.fields[1]) + ": " + Plain(error.Message()));
    }
    return;
  }
  if (shape.row == nullptr) return;
  const CommandRow& row = *shape.row;
  const auto subcommand = [&shape] { return LowerAscii(TrimSpaces(shape.fields[1])); };
  switch (row.check) {
    case LineCheck::Parse:
      if (const std::optional<std::string_view> variables = TryUnquoted(shape.fields[1])) {
        try {
          ParseCommand(in_, *variables, "");
        } catch (const ScriptError& error) {
          Error(*variables, "\"parse\": " + Plain(error.Message()));
        }
      }
      break;
    case LineCheck::Control: SurveyControl(shape, *ControlKindOf(row)); break;
    case LineCheck::List:
      if (LowerAscii(TrimSpaces(shape.fields[2])) == "create")
        lists_.insert(LowerAscii(TrimSpaces(shape.fields[1])));
      break;
    case LineCheck::Dialog:
      // A control of a name that "dialog clear" takes anywhere may be made again.
      if (subcommand() == "clear")
        if (const std::optional<std::string_view> name = TryUnquoted(shape.fields[2]))
          cleared_.insert(LowerAscii(TrimSpaces(*name)));
      break;
    case LineCheck::File: {
      // "copy" and "rename" make their target.
      const std::string sub = subcommand();
      if (sub != "copy" && sub != "rename") break;
      if (const std::optional<std::string_view> target = TryUnquoted(shape.fields[3]))
        if (const std::optional<std::string_view> name = KnownValue(*target))
          madeFiles_.try_emplace(FileKey(*name), line_);
      break;
    }
    case LineCheck::IniFile:
      // "open" names the ini file, which a write makes.
      if (subcommand() != "open") break;
      if (!firstIniOpen_) firstIniOpen_ = line_;
      if (const std::optional<std::string_view> file = TryUnquoted(shape.fields[2]))
        if (const std::optional<std::string_view> name = KnownValue(*file))
          madeFiles_.try_emplace(FileKey(*name), line_);
      break;
    default: break;
  }
}

// A control line's fields, read as the line reads them.
void Checker::SurveyControl(const LineShape& shape, ControlKind kind) {
  const std::string_view text = ControlLineFields(ArgumentText(*shape.row, shape.line, shape.head));
  const ControlLineLayout layout = LayoutOf(kind);
  const std::string word = KindWord(kind);
  std::array<std::string_view, 9> field{};  // 1 to 8
  SplitFields(text, ';', std::span(field).subspan(1));
  const int fieldCount = static_cast<int>(TallyFields(text, ';').fields);
  ControlLineInfo info;
  info.line = line_;
  info.kind = kind;
  info.name = std::string(TrimSpaces(field[1]));
  info.at = TrimSpaces(field[1]).empty() ? At(shape.head) : At(TrimSpaces(field[1]));
  const std::string what = word + " " + Quoted(info.name);

  if (layout.sixth == SixthField::Caption) {
    info.captionAt = At(TrimSpaces(field[6]));
    if (const std::optional<std::string_view> caption = TryUnquoted(field[6])) {
      info.caption = std::string(*caption);
      if (LooksEvaluated(*caption))
        Warning(*caption, what + ": control lines are not evaluated, so the caption shows " +
                              Quoted(info.caption) +
                              " as written; set a value with \"dialog set\"");
    } else {
      Error(TrimSpaces(field[6]),
            what + ": the caption has a double quote at one end only (Quotation error): " +
                EscapeTranscript(TrimSpaces(field[6])));
      info.readable = false;
    }
  }
  // The numbers go to the integer conversion as they stand; the fields the line lacks are
  // told together, each other field on its own.
  std::array<std::int32_t, 8> number{};
  const int last = layout.state ? 7 : layout.sixth == SixthField::Progress ? 6 : 5;
  bool placed = true;
  std::vector<int> missing;
  for (int n = 2; n <= last; ++n) {
    if (n == 6 && layout.sixth != SixthField::Progress) continue;
    const std::string_view value = TrimSpaces(field[static_cast<size_t>(n)]);
    try {
      number[static_cast<size_t>(n)] = ToInteger(value);
    } catch (const PlatformError& error) {
      info.readable = false;
      if (n <= 5) placed = false;
      if (n > fieldCount) {
        missing.push_back(n);
      } else {
        Error(value.empty() ? field[static_cast<size_t>(n)] : value,
              what + ": field " + std::to_string(n) + " (" + kNumberFields[n] + ") is " +
                  (value.empty() ? "empty" : "no integer") + ": " + error.Message());
      }
    }
  }
  if (!missing.empty()) {
    std::vector<std::string> numbers, names;
    for (int n : missing) {
      numbers.push_back(std::to_string(n));
      names.push_back(kNumberFields[n]);
    }
    Error(text.substr(text.size()), what + ": field" + (missing.size() == 1 ? " " : "s ") +
                                        Joined(numbers) + " (" + Joined(names) + ")" +
                                        (missing.size() == 1 ? " is" : " are") +
                                        " missing: '' is not a valid integer value");
  }
  if (fieldCount >= 5) {
    const char* const from = field[2].data();
    info.boundsAt = At(std::string_view(from, field[5].data() + field[5].size() - from));
  } else {
    info.boundsAt = At(text);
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
  if (fieldCount > layout.fields) {
    const std::string_view after = field[static_cast<size_t>(layout.fields) + 1];
    Warning(text.substr(static_cast<size_t>(after.data() - text.data())),
            what + ": a \"" + word + "\" line reads " + std::to_string(layout.fields) +
                " fields; the text after its " + Ordinal(layout.fields) +
                " \";\" is ignored (a caption with \";\" is written in double quotes)");
  }
  if (placed && (kind == ControlKind::Combo || kind == ControlKind::Edit) &&
      number[5] > kStyleHeightAtMost)
    Warning(
        TrimSpaces(field[5]),
        what + " is " + std::to_string(number[5]) + " pixels high, but a " +
            (kind == ControlKind::Combo ? "drop-down combo box" : "one-line edit field") +
            " keeps the height of its style (about 25 pixels)" +
            (kind == ControlKind::Combo ? "; on Windows the height is that of its drop-down list"
                                        : ""));

  if (layout.sixth == SixthField::Picture && info.readable) {
    const std::string_view place = TrimSpaces(field[6]);
    const std::string picture(place);
    std::string extension;
    if (!PictureFormatOf(picture, files_.PathDelimiters(), extension)) {
      if (picture.find('"') != std::string::npos) {
        Error(place, what +
                         ": double quotes stay part of a picture's name, so its extension is none "
                         "of bmp, ico, wmf and emf: " +
                         EscapeTranscript(picture));
      } else {
        Error(place, what + ": the picture " + Quoted(picture) + " has the extension " +
                         Quoted("." + extension) + ", which is none of bmp, ico, wmf and emf");
      }
      info.readable = false;
    } else if (!Beside(picture)) {
      Error(place, what + ": the picture " + Quoted(picture) +
                       " is not beside the script, and the line fails with \"Cannot open file " +
                       picture + "\"");
      info.readable = false;
    }
  }
  controlsByName_[LowerAscii(info.name)].push_back(controls_.size());
  controls_.push_back(std::move(info));
}

// The name goes to the window as the line gives it; a name that a "dialog clear" frees
// somewhere may be taken again.
void Checker::NameControls() {
  for (size_t i = 0; i < controls_.size(); ++i) {
    ControlLineInfo& info = controls_[i];
    if (!info.readable) continue;
    const std::string word = KindWord(info.kind);
    const std::string what = word + " " + Quoted(info.name);
    if (madeCount_[static_cast<int>(info.kind)] == kControlsPerKind) {
      Add(info.line, info.at, Severity::Error,
          what + ": more than " + std::to_string(kControlsPerKind) + " controls of the kind \"" +
              word + "\" (Too many controls of one kind)");
      continue;
    }
    const std::string key = LowerAscii(info.name);
    Control& control = toolkit_.CreateControl(info.kind);
    try {
      if (!key.empty() && cleared_.count(key) != 0 && madeByName_.count(key) != 0) {
        for (Control* other : toolkit_.Controls())
          if (other != &control && LowerAscii(other->Name()) == key)
            toolkit_.DestroyControl(*other);
      }
      toolkit_.SetControlName(control, info.name);
      info.made = true;
      ++madeCount_[static_cast<int>(info.kind)];
    } catch (const PlatformError& error) {
      const auto first = madeByName_.find(key);
      if (first != madeByName_.end()) {
        const ControlLineInfo& other = controls_[first->second];
        Add(info.line, info.at, Severity::Error,
            what + ": a control of that name already stands on the window (" +
                KindWord(other.kind) + " at line " + std::to_string(other.line) + "; " +
                error.Message() + ")");
      } else {
        Add(info.line, info.at, Severity::Error,
            what + ": " + error.Message() +
                " (a name is a letter or \"_\" followed by letters, digits and \"_\")");
      }
    }
    if (info.made && !info.name.empty()) madeByName_.try_emplace(key, i);
  }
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

// Blocks are counted as the run counts them, every line of the script in order: an "if"
// opens an if-block whether its line runs or not, "else" and "end" work on the innermost
// if-block, "repeat" and "until" on the innermost loop, and each kind has the run's capacity.
void Checker::CheckBlocks(const LineShape& shape) {
  using Kind = LineShape::Kind;
  const LineCheck check = shape.row != nullptr ? shape.row->check : LineCheck::Fields;
  // The block opened last, a loop or an if-block.
  const bool loopInside =
      !loops_.empty() && (ifs_.empty() || loops_.back().line > ifs_.back().line);
  if (shape.kind == Kind::Label && (!ifs_.empty() || !loops_.empty())) {
    const std::int32_t open = loopInside ? loops_.back().line : ifs_.back().line;
    Warning(shape.line, std::string("the \"") + (loopInside ? "repeat" : "if") + "\" of line " +
                            std::to_string(open) + " is still open at this label");
  }
  if (shape.kind == Kind::If) {
    ifs_.push_back({line_, At(shape.head)});
    if (ifs_.size() == kIfCapacity + 1)
      Error(shape.head, "more than " + std::to_string(kIfCapacity) +
                            " if-blocks are open here (Too many nested IF blocks)");
  } else if (shape.kind == Kind::Else || shape.kind == Kind::End) {
    const std::string what = shape.kind == Kind::Else ? "else" : "end";
    if (ifs_.empty()) {
      Error(shape.head,
            "\"" + what + "\" without an open \"if\" (Unknown Command \"" + what + "\")");
      return;
    }
    OpenIf& block = ifs_.back();
    if (loopInside)
      Warning(shape.head, "\"" + what + "\" belongs to the \"if\" of line " +
                              std::to_string(block.line) + ", but the \"repeat\" of line " +
                              std::to_string(loops_.back().line) + " inside it is still open");
    if (shape.kind == Kind::Else) {
      if (block.sawElse)
        Warning(shape.head, "a second \"else\" for the \"if\" of line " +
                                std::to_string(block.line) +
                                ": it turns the branches round once more");
      block.sawElse = true;
    } else {
      ifs_.pop_back();
    }
  } else if (check == LineCheck::LoopStart) {
    loops_.push_back({line_, At(shape.head)});
    if (loops_.size() == kLoopCapacity + 1)
      Error(shape.head, "more than " + std::to_string(kLoopCapacity) +
                            " loops are open here (Too many nested loops)");
  } else if (check == LineCheck::LoopEnd) {
    if (loops_.empty()) {
      Error(shape.head, "\"until\" without an open \"repeat\" (Until without repeat)");
      return;
    }
    if (!loopInside)
      Warning(shape.head, "\"until\" closes the \"repeat\" of line " +
                              std::to_string(loops_.back().line) + ", but the \"if\" of line " +
                              std::to_string(ifs_.back().line) + " inside the loop is still open");
    loops_.pop_back();
  }
}

void Checker::CheckUnknownCommand(const LineShape& shape) {
  const std::string word = Quoted(LowerAscii(shape.head));
  const size_t tab = shape.head.find('\t');
  if (shape.line.front() == '\t') {
    // The blanks and tabs in front of the word, each tab as two spaces.
    const size_t end = shape.line.find_first_not_of(" \t");
    const std::string_view indent = shape.line.substr(0, end);
    std::string spaces;
    for (char c : indent) spaces += c == '\t' ? "  " : " ";
    Error(shape.head,
          "unknown command " + word + ": the line starts with a tab, and only spaces are blanks",
          Replace("Indent with spaces", indent, spaces));
  } else if (tab != std::string_view::npos) {
    Error(shape.head,
          "unknown command " + word + ": a tab is no blank, only a space ends the command word",
          Replace("Put a space for the tab", shape.head.substr(tab, 1), " "));
  } else if (shape.head.empty()) {
    Error(shape.line.substr(0, 1),
          "unknown command " + word + ": a line starts with a command word, not with \"(\"");
  } else {
    Error(shape.head, "unknown command " + word);
  }
}

void Checker::CheckAssignment(const LineShape& shape) {
  if (const auto torn = TornCall(shape.line, '=')) {
    // The value whole: everything after the first "=".
    const std::string_view value = TrimSpaces(
        shape.line.substr(static_cast<size_t>(shape.fields[2].data() - shape.line.data())));
    Error(*torn,
          "the \"=\" inside " + Quoted(*torn) +
              " cuts the assignment: write the value in double quotes",
          Replace("Write the value in double quotes", value, "\"" + std::string(value) + "\""));
    return;
  }
  if (TallyFields(shape.line, '=').fields > 2) {
    const std::string_view value = shape.fields[2];
    Warning(shape.line.substr(static_cast<size_t>(value.data() - shape.line.data())),
            "the text after the second \"=\" is not part of the value " + Quoted(value) +
                ": write the value in double quotes");
  }
  Evaluated(shape.fields[2]);
}

// The fields of a command line prepared in the row's order: trimmed, unquoted (which can
// fail) and evaluated (each evaluated text checked as the run compiles it); then what the
// row asks of the line.
void Checker::CheckCommand(const LineShape& shape) {
  const CommandRow& row = *shape.row;
  if (row.check == LineCheck::Control) return;  // read in the first pass
  const std::string_view text = ArgumentText(row, shape.line, shape.head);
  const std::string word(row.word);
  bool evaluate = true;
  if (row.separator != 0) {
    if (const auto torn = TornCall(text, row.separator)) {
      const std::string cut = row.separator == ',' ? "commas" : "blanks";
      std::optional<Fix> fix;
      if (const std::optional<char> v = FreeVariable()) {
        // The call goes to a line of its own before this one, the variable in its place.
        const std::string variable = std::string("%") + *v;
        const std::string_view indent =
            stored_.substr(0, static_cast<size_t>(trimmed_.data() - stored_.data()));
        const size_t at = static_cast<size_t>(torn->data() - trimmed_.data());
        std::string line = variable + " = " + std::string(*torn);
        line += LineBreak();
        line += indent;
        line += std::string(trimmed_.substr(0, at)) + variable +
                std::string(trimmed_.substr(at + torn->size()));
        fix = Replace("Assign the call to " + variable + " first", trimmed_, line);
      }
      Error(*torn,
            "the " + cut + " of " + Quoted(*torn) + " cut the fields of \"" + word +
                "\": assign the call to a variable first (%V = " + std::string(*torn) +
                ") and write the variable here",
            std::move(fix));
      evaluate = false;
    }
  }
  PerField<std::string_view> field{};
  PerField<bool> known{};
  bool quotesFailed = false;
  for (int f = 1; f <= row.fieldCount; ++f) {
    field[static_cast<size_t>(f)] = shape.fields[static_cast<size_t>(f)];
    known[static_cast<size_t>(f)] = true;
  }
  for (const Prepare& step : row.steps) {
    const auto f = static_cast<size_t>(step.field);
    std::string_view& value = field[f];
    if (!known[f]) continue;
    switch (step.step) {
      case Step::Trim: value = TrimSpaces(value); break;
      case Step::Unquote:
        if (const std::optional<std::string_view> unquoted = TryUnquoted(value)) {
          value = *unquoted;
        } else {
          Error(TrimSpaces(value), "field " + std::to_string(step.field) + " of \"" + word +
                                       "\" has a double quote at one end only (Quotation error): " +
                                       EscapeTranscript(TrimSpaces(value)));
          known[f] = false;
          quotesFailed = true;
        }
        break;
      case Step::Evaluate:
        if (!evaluate) {
          known[f] = false;
        } else if (const std::optional<std::string_view> result = Evaluated(value)) {
          value = *result;
        } else {
          known[f] = false;
        }
        break;
    }
  }
  const FieldTally tally = row.separator == ',' ? TallyFields(text, ',') : FieldTally{};
  if (row.separator == ',' && !quotesFailed && tally.openQuote)
    Warning(text,
            "an unbalanced double quote: the commas after it cut no fields of \"" + word + "\"");
  // A dialog subcommand reads fields of its own.
  if (row.separator == ',' && row.check != LineCheck::Dialog &&
      tally.fields > static_cast<size_t>(row.fieldCount))
    Warning(text, "\"" + word + "\" reads " + std::to_string(row.fieldCount) +
                      " fields; the text after its " + Ordinal(row.fieldCount) +
                      " comma is ignored (a text with commas is written in double quotes)");

  switch (row.check) {
    case LineCheck::Dialog: {
      for (int f = 1; f <= row.fieldCount; ++f)
        if (!known[static_cast<size_t>(f)]) evaluate = false;
      const std::string sub = LowerAscii(field[1]);
      const auto& subs = DialogSubcommands();
      const auto it = std::find_if(subs.begin(), subs.end(),
                                   [&sub](const DialogSubcommand& s) { return s.word == sub; });
      if (it != subs.end() && tally.fields > static_cast<size_t>(it->fields))
        Warning(text, "\"dialog " + sub + "\" reads " + std::to_string(it->fields) +
                          " fields; the text after its " + Ordinal(it->fields) +
                          " comma is ignored (a text with commas is written in double quotes)");
      if (!quotesFailed) CheckDialog(text, field, evaluate);
      break;
    }
    case LineCheck::List:
      if (known[1] && known[2]) CheckList(field, known[3]);
      if (LowerAscii(field[2]) == "loadfile" && known[3] && !Beside(TrimSpaces(field[3])))
        Warning(TrimSpaces(field[3]),
                "the file " + Quoted(TrimSpaces(field[3])) +
                    " is not beside the script, and \"loadfile\" fails with \"Cannot open file\" "
                    "unless the script makes it first");
      break;
    case LineCheck::Condition:
    case LineCheck::LoopEnd: {
      if (!known[1]) break;
      // A condition known without running must be one of the two truth values.
      const bool truth = row.check == LineCheck::Condition;
      const std::string_view condition = field[1];
      const std::string_view place = condition.empty() ? shape.head : condition;
      if (truth && !IsNumericText(condition)) {
        Error(place, "the condition " + Quoted(condition) +
                         " is no truth value, -10 or -1 (IF requires boolean condition)");
        break;
      }
      try {
        const std::int32_t n = ToInteger(TrimSpaces(condition));
        if (truth && n != kTrue && n != kFalse)
          Error(place, "the condition " + Quoted(condition) +
                           " is no truth value, -10 or -1 (IF requires boolean condition)");
      } catch (const PlatformError& error) {
        Error(place, "the condition of \"" + word + "\": " + error.Message());
      }
      break;
    }
    case LineCheck::LoopExit: {
      const size_t loops = loops_.size();
      if (known[2]) {
        const std::string_view count = field[2];
        const std::string_view place = count.empty() ? shape.head : count;
        if (!IsNumericText(count)) {
          Error(place, "the count of \"break\", " + Quoted(count) +
                           ", is not numeric (Break parameter not numeric)");
          break;
        }
        try {
          const std::int32_t n = ToInteger(count);
          if (n < 1) {
            Error(place, "\"break " + std::string(count) +
                             "\" leaves no loop (Break parameter must be at least 1)");
          } else if (static_cast<size_t>(n) > loops) {
            Error(place, "\"break " + std::string(count) +
                             "\" leaves more loops than are open here (" + std::to_string(loops) +
                             ")");
          }
        } catch (const PlatformError& error) {
          Error(place, "the count of \"break\": " + error.Message());
        }
      } else if (loops == 0) {
        Error(shape.head,
              "\"break\" outside a loop (Break parameter must not exceed nested loops)");
      }
      break;
    }
    case LineCheck::Launch: {
      if (!known[1]) break;
      // A program or document named with a directory part is looked for from the current
      // directory; a URL and a name without directory part (found on PATH) are not files
      // here.
      const std::string_view file = TrimSpaces(field[1]);
      const size_t colon = file.find(':');
      const bool url =
          colon != std::string_view::npos && colon >= 2 && file.find_first_of(kSlashes) > colon;
      const bool hasDirectory = file.find_first_of(kSlashes) != std::string_view::npos;
      if (!url && hasDirectory && !Beside(file))
        Warning(file, "the file " + Quoted(file) + " is not beside the script: \"" + word +
                          "\" then starts nothing and says nothing");
      break;
    }
    case LineCheck::File:
      if (LowerAscii(field[1]) == "copy" && known[2] && !Beside(TrimSpaces(field[2])))
        Warning(TrimSpaces(field[2]),
                "the file " + Quoted(TrimSpaces(field[2])) +
                    " is not beside the script: \"file copy\" fails unless the script makes it "
                    "first");
      break;
    case LineCheck::Directory:
      // Relative names after a change of directory are looked for elsewhere.
      if (LowerAscii(field[1]) == "change") directoryChanged_ = true;
      break;
    case LineCheck::IniFile:
      // A write needs an open ini file.
      if (LowerAscii(field[1]) == "write" && !IniFileMayBeOpen())
        Error(shape.head, "no \"inifile open\" can have run before this line (" +
                              Plain(queries::kNoIniFile) + ")");
      break;
    default: break;
  }
}

void Checker::CheckDialog(std::string_view text, const PerField<std::string_view>& field,
                          bool evaluate) {
  const std::string sub = LowerAscii(field[1]);
  const auto& subs = DialogSubcommands();
  const auto it = std::find_if(subs.begin(), subs.end(),
                               [&sub](const DialogSubcommand& s) { return s.word == sub; });
  if (it == subs.end()) {
    Error(field[1].empty() ? text : field[1], "unknown dialog subcommand " + Quoted(sub));
    return;
  }
  const DialogSubcommand& row = *it;
  if (row.window != nullptr) {
    if (sub == "title" && LooksEvaluated(field[2]))
      Warning(field[2], "\"dialog title\" is not evaluated, so the caption shows " +
                            Quoted(field[2]) + " as written; the \"title\" command evaluates it");
    if (sub != "create") return;
    // "create" is carried out on the window without a display: it words its own errors,
    // and its frame tells the client area of the first run.
    std::array<std::string, kMaxFields + 1> fields;
    for (size_t f = 1; f < fields.size(); ++f) fields[f] = std::string(field[f]);
    try {
      DialogCommand(in_, fields);
      if (!firstLabel_ || line_ < *firstLabel_) windowLine_ = line_;
    } catch (const ScriptError& error) {
      Error(text, Plain(error.Message()));
    } catch (const PlatformError& error) {
      Error(text, "dialog create: " + error.Message());
    }
    return;
  }
  const std::string_view name = TrimSpaces(field[2]);
  if (name.empty() || (row.needsValue && field[3].empty())) {
    Error(text, Plain(row.missing));
    return;
  }
  // A control is reached when some creation line of the script makes one of the kinds the
  // subcommand searches with that name.
  const ControlLineInfo* other = nullptr;
  if (!Reaches(LowerAscii(name), row.kinds, other)) {
    std::string message = "no control named " + Quoted(name) + " that \"dialog " + sub +
                          "\" reaches (" + Plain(row.notFound) + " " + Quoted(name) + " not found)";
    if (other != nullptr)
      message += ": the " + std::string(KindWord(other->kind)) + " of line " +
                 std::to_string(other->line) + " is of a kind it does not reach";
    Error(name, message);
  }
  if (row.needsValue && evaluate) Evaluated(field[3]);
}

// "create" makes a named list; the target of every other list subcommand is a combo box, a
// list box or a named list that some line of the script makes.
void Checker::CheckList(const PerField<std::string_view>& field, bool optionKnown) {
  const std::string sub = LowerAscii(field[2]);
  if (sub == "create") {
    // The list is made in the list table, which tells a full table or an unknown option.
    try {
      ListCommand(in_, field[1], sub, optionKnown ? field[3] : "", "");
    } catch (const ScriptError& error) {
      Error(optionKnown && !TrimSpaces(field[3]).empty() ? TrimSpaces(field[3]) : field[1],
            "\"list create\": " + Plain(error.Message()));
    }
    return;
  }
  const std::string_view name = TrimSpaces(field[1]);
  const std::string key = LowerAscii(name);
  if (lists_.count(key) != 0) return;
  static constexpr std::array<ControlKind, 2> kItemControls = {ControlKind::ListBox,
                                                               ControlKind::Combo};
  const ControlLineInfo* other = nullptr;
  if (Reaches(key, kItemControls, other)) return;
  Error(name, "no list, list box or combo box named " + Quoted(name) + " is made anywhere (List " +
                  Quoted(name) + " does not exist)");
}

// --- the evaluated texts ---

std::optional<std::string_view> Checker::Evaluated(std::string_view text) {
  try {
    Walk(code_.CompilePieces(text), text);
    return value_;
  } catch (const ScriptError& error) {
    // The guard of the stack: the calls nest deeper than the evaluation goes.
    texts_.clear();
    calls_.clear();
    Error(TrimSpaces(text), "the calls in this text nest too deeply to be evaluated (" +
                                Plain(error.Message()) + ")");
    return std::nullopt;
  }
}

std::optional<std::string_view> Checker::KnownValue(std::string_view text) {
  const PieceRange pieces = code_.CompilePieces(text);
  for (std::uint32_t i = 0; i < pieces.count; ++i)
    if (code_.PieceAt(pieces, i).kind != PieceView::Kind::Text) return std::nullopt;
  return TryUnquoted(text);
}

// Each level of nesting asks the stack before it goes deeper, and keeps the state of its text
// and call off the stack, so that the walk goes as deep as the evaluation does.
void Checker::Walk(PieceRange pieces, std::string_view text) {
  GuardStack(in_);
  BeginText(pieces, text);
  while (const ArgumentView* argument = NextEvaluated()) Walk(argument->pieces, argument->text);
}

void Checker::BeginText(PieceRange pieces, std::string_view text) {
  texts_.emplace_back();
  TextState& state = texts_.back();
  state.text = text;
  state.pieces = pieces;
  const std::string_view scanned = TryUnquoted(text).value_or(text);
  state.end = scanned.data() + scanned.size();
}

const ArgumentView* Checker::NextEvaluated() {
  TextState& text = texts_.back();
  while (true) {
    if (text.inCall) {
      CallState& call = calls_.back();
      // The argument walked last has left its value.
      if (call.next > 0 && call.argument.evaluated) call.value[call.next - 1] = value_;
      while (call.next < call.call.row->args.size()) {
        const std::uint32_t index = call.next++;
        call.argument = code_.ArgumentAt(call.call.call, index);
        if (call.argument.evaluated) return &call.argument;
        call.value[index] = call.argument.text;
        call.asWritten[index] = LooksEvaluated(call.argument.text);
      }
      call.argument = {};
      EndCall();
      text.inCall = false;
    }
    if (text.next >= text.pieces.count || Meet(text) == Met::Fault) break;
  }
  value_ = text.known ? TryUnquoted(text.text) : std::nullopt;
  texts_.pop_back();
  return nullptr;
}

Met Checker::Meet(TextState& state) {
  const PieceView piece = code_.PieceAt(state.pieces, state.next++);
  const std::string_view text = state.text;
  if (piece.kind != PieceView::Kind::Text) state.known = false;
  switch (piece.kind) {
    case PieceView::Kind::Text: CheckText(piece, state); break;
    case PieceView::Kind::Variable:
      reads_.push_back({line_, At(piece.place), piece.named, piece.variable});
      break;
    case PieceView::Kind::Fault: CheckFault(piece, text); return Met::Fault;
    case PieceView::Kind::Call: {
      state.afterCall = true;
      state.lastCall = piece;
      calls_.emplace_back();
      calls_.back().call = piece;
      if (!BeginCall(calls_.back())) {
        calls_.pop_back();
        return Met::Piece;
      }
      state.inCall = true;
      return Met::Call;
    }
  }
  state.afterCall = false;
  return Met::Piece;
}

// Plain text: a "\%" kept as text, and a ")" right after a call that no "(" of the plain text
// opened.
void Checker::CheckText(const PieceView& piece, TextState& state) {
  const std::string_view s = piece.place;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '%' && s.data() + i + 1 < state.end) {
      // A "%" in plain text follows a "\", which keeps it as text: a path such as %D\%F
      // loses its second reference.
      kept_.push_back({line_, At(std::string_view(s.data() + i - 1, 3)), true, s.data()[i + 1]});
    } else if (c == '(') {
      ++state.depth;
    } else if (c == ')') {
      if (state.depth > 0) {
        --state.depth;
      } else if (i == 0 && state.afterCall) {
        const PieceView& call = state.lastCall;
        Warning(s.substr(0, 1),
                "the \")\" after " +
                    Quoted(std::string(call.name) + "(" + std::string(call.arguments) + ")") +
                    " closes nothing and is shown as text");
      }
    }
  }
}

// A fault where the scan stops, told as what the author most likely meant.
void Checker::CheckFault(const PieceView& piece, std::string_view text) {
  if (piece.fault == FaultKind::Quotation) {
    if (piece.argument < 0) {
      Error(TrimSpaces(text), "a text with a double quote at one end only (Quotation error): " +
                                  EscapeTranscript(TrimSpaces(text)));
    } else {
      Error(TrimSpaces(piece.faultText),
            "the " + Ordinal(piece.argument + 1) + " argument of " + LowerAscii(piece.name) +
                " has a double quote at one end only (Quotation error): " +
                EscapeTranscript(TrimSpaces(piece.faultText)));
    }
    return;
  }
  const std::string name = LowerAscii(piece.name);
  if (FindFunction(piece.name) == nullptr) {
    if (piece.fault == FaultKind::UnknownFunction) {
      Error(piece.name, "unknown function " + Quoted(name) +
                            " (every \"@\" starts a call: write @chr(64) for a literal \"@\")");
    } else {
      Error(piece.name,
            "a literal \"@\": " + Quoted(piece.name) +
                " is no call, but every \"@\" starts one; write @chr(64) for \"@\"",
            Replace("Write @chr(64) for the \"@\"", piece.name.substr(0, 1), "@chr(64)"));
    }
  } else if (!piece.opens) {
    Error(piece.name, name + " is written without its parentheses: " + name +
                          "(...) (Syntax error - too few/many parenthesis)");
  } else {
    Error(piece.place,
          "the \"(\" after " + name + " is never closed (Syntax error - too few/many parenthesis)");
  }
}

// What the argument text of a call tells before its arguments are walked: the commas of a
// call inside it that cut it, the arguments it gives beyond those its row uses, or text for a
// row that takes none.
bool Checker::BeginCall(CallState& state) {
  const PieceView& call = state.call;
  const FunctionRow& row = *call.row;
  const std::string name = LowerAscii(call.name);
  const std::string_view whole = call.arguments;
  int used = 0;
  for (const ArgSpec& arg : row.args) used = std::max(used, arg.field);
  if (used > 0) {
    const FieldTally tally = TallyFields(whole, ',');
    state.given = tally.fields;
    state.openQuote = tally.openQuote;
    if (const auto torn = TornCall(whole, ',')) {
      Error(*torn,
            "the commas of " + Quoted(*torn) + " cut the arguments of " + name +
                ": write it in double quotes (\"" + std::string(*torn) +
                "\") or assign it to a variable first",
            Replace("Write the call in double quotes", *torn, "\"" + std::string(*torn) + "\""));
      return false;
    }
    if (state.given > static_cast<size_t>(used))
      Warning(call.place, name + " uses " + std::to_string(used) + " argument" +
                              (used == 1 ? "" : "s") + "; the text after its " + Ordinal(used) +
                              " comma is ignored");
  } else if (row.args.empty() && !TrimSpaces(whole).empty()) {
    Warning(TrimSpaces(whole),
            name + " takes no argument; " + Quoted(TrimSpaces(whole)) + " is ignored");
  }
  for (size_t i = 0; i < row.args.size(); ++i)
    state.missing[i] =
        row.args[i].field != W && static_cast<size_t>(row.args[i].field) > state.given;
  return true;
}

// The row's checks in their order, then the conversions, on the arguments whose values are
// known without running: the first that fails stops the run.
void Checker::EndCall() {
  CheckArguments(calls_.back());
  calls_.pop_back();
}

void Checker::CheckArguments(const CallState& state) {
  const PieceView& call = state.call;
  const FunctionRow& row = *call.row;
  const std::string name = LowerAscii(call.name);
  const size_t count = row.args.size();
  int required = 0;
  for (const ArgSpec& arg : row.args)
    if (!arg.optional) required = std::max(required, arg.field);
  const auto argument = [&](size_t i) {
    return row.args[i].field == W ? std::string("argument")
                                  : Ordinal(static_cast<int>(i) + 1) + " argument";
  };
  const auto note = [&](size_t i) {
    if (state.asWritten[i])
      return " (" + name + " takes " + Quoted(*state.value[i]) + " as written)";
    if (state.missing[i]) return " (" + name + " needs " + std::to_string(required) + " arguments)";
    return std::string();
  };
  bool failed = false;
  for (const CheckSpec& check : row.checks) {
    for (size_t i = 0; i < count && !failed; ++i) {
      if ((check.args & (1u << i)) == 0 || !state.value[i] || CheckPasses(check, *state.value[i]))
        continue;
      Error(call.place, Plain(check.message) + note(i));
      failed = true;
    }
  }
  for (size_t i = 0; i < count && !failed; ++i) {
    if (!state.value[i]) continue;
    try {
      switch (row.args[i].conv) {
        case Conv::Text: break;
        case Conv::Integer:
        case Conv::IntegerThenReal: ToInteger(*state.value[i]); break;
        case Conv::Real: ParseReal(*state.value[i]); break;
      }
    } catch (const PlatformError& error) {
      Error(call.place, "the " + argument(i) + " of " + name +
                            (state.missing[i] ? " is missing" : "") + ": " + error.Message() +
                            note(i));
      failed = true;
    }
  }
  if (failed) return;
  int used = 0;
  for (const ArgSpec& arg : row.args) used = std::max(used, arg.field);
  if (used > 0 && state.openQuote)
    Warning(call.arguments, "an unbalanced double quote in the arguments of " + name +
                                ": the commas after it cut none");
  for (size_t i = 0; i < count; ++i) {
    if (state.asWritten[i])
      Warning(call.place, name + " takes its " + argument(i) +
                              " as written: " + Quoted(*state.value[i]) + " is not evaluated");
  }
  if (used > 0 && state.given < static_cast<size_t>(required))
    Warning(call.place, name + " needs " + std::to_string(required) + " arguments; " +
                            (state.given == 0 ? std::string("none is")
                                              : std::to_string(state.given) +
                                                    (state.given == 1 ? " is" : " are")) +
                            " given");
  CheckReads(call, state);
}

void Checker::CheckReads(const PieceView& call, const CallState& state) {
  const FunctionRow& row = *call.row;
  const std::string name = LowerAscii(call.name);
  if (row.reads.iniFile && !IniFileMayBeOpen())
    Error(call.place, "no \"inifile open\" can have run before this line, so " + name +
                          " has no file to read (" + Plain(queries::kNoIniFile) + ")");
  // A name taken as written that looks evaluated is told as such already.
  const queries::NameSearch* search = row.reads.names;
  if (search == nullptr || !state.value[0] || state.asWritten[0]) return;
  const std::string_view target = TrimSpaces(*state.value[0]);
  if (target.empty()) {
    Error(call.place, Plain(search->empty));
    return;
  }
  const std::string key = LowerAscii(target);
  if (search->lists && lists_.count(key) != 0) return;
  const ControlLineInfo* other = nullptr;
  if (Reaches(key, search->kinds, other)) return;
  // What the function finds, by kind.
  std::string what;
  if (search->kinds.size() > 1) {
    what = "control";
  } else if (search->kinds.size() == 1) {
    what = search->lists ? "list box or list" : "list box";
  } else {
    what = "list";
  }
  std::string message = "no " + what + " named " + Quoted(target) + " that " + name + " reaches (" +
                        Plain(search->before) + Quoted(target) + std::string(search->after) + ")";
  if (other != nullptr)
    message += ": the " + std::string(KindWord(other->kind)) + " of line " +
               std::to_string(other->line) + " is of a kind it does not reach";
  Error(state.value[0]->empty() ? call.place : target, message);
}

bool Checker::LooksEvaluated(std::string_view text) {
  const PieceRange pieces = code_.CompilePieces(text);
  for (std::uint32_t i = 0; i < pieces.count; ++i) {
    const PieceView piece = code_.PieceAt(pieces, i);
    if (piece.kind == PieceView::Kind::Call) return true;
    // A call of a function of the table whose group never closes is meant as one too.
    if (piece.kind == PieceView::Kind::Fault && piece.fault != FaultKind::Quotation &&
        piece.opens && FindFunction(piece.name) != nullptr)
      return true;
    const char name = LowerAsciiChar(piece.variable);
    if (piece.kind == PieceView::Kind::Variable && piece.named && name >= 'a' && name <= 'z')
      return true;
  }
  return false;
}

std::optional<std::string_view> Checker::TornCall(std::string_view text, char separator) {
  // Where the fields end, but the last.
  std::vector<const char*> cuts;
  ForEachField(text, separator, [&cuts](std::string_view field) {
    cuts.push_back(field.data() + field.size());
    return true;
  });
  if (cuts.size() < 2) return std::nullopt;
  cuts.pop_back();
  // A call that a cut tears begins before the last cut.
  if (std::string_view(text.data(), static_cast<size_t>(cuts.back() - text.data())).find('@') ==
      std::string_view::npos)
    return std::nullopt;
  const PieceRange pieces = code_.CompilePieces(text);
  size_t cut = 0;
  for (std::uint32_t i = 0; i < pieces.count && cut < cuts.size(); ++i) {
    const PieceView piece = code_.PieceAt(pieces, i);
    const bool unknown =
        piece.kind == PieceView::Kind::Fault && piece.fault == FaultKind::UnknownFunction;
    if (piece.kind != PieceView::Kind::Call && !unknown) {
      if (piece.kind == PieceView::Kind::Fault) break;
      continue;
    }
    const char* const begin = piece.place.data();
    const char* const end = begin + piece.place.size();
    while (cut < cuts.size() && cuts[cut] <= begin) ++cut;
    if (cut < cuts.size() && cuts[cut] < end) return piece.place;
  }
  return std::nullopt;
}

// --- the script's names ---

// A name that starts at a root or a drive is the machine's, not the package's.
bool Checker::Beside(std::string_view name) {
  if (name.empty() || directoryChanged_) return true;
  if (kSlashes.find(name.front()) != std::string_view::npos) return true;
  if (name.size() >= 2 && name[1] == ':') return true;
  const auto made = madeFiles_.find(FileKey(name));
  if (made != madeFiles_.end() && made->second < line_) return true;
  return files_.Exists(directory_ + std::string(1, files_.PathDelimiters().front()) +
                       std::string(name));
}

bool Checker::Reaches(const std::string& key, std::span<const ControlKind> kinds,
                      const ControlLineInfo*& other) const {
  other = nullptr;
  const auto lines = controlsByName_.find(key);
  if (lines == controlsByName_.end()) return false;
  for (size_t index : lines->second) {
    const ControlLineInfo& control = controls_[index];
    if (std::find(kinds.begin(), kinds.end(), control.kind) != kinds.end()) return true;
    other = &control;
  }
  return false;
}

std::optional<char> Checker::FreeVariable() {
  for (char c : kFreeVariables)
    if (!VariableExists(in_, std::string_view(&c, 1))) return c;
  return std::nullopt;
}

// --- after both passes ---

void Checker::Finish() {
  if (!firstLabel_) window_ = toolkit_.Window().bounds;
  for (const OpenIf& block : ifs_)
    Add(block.line, block.at, Severity::Warning, "\"if\" without \"end\"");
  for (const OpenLoop& loop : loops_)
    Add(loop.line, loop.at, Severity::Warning, "\"repeat\" without \"until\": its body runs once");

  // Labels and the buttons that run them.
  std::map<std::string, std::int32_t> labels;
  for (const LabelLine& line : labels_) {
    const std::string_view label = std::string_view(line.text).substr(1);
    const std::string key = LowerAscii(label);
    const auto [first, isNew] = labels.try_emplace(key, line.line);
    if (!isNew) {
      Add(line.line, line.at, Severity::Warning,
          "a second label " + Quoted(line.text) + " (the first is at line " +
              std::to_string(first->second) + "): a click runs both sections");
      continue;
    }
    bool named = false;
    if (const auto controls = controlsByName_.find(key); controls != controlsByName_.end())
      for (size_t index : controls->second)
        named = named || (controls_[index].kind == ControlKind::Button && controls_[index].made);
    if (named) continue;
    std::string why;
    if (label.starts_with(' ')) why = ": the blank after \":\" is part of the name";
    if (label.find('\t') != std::string_view::npos) why = ": a tab is part of the name";
    if (why.empty() && TrimSpaces(label).find(' ') != std::string_view::npos)
      why = ": a label line holds the name alone";
    Add(line.line, line.at, Severity::Warning,
        "no button is named " + Quoted(label) + ", so this section never runs" + why);
  }
  std::set<std::string> buttons;
  for (const ControlLineInfo& control : controls_) {
    if (control.kind != ControlKind::Button || !control.made) continue;
    const std::string key = LowerAscii(control.name);
    if (!buttons.insert(key).second) continue;
    if (control.name.empty()) {
      Add(control.line, control.at, Severity::Warning,
          "a button without a name runs the script from the top when it is clicked");
    } else if (labels.count(key) == 0) {
      Add(control.line, control.at, Severity::Warning,
          "button " + Quoted(control.name) + " has no label \":" + control.name +
              "\": a click on it runs nothing");
    }
  }

  // The first run ends at the first label: the controls it shows stand above it.
  if (firstLabel_) {
    std::optional<std::int32_t> below;
    for (const ControlLineInfo& control : controls_)
      if (control.line > *firstLabel_) below = control.line;
    if (below) {
      const LabelLine& first = labels_.front();
      Add(first.line, first.at, Severity::Warning,
          "the first run ends at this label, but controls are created below it (the last at "
          "line " +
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
      Add(control.line, control.boundsAt, Severity::Warning,
          std::string(KindWord(control.kind)) + " " + Quoted(control.name) + " (left " +
              std::to_string(b.left) + ", top " + std::to_string(b.top) + ", " +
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
    Add(control.line, control.captionAt, Severity::Warning,
        "the mnemonic \"&" + std::string(1, *letter) + "\" of " + KindWord(k) + " " +
            Quoted(control.name) + " is also that of " + KindWord(first->second->kind) + " " +
            Quoted(first->second->name) + " (line " + std::to_string(first->second->line) + ")");
  }

  // A "\%" before the name of a variable: it was meant as a reference, most likely.
  for (const Reference& kept : kept_) {
    const std::string name(1, kept.name);
    if (!VariableExists(in_, name)) continue;
    const std::string escaped = EscapeTranscript(name);
    Add(kept.line, kept.at, Severity::Warning,
        "\"\\%" + escaped + "\" is no reference: a \"\\\" before \"%\" keeps both as text; write " +
            "@chr(92)%" + escaped + " for a \"\\\" and the value of %" + escaped,
        Fix{"Write @chr(92) for the \"\\\"", kept.at.column, 1, "@chr(92)"});
  }

  // Variables read that no line assigns.
  for (const Reference& read : reads_) {
    const std::string name = read.named ? std::string(1, read.name) : std::string();
    if (!name.empty() && VariableExists(in_, name)) continue;
    if (!read.named) {
      Add(read.line, read.at, Severity::Error,
          "a \"%\" at the end of a text reads no variable (Variable \"\" not found); write "
          "@chr(37) for a literal \"%\"",
          Fix{"Write @chr(37) for the \"%\"", read.at.column, 1, "@chr(37)"});
    } else if (name == " ") {
      Add(read.line, read.at, Severity::Error,
          "\"% \" reads the variable \" \", which no line assigns; write @chr(37) for a "
          "literal \"%\"",
          Fix{"Write @chr(37) for the \"%\"", read.at.column, 1, "@chr(37)"});
    } else {
      Add(read.line, read.at, Severity::Error,
          "the variable %" + EscapeTranscript(name) + " is read, but no line assigns it (" +
              "Variable " + Quoted(name) + " not found)");
    }
  }
}

}  // namespace

std::vector<Diagnostic> CheckScript(std::string_view text, const std::string& directory,
                                    Files& files) {
  return Checker(text, directory, files).Run();
}

void AppendDiagnostic(std::string& text, const std::string& file, const Diagnostic& diagnostic) {
  text += file;
  text += ':';
  text += std::to_string(diagnostic.line);
  text += ':';
  text += std::to_string(diagnostic.column);
  text += diagnostic.severity == Severity::Error ? ": error: " : ": warning: ";
  text += diagnostic.message;
}

std::string FormatDiagnostic(const std::string& file, const Diagnostic& diagnostic) {
  std::string text;
  AppendDiagnostic(text, file, diagnostic);
  return text;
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
    // Written a block of lines at a time.
    std::string block;
    for (const Diagnostic& d : diagnostics) {
      AppendDiagnostic(block, script, d);
      block += '\n';
      if (block.size() >= 1u << 16) {
        out << block;
        block.clear();
      }
    }
    out << block;
    error = error || HasError(diagnostics);
  }
  return error ? 1 : 0;
}

}  // namespace zr
