// The server's reading of a script: each line as ShapeLine shapes it, each field prepared as
// its row's steps say, each evaluated field compiled as a run compiles it and read from its
// pieces, and each control line cut as a control line is cut.
#include "tools/lsp/reading.h"

#include <algorithm>
#include <set>

#include "dialogs/dialog.h"
#include "expressions/evaluate.h"
#include "expressions/functions.h"
#include "interpreter/text.h"
#include "run/commands.h"
#include "startup/script.h"

namespace zr::lsp {

namespace {

// A dialog subcommand's row, or nullptr.
const DialogSubcommand* DialogRowOf(std::string_view word) {
  const std::string sub = LowerAscii(TrimSpaces(word));
  for (const DialogSubcommand& row : DialogSubcommands())
    if (row.word == sub) return &row;
  return nullptr;
}

// The row's steps evaluate field [field].
bool Evaluates(const CommandRow& row, int field) {
  return std::any_of(row.steps.begin(), row.steps.end(), [field](const Prepare& step) {
    return step.field == field && step.step == Step::Evaluate;
  });
}

bool Unquotes(const CommandRow& row, int field) {
  return std::any_of(row.steps.begin(), row.steps.end(), [field](const Prepare& step) {
    return step.field == field && step.step == Step::Unquote;
  });
}

}  // namespace

ScriptReading::ScriptReading(std::string_view text)
    : lines_(PlainScriptLines(std::string(text))),
      code_(lines_.Text(), CompiledExpressions::KeepPlaces{}) {
  shapes_.reserve(lines_.size());
  for (std::size_t i = 0; i < lines_.size(); ++i) shapes_.push_back(ShapeLine(lines_[i]));
  for (std::size_t i = 0; i < lines_.size(); ++i) ReadLine(static_cast<std::int32_t>(i));
  FindBlocksAndSections();
}

Span ScriptReading::SpanOf(std::int32_t index, std::string_view part) const {
  const std::string_view line = lines_[static_cast<std::size_t>(index)];
  // A field that the line lacks stands at the end of the line's text.
  if (part.data() == nullptr || part.data() < line.data() ||
      part.data() + part.size() > line.data() + line.size()) {
    const std::string_view text = shapes_[static_cast<std::size_t>(index)].line;
    return {index, static_cast<std::int32_t>(text.data() + text.size() - line.data()), 0};
  }
  return {index, static_cast<std::int32_t>(part.data() - line.data()),
          static_cast<std::int32_t>(part.size())};
}

void ScriptReading::AddName(std::int32_t index, std::string_view name, NameSpace space,
                            bool definition, std::optional<ControlKind> kind, bool label) {
  const std::string_view trimmed = label ? name : TrimSpaces(name);
  if (trimmed.data() == nullptr) return;
  names_.push_back({SpanOf(index, trimmed), space, LowerAscii(trimmed), definition, label, kind});
}

void ScriptReading::ReadLine(std::int32_t index) {
  using Kind = LineShape::Kind;
  const LineShape& shape = shapes_[static_cast<std::size_t>(index)];
  switch (shape.kind) {
    case Kind::Empty:
    case Kind::Unknown: return;
    case Kind::Label:
      tokens_.push_back({SpanOf(index, shape.line), TokenKind::Label, ":"});
      // The name is all of the line after ":", as a click's label is compared with it.
      AddName(index, shape.line.substr(1), NameSpace::Control, true, std::nullopt, true);
      return;
    case Kind::Assignment:
      tokens_.push_back({SpanOf(index, shape.fields[1].substr(0, 2)), TokenKind::Variable, "%"});
      ReadEvaluated(index, shape.fields[2]);
      return;
    case Kind::Else:
    case Kind::End:
      tokens_.push_back({SpanOf(index, shape.head), TokenKind::Keyword, LowerAscii(shape.head)});
      return;
    case Kind::If:
    case Kind::Command: break;
  }
  if (shape.row == nullptr) return;
  ReadCommand(index, shape);
}

void ScriptReading::ReadCommand(std::int32_t index, const LineShape& shape) {
  const CommandRow& row = *shape.row;
  const std::string_view word = row.word;
  Site site;
  site.command = &row;
  site.name = SpanOf(index, shape.head);
  site.inner = SpanOf(index, ArgumentText(row, shape.line, shape.head));
  for (int f = 1; f <= row.fieldCount; ++f) site.fields.push_back(SpanOf(index, shape.fields[f]));
  sites_.push_back(site);

  // The word, and its subcommand where it has one: the reference has an entry for the pair.
  std::string key(word);
  if (row.subcommands.field > 0) {
    const std::string_view sub = TrimSpaces(shape.fields[row.subcommands.field]);
    const std::string lower = LowerAscii(sub);
    const auto words = row.subcommands.words();
    if (std::find(words.begin(), words.end(), lower) != words.end()) key += " " + lower;
  }
  if (word == "rem") {
    tokens_.push_back({SpanOf(index, shape.line), TokenKind::Comment, "rem"});
    return;
  }
  tokens_.push_back({SpanOf(index, shape.head), TokenKind::Keyword, key});
  if (row.subcommands.field > 0) {
    const std::string_view sub = TrimSpaces(shape.fields[row.subcommands.field]);
    if (!sub.empty()) tokens_.push_back({SpanOf(index, sub), TokenKind::Keyword, key});
  }

  if (const std::optional<ControlKind> kind = ControlKindOf(row)) {
    ReadControlLine(index, shape, *kind);
    return;
  }
  if (word == "dialog") {
    const DialogSubcommand* sub = DialogRowOf(shape.fields[1]);
    if (sub != nullptr && sub->window == nullptr) {
      if (const std::optional<std::string_view> name = TryUnquoted(shape.fields[2]))
        AddName(index, *name, NameSpace::Control, false);
    }
  } else if (word == "list") {
    const std::string sub = LowerAscii(TrimSpaces(shape.fields[2]));
    // "create" makes a named list; every other subcommand takes a combo box or a list box of
    // the name first (ReadControlLine has told them), then a named list.
    AddName(index, shape.fields[1], NameSpace::List, sub == "create");
  }
  for (int f = 1; f <= row.fieldCount; ++f) {
    if (f == row.subcommands.field) continue;
    if (Evaluates(row, f)) {
      ReadEvaluated(index, shape.fields[f]);
    } else if (Unquotes(row, f)) {
      ReadPlainField(index, shape.fields[f]);
    }
  }
}

// A field that is unquoted and taken as written: a text between quotes is a string.
void ScriptReading::ReadPlainField(std::int32_t index, std::string_view text) {
  const std::string_view s = TrimSpaces(text);
  if (!s.empty() && s.front() == '"') tokens_.push_back({SpanOf(index, s), TokenKind::String, ""});
}

void ScriptReading::ReadControlLine(std::int32_t index, const LineShape& shape, ControlKind kind) {
  const std::string_view fields =
      ControlLineFields(ArgumentText(*shape.row, shape.line, shape.head));
  Site& site = sites_.back();
  site.inner = SpanOf(index, fields);
  site.fields.clear();
  const ControlLineLayout layout = LayoutOf(kind);
  for (int f = 1; f <= layout.fields; ++f)
    site.fields.push_back(SpanOf(index, FieldAt(fields, ';', f)));
  AddName(index, FieldAt(fields, ';', 1), NameSpace::Control, true, kind);
  if (layout.sixth == SixthField::Caption) ReadPlainField(index, FieldAt(fields, ';', 6));
}

void ScriptReading::ReadEvaluated(std::int32_t index, std::string_view text, int depth) {
  ReadPieces(index, code_.CompilePieces(text), text, depth);
}

// The pieces in the order the evaluation meets them, up to the first fault, where it stops.
void ScriptReading::ReadPieces(std::int32_t index, PieceRange pieces, std::string_view text,
                               int depth) {
  // Calls nested deeper than this are not read: their tokens stay unmarked.
  constexpr int kDeepest = 200;
  if (depth > kDeepest) return;
  const std::size_t before = tokens_.size();
  const std::string_view whole = TrimSpaces(text);
  for (std::uint32_t i = 0; i < pieces.count; ++i) {
    const PieceView piece = code_.PieceAt(pieces, i);
    if (piece.kind == PieceView::Kind::Variable) {
      tokens_.push_back({SpanOf(index, piece.place), TokenKind::Variable, "%"});
    } else if (piece.kind == PieceView::Kind::Call) {
      ReadCall(index, piece, depth);
    } else if (piece.kind == PieceView::Kind::Fault) {
      if (piece.fault == FaultKind::Quotation && piece.name.empty()) {
        tokens_.push_back({SpanOf(index, whole), TokenKind::String, ""});
        return;
      }
      if (piece.name.empty()) break;
      const FunctionRow* row = FindFunction(piece.name);
      tokens_.push_back({SpanOf(index, piece.name), TokenKind::Function,
                         row != nullptr ? std::string(row->name) : std::string()});
      // A group that never closes, as the script is being written: its arguments run to the
      // end of the text.
      const std::size_t open = piece.place.find('(', piece.name.size());
      if (row != nullptr && piece.fault == FaultKind::Parenthesis && piece.opens &&
          open != std::string_view::npos) {
        const std::string_view inner = piece.place.substr(open + 1);
        Site site{row, nullptr, SpanOf(index, piece.name), SpanOf(index, inner), {}};
        ForEachField(inner, ',', [&](std::string_view field) {
          site.fields.push_back(SpanOf(index, field));
          return true;
        });
        if (site.fields.empty()) site.fields.push_back(SpanOf(index, inner.substr(inner.size())));
        sites_.push_back(std::move(site));
      }
      break;
    }
  }
  // A text between quotes: the quotes and the plain stretches around its references and calls.
  const std::optional<std::string_view> unquoted = TryUnquoted(text);
  if (!unquoted || unquoted->size() + 2 != whole.size()) return;
  std::vector<Token> strings;
  const Span all = SpanOf(index, whole);
  std::int32_t from = all.column;
  std::sort(tokens_.begin() + static_cast<std::ptrdiff_t>(before), tokens_.end(),
            [](const Token& a, const Token& b) { return a.span.column < b.span.column; });
  for (std::size_t t = before; t < tokens_.size(); ++t) {
    const Span& at = tokens_[t].span;
    if (at.column > from)
      strings.push_back({{index, from, at.column - from}, TokenKind::String, ""});
    from = std::max(from, at.End());
  }
  if (all.End() > from) strings.push_back({{index, from, all.End() - from}, TokenKind::String, ""});
  tokens_.insert(tokens_.end(), strings.begin(), strings.end());
}

// A call: its name, its arguments as the row prepares them (the evaluated ones read in
// turn), and the control or list that its first argument names where the row reads one.
void ScriptReading::ReadCall(std::int32_t index, const PieceView& call, int depth) {
  const FunctionRow& row = *call.row;
  tokens_.push_back({SpanOf(index, call.name), TokenKind::Function, std::string(row.name)});
  const Span inner = SpanOf(index, call.arguments);
  Site site{&row, nullptr, SpanOf(index, call.name), inner, {}};
  for (std::uint32_t k = 0; k < row.args.size(); ++k) {
    const ArgumentView argument = code_.ArgumentAt(call.call, k);
    Span at = SpanOf(index, argument.text);
    // An argument that the call leaves out stands at the end of its arguments.
    if (at.line != index || at.column < inner.column || at.End() > inner.End())
      at = {index, inner.End(), 0};
    site.fields.push_back(at);
    if (argument.evaluated) {
      ReadPieces(index, argument.pieces, argument.text, depth + 1);
    } else if (k == 0 && row.reads.names != nullptr && at.length > 0) {
      // A named list where the row looks for lists; a list box of the name comes first
      // (FindBlocksAndSections tells those), and other rows look for controls only.
      const bool lists = row.reads.names->lists;
      names_.push_back({at, lists ? NameSpace::List : NameSpace::Control,
                        LowerAscii(TrimSpaces(argument.text)), false, false, std::nullopt});
    }
  }
  sites_.push_back(std::move(site));
}

void ScriptReading::FindBlocksAndSections() {
  using Kind = LineShape::Kind;
  std::vector<Block> open;
  for (std::size_t i = 0; i < shapes_.size(); ++i) {
    const LineShape& shape = shapes_[i];
    const auto line = static_cast<std::int32_t>(i);
    const std::string_view word = shape.row != nullptr ? shape.row->word : std::string_view();
    // An "end" closes the innermost if-block and an "until" the innermost loop, as the run
    // counts them.
    const auto close = [&](bool loop) {
      for (auto it = open.rbegin(); it != open.rend(); ++it) {
        if (it->loop != loop) continue;
        blocks_.push_back({it->open, line, loop});
        open.erase(std::next(it).base());
        return;
      }
    };
    if (shape.kind == Kind::If) open.push_back({line, -1, false});
    if (shape.kind == Kind::End) close(false);
    if (word == "repeat") open.push_back({line, -1, true});
    if (word == "until") close(true);
    if (shape.kind == Kind::Label) {
      if (!sections_.empty()) sections_.back().last = line - 1;
      sections_.push_back({line, static_cast<std::int32_t>(shapes_.size()) - 1,
                           std::string(shape.line.substr(1)), SpanOf(line, shape.line.substr(1))});
    }
  }
  std::sort(blocks_.begin(), blocks_.end(),
            [](const Block& a, const Block& b) { return a.open < b.open; });
  std::stable_sort(tokens_.begin(), tokens_.end(), [](const Token& a, const Token& b) {
    return a.span.line != b.span.line ? a.span.line < b.span.line : a.span.column < b.span.column;
  });
  // The list lines whose name a combo box or a list box bears work on its items.
  std::set<std::string> itemControls;
  for (const NameUse& d : names_)
    if (d.definition && (d.kind == ControlKind::Combo || d.kind == ControlKind::ListBox))
      itemControls.insert(d.key);
  for (NameUse& use : names_)
    if (use.space == NameSpace::List && !use.definition && itemControls.count(use.key) != 0)
      use.space = NameSpace::Control;
}

const NameUse* ScriptReading::NameAt(std::int32_t line, std::int32_t column) const {
  for (const NameUse& use : names_)
    if (use.span.Holds(line, column)) return &use;
  return nullptr;
}

const Token* ScriptReading::TokenAt(std::int32_t line, std::int32_t column) const {
  const Token* found = nullptr;
  for (const Token& token : tokens_) {
    if (token.span.line > line) break;
    if (token.span.Holds(line, column) &&
        (found == nullptr || token.span.length < found->span.length))
      found = &token;
  }
  return found;
}

std::vector<const NameUse*> ScriptReading::PlacesOf(const NameUse& use) const {
  std::vector<const NameUse*> places;
  for (int pass = 0; pass < 2; ++pass)
    for (const NameUse& other : names_)
      if (other.space == use.space && other.key == use.key && other.definition == (pass == 0))
        places.push_back(&other);
  return places;
}

std::vector<const NameUse*> ScriptReading::Definitions(NameSpace space,
                                                       std::span<const ControlKind> kinds) const {
  std::vector<const NameUse*> found;
  std::set<std::string_view> seen;
  for (const NameUse& use : names_) {
    if (!use.definition || use.space != space || use.label || use.key.empty()) continue;
    if (!kinds.empty() &&
        (!use.kind || std::find(kinds.begin(), kinds.end(), *use.kind) == kinds.end()))
      continue;
    if (seen.insert(use.key).second) found.push_back(&use);
  }
  return found;
}

}  // namespace zr::lsp
