// The answers of the language server, read off the checker's findings, the script's reading
// and the reference table.
#include "tools/lsp/handlers.h"

#include <algorithm>
#include <array>

#include "dialogs/dialog.h"
#include "expressions/functions.h"
#include "interpreter/text.h"
#include "platform/common/window_model.h"
#include "platform/native/native.h"
#include "run/commands.h"
#include "tools/lsp/reference.h"

namespace zr::lsp {

namespace {

// Where a request stands: the line and the byte column in it.
struct Place {
  // Counted from 0, as are the lines and spans of ScriptReading that it is compared with.
  std::int32_t line;
  std::int32_t column;
};

// Turns a protocol position into the reading's terms. The document turns the client's column,
// counted in the encoding's units, into the byte column that spans use.
Place PlaceOf(const OpenScript& script, const Position& at, Encoding encoding) {
  return {static_cast<std::int32_t>(std::min<std::int64_t>(at.line, INT32_MAX)),
          static_cast<std::int32_t>(script.Text().ColumnOf(at, encoding))};
}

// The way back from PlaceOf: spans count bytes, and the client gets the same stretch in the units
// of its encoding. Pass a span's numbers through here before sending them, or names after
// non-ASCII text are marked in the wrong place.
Range RangeOf(const OpenScript& script, const Span& span, Encoding encoding) {
  return script.Text().RangeOf(static_cast<std::size_t>(span.line),
                               static_cast<std::size_t>(span.column),
                               static_cast<std::size_t>(span.length), encoding);
}

Location LocationOf(const OpenScript& script, const Span& span, Encoding encoding) {
  return {script.Text().Uri(), RangeOf(script, span, encoding)};
}

// Returns 0 to 15, or -1 for any other character, which DirectoryOf uses to tell a real escape
// from a plain percent sign.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

CompletionItem Item(std::string label, CompletionItemKind kind) {
  CompletionItem item;
  item.label = std::move(label);
  item.kind = kind;
  return item;
}

// The reference's signature as a snippet: each placeholder a tab stop.
std::string Snippet(const ReferenceEntry& entry) {
  // For a signature "f(x, y)" with placeholders at 2..3 and 5..6 the result is "f(${1:x},
  // ${2:y})". The parts must stand in ascending order without overlap, since each copy starts
  // where the last placeholder ended.
  std::string snippet;
  std::size_t from = 0;
  int stop = 0;
  for (const ReferencePart& part : entry.parts) {
    // A part that is no placeholder is not lost: from stays where it is, so the part is copied
    // with the plain text before the next placeholder or at the end.
    if (!part.placeholder) continue;
    snippet += entry.signature.substr(from, part.begin - from);
    snippet += "${" + std::to_string(++stop) + ":" +
               std::string(entry.signature.substr(part.begin, part.end - part.begin)) + "}";
    from = part.end;
  }
  snippet += entry.signature.substr(from);
  return snippet;
}

// What a completion item says of a word that has an entry.
void Describe(CompletionItem& item, std::string_view key) {
  // A key without an entry leaves the item as it was, so callers need not check first.
  if (const ReferenceEntry* entry = FindReference(key)) {
    item.detail = std::string(entry->signature);
    item.documentation = std::string(entry->summary);
  }
}

// The completion of a command word at the head of a line: every word of the table, "else"
// and "end"; a control creation line comes with its fields.
void CommandWords(CompletionList& list, const std::optional<Range>& range, bool snippets) {
  for (const CommandRow& row : CommandTable()) {
    CompletionItem item;
    item.label = std::string(row.word);
    item.kind = CompletionItemKind::Keyword;
    item.range = range;
    Describe(item, item.label);
    if (ControlKindOf(row)) {
      item.kind = CompletionItemKind::Snippet;
      // Without an entry, or for a client that takes no snippets, insertText stays unset and the
      // item has only its label.
      if (const ReferenceEntry* entry = FindReference(row.word); entry != nullptr && snippets) {
        item.insertText = Snippet(*entry);
        item.snippet = true;
      }
    }
    list.items.push_back(std::move(item));
  }
  for (const char* word : {"else", "end"}) {
    CompletionItem item = Item(word, CompletionItemKind::Keyword);
    item.range = range;
    Describe(item, word);
    list.items.push_back(std::move(item));
  }
}

// Offers every function of the table. A null range means that no written text is replaced, as when
// an argument is completed with no name begun.
void FunctionNames(CompletionList& list, const std::optional<Range>& range, bool snippets) {
  for (const FunctionRow& row : FunctionTable()) {
    CompletionItem item = Item(std::string(row.name), CompletionItemKind::Function);
    item.range = range;
    Describe(item, row.name);
    const ReferenceEntry* entry = FindReference(row.name);
    if (entry != nullptr && snippets) {
      item.insertText = Snippet(*entry);
      item.snippet = true;
    } else {
      // The opening parenthesis goes in with the name, so that the next thing typed is already the
      // first argument.
      item.insertText = item.label + "(";
    }
    list.items.push_back(std::move(item));
  }
}

void Variables(CompletionList& list, const std::optional<Range>& range) {
  for (char name = 'A'; name <= 'Z'; ++name) {
    CompletionItem item = Item(std::string("%") + name, CompletionItemKind::Variable);
    item.range = range;
    list.items.push_back(std::move(item));
  }
}

void Names(CompletionList& list, const std::vector<const NameUse*>& names,
           const ScriptReading& reading, const std::optional<Range>& range,
           CompletionItemKind kind) {
  // The names must come from this same reading, because their spans index its lines. The label is
  // cut from the line and not taken from the key, which is in lower case and would lose the
  // script's spelling.
  for (const NameUse* name : names) {
    const std::string_view line = reading.Lines()[static_cast<std::size_t>(name->span.line)];
    CompletionItem item =
        Item(std::string(line.substr(static_cast<std::size_t>(name->span.column),
                                     static_cast<std::size_t>(name->span.length))),
             kind);
    item.detail = std::string(TrimSpaces(line));
    item.range = range;
    list.items.push_back(std::move(item));
  }
}

// The innermost site whose argument text holds [place]: calls before commands.
const Site* SiteAt(const ScriptReading& reading, const Place& place, bool calls) {
  const Site* found = nullptr;
  for (const Site& site : reading.Sites()) {
    if (site.name.line != place.line) continue;
    // A site belongs to either a function or a command; the flag says which of the two is wanted,
    // and the other pointer is null.
    if (calls ? site.function == nullptr : site.command == nullptr) continue;
    // A site with an all-zero argument span and no fields has nothing that a place could stand in.
    if (site.inner.length == 0 && site.inner.column == 0 && site.fields.empty()) continue;
    if (!site.inner.Holds(place.line, place.column) || site.inner.column == site.name.column)
      continue;
    // The shortest argument text is the innermost. With the cursor on b in "f(a,g(b))", f's text
    // "a,g(b)" has length 6 and g's text "b" has length 1, so g is found.
    if (found == nullptr || site.inner.length <= found->inner.length) found = &site;
  }
  return found;
}

// The field (from 1) of [site] that holds [place], or 0.
int FieldAt(const Site& site, const Place& place) {
  // Fields are tried from left to right, so a place that two neighbours both hold counts for the
  // first.
  for (std::size_t f = 0; f < site.fields.size(); ++f)
    if (site.fields[f].Holds(place.line, place.column)) return static_cast<int>(f) + 1;
  return 0;
}

// Gives the key of the word's token, which ReadCommand extends with the subcommand when the table
// knows it. The signature shown is then that of the pair, and the bare word serves only when no
// token is found.
std::string KeyOfCommand(const ScriptReading& reading, const Site& site) {
  const Token* token = reading.TokenAt(site.name.line, site.name.column);
  return token != nullptr ? token->key : std::string(site.command->word);
}

// The part of [entry] that field [field] of a line or a call fills: a call's arguments and
// a command's fields after its word are the parts in order.
std::optional<std::int64_t> PartOf(const ReferenceEntry& entry, const Site& site, int field) {
  // Right as it stands for calls and for control creation lines, whose fields ReadControlLine cuts
  // from the text after the word: field 1 is part 0.
  int index = field - 1;
  if (site.command != nullptr && !ControlKindOf(*site.command)) {
    // Here the fields are counted with the command word as field 1, so field 3 is the second
    // argument and gives 3 - 2 = 1.
    if (site.command->text == ArgText::Line) index = field - 2;
    // A row without a separator has a single argument text, which is part 0 whatever the step
    // above gave.
    if (site.command->separator == 0) index = 0;
  }
  if (site.function != nullptr &&
      std::all_of(site.function->args.begin(), site.function->args.end(),
                  [](const ArgSpec& a) { return a.field == W; }))
    index = 0;
  // The command word itself gives 1 - 2 = -1, and a line may hold more fields than the entry has
  // parts. Both leave no part marked.
  if (index < 0 || static_cast<std::size_t>(index) >= entry.parts.size()) return std::nullopt;
  return index;
}

}  // namespace

OpenScript::OpenScript(Document document) : document_(std::move(document)) {}

// Made once for each version of the text and kept. The reference, and each NameUse, Token or Site
// pointer taken from it, is valid only until Changed drops the reading.
const ScriptReading& OpenScript::Reading() {
  if (!reading_) reading_ = std::make_unique<ScriptReading>(document_.Text());
  return *reading_;
}

// Kept like the reading but apart from it, so a request that needs only one of the two does not
// pay for the other.
const std::vector<zr::Diagnostic>& OpenScript::Findings() {
  if (!findings_) {
    NativeFiles files;
    findings_ = CheckScript(document_.Text(), DirectoryOf(document_.Uri()), files);
  }
  return *findings_;
}

// Must follow each edit made through Text(). Otherwise the handlers would go on answering with
// spans of the old text, which may lie outside the new one.
void OpenScript::Changed() {
  reading_.reset();
  findings_.reset();
}

std::string DirectoryOf(const std::string& uri) {
  constexpr std::string_view kScheme = "file://";
  if (!std::string_view(uri).starts_with(kScheme)) return ".";
  std::string path;
  for (std::size_t i = kScheme.size(); i < uri.size(); ++i) {
    // Only a percent sign with two hex digits after it is an escape; any other is copied as it
    // stands. Decoding comes before the drive test below, so a colon written as %3A is recognised
    // there too.
    if (uri[i] == '%' && i + 2 < uri.size() && HexDigit(uri[i + 1]) >= 0 &&
        HexDigit(uri[i + 2]) >= 0) {
      // Each escape gives one byte, so a character of several UTF-8 bytes is put together from
      // several escapes: %C3%A9 gives two bytes.
      path += static_cast<char>(HexDigit(uri[i + 1]) * 16 + HexDigit(uri[i + 2]));
      i += 2;
    } else {
      path += uri[i];
    }
  }
  // "file:///C:/dir" names C:/dir.
  if (path.size() >= 3 && path[0] == '/' && path[2] == ':') path.erase(0, 1);
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  // A file directly under the root keeps the slash as its directory, since cutting at 0 would
  // leave an empty name.
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes exactly one entry for each finding, in the order of Findings(). CodeActions pairs the two
// lists by index, so a finding skipped or moved here would attach fixes to the wrong diagnostics.
PublishDiagnosticsParams Diagnostics(OpenScript& script, Encoding encoding) {
  PublishDiagnosticsParams params{script.Text().Uri(), script.Text().Version(), {}};
  for (const zr::Diagnostic& found : script.Findings()) {
    const auto line = static_cast<std::size_t>(std::max(found.line - 1, 0));
    Diagnostic d;
    // Column 0 means that the finding concerns the line as a whole.
    if (found.column > 0) {
      d.range =
          script.Text().RangeOf(line, static_cast<std::size_t>(found.column - 1),
                                static_cast<std::size_t>(std::max(found.length, 0)), encoding);
    } else {
      // The line without its outer blanks.
      const std::string_view text = script.Text().Line(line);
      const std::string_view trimmed = TrimSpaces(text);
      // For "  abc " this gives 2, with a length of 3. A blank line takes 0 and does not rely on
      // where the pointer of an empty view points.
      const std::size_t begin =
          trimmed.empty() ? 0 : static_cast<std::size_t>(trimmed.data() - text.data());
      d.range = script.Text().RangeOf(line, begin, trimmed.size(), encoding);
    }
    d.severity =
        found.severity == Severity::Error ? DiagnosticSeverity::Error : DiagnosticSeverity::Warning;
    d.message = found.message;
    params.diagnostics.push_back(std::move(d));
  }
  return params;
}

// Works from the outside in: the head of the line, then the token under the cursor, then the
// innermost call, then the command's field. Each stage that matches returns, even with an empty
// list, so that a later stage cannot add items that do not fit the place.
CompletionList Completion(OpenScript& script, const Position& at, Encoding encoding,
                          bool snippets) {
  const ScriptReading& reading = script.Reading();
  CompletionList list;
  const Place place = PlaceOf(script, at, encoding);
  // The place may lie outside the lines the reading holds. There is no text to replace there, so
  // the command words come without a range.
  if (place.line < 0 || static_cast<std::size_t>(place.line) >= reading.Lines().size()) {
    CommandWords(list, std::nullopt, snippets);
    return list;
  }
  const std::string_view text = reading.Lines()[static_cast<std::size_t>(place.line)];
  const LineShape& shape = reading.Shapes()[static_cast<std::size_t>(place.line)];
  // The byte column where the line's text starts after its indent. It works because shape.line is
  // a view into the same line.
  const auto lineStart = static_cast<std::int32_t>(shape.line.data() - text.data());
  const auto range = [&](const Span& span) { return RangeOf(script, span, encoding); };

  // The head of the line: a command word, a label's name or an assignment's variable.
  if (shape.kind == LineShape::Kind::Empty ||
      place.column <= lineStart + static_cast<std::int32_t>(shape.head.size())) {
    if (shape.kind == LineShape::Kind::Label) {
      // A label is completed with the buttons that the script makes. The range starts one past the
      // colon and runs to the end of the text, so the colon stays and the whole name is replaced.
      Names(list, reading.Definitions(NameSpace::Control, std::array{ControlKind::Button}), reading,
            range({place.line, lineStart + 1, static_cast<std::int32_t>(shape.line.size()) - 1}),
            CompletionItemKind::Event);
      return list;
    }
    // Right before the percent sign this does not apply, and command words are offered instead.
    if (shape.kind == LineShape::Kind::Assignment && place.column > lineStart) {
      // Replaces the sign and its letter: in "%A=5" the first 2 bytes, and with only "%" written
      // just that 1.
      Variables(list,
                range({place.line, lineStart,
                       std::min<std::int32_t>(2, static_cast<std::int32_t>(shape.line.size()))}));
      return list;
    }
    // A place before the line's text is not at its head and gets nothing.
    if (place.column < lineStart) return list;
    // The whole head is replaced, including what stands after the cursor, so that choosing a word
    // in the middle of another leaves no remains of it.
    std::optional<Range> replaced;
    if (shape.kind != LineShape::Kind::Empty)
      replaced = range({place.line, lineStart, static_cast<std::int32_t>(shape.head.size())});
    CommandWords(list, replaced, snippets);
    return list;
  }

  // A variable or a function name being written.
  if (const Token* token = reading.TokenAt(place.line, place.column)) {
    // The cursor must be past the first character; right before the token nothing of the name has
    // been typed yet.
    if (token->kind == TokenKind::Variable && place.column > token->span.column) {
      Variables(list, range(token->span));
      return list;
    }
    if (token->kind == TokenKind::Function && place.column > token->span.column) {
      FunctionNames(list, range(token->span), snippets);
      return list;
    }
  }

  // A call's argument: the control or list its row looks for by name, or for an evaluated
  // one variables and calls.
  if (const Site* call = SiteAt(reading, place, true)) {
    const FunctionRow& row = *call->function;
    const int field = FieldAt(*call, place);
    // An unfinished call has its fields cut at the commas as written, so there may be more of them
    // than the row has arguments. This check must come before args is indexed.
    if (field < 1 || static_cast<std::size_t>(field) > row.args.size()) return list;
    const ArgSpec& arg = row.args[static_cast<std::size_t>(field) - 1];
    const Span& at = call->fields[static_cast<std::size_t>(field) - 1];
    const std::optional<Range> replaced =
        at.length > 0 ? std::optional<Range>(range(at)) : std::nullopt;
    // A first argument looked up by name gets only names, never variables or calls, since ReadCall
    // takes it as written.
    if (field == 1 && row.reads.names != nullptr) {
      const queries::NameSearch& search = *row.reads.names;
      // Tested here because Definitions takes an empty list of kinds as every kind, which would
      // offer controls to a row that looks only for lists.
      if (!search.kinds.empty())
        Names(list, reading.Definitions(NameSpace::Control, search.kinds), reading, replaced,
              CompletionItemKind::Field);
      if (search.lists)
        Names(list, reading.Definitions(NameSpace::List), reading, replaced,
              CompletionItemKind::Module);
    } else if (arg.prep == Prep::E || arg.prep == Prep::QE) {
      // No range is given: a name under the cursor has been handled by the token stage above, so
      // these items are insertions.
      FunctionNames(list, std::nullopt, snippets);
      Variables(list, std::nullopt);
    }
    return list;
  }

  // A command's field: its subcommand, the control or list it names.
  const Site* command =
      SiteAt(reading,
             {place.line,
              std::min(place.column, lineStart + static_cast<std::int32_t>(shape.line.size()))},
             false);
  if (command == nullptr) return list;
  const CommandRow& row = *command->command;
  // The column is held to the end of the line's text, as in the search for the site, so a cursor
  // in blanks after the text still counts for the field that ends there.
  const int field = FieldAt(
      *command, {place.line,
                 std::min(place.column, lineStart + static_cast<std::int32_t>(shape.line.size()))});
  // Leaving at 0 also keeps a row without subcommands, whose subcommands.field is not above 0,
  // from matching the test below.
  if (field == 0) return list;
  const Span& fieldSpan = command->fields[static_cast<std::size_t>(field) - 1];
  const std::optional<Range> replaced =
      fieldSpan.length > 0 ? std::optional<Range>(range(fieldSpan)) : std::nullopt;
  if (field == row.subcommands.field) {
    for (std::string_view word : row.subcommands.words()) {
      CompletionItem item = Item(std::string(word), CompletionItemKind::Keyword);
      item.range = replaced;
      // The word and subcommand joined by one blank, the same form of key that ReadCommand gives
      // the tokens.
      Describe(item, std::string(row.word) + " " + std::string(word));
      list.items.push_back(std::move(item));
    }
    return list;
  }
  if (row.word == "dialog" && field == 2) {
    // Which controls fit depends on the subcommand already written in field 1. Subcommands with a
    // window row of their own are passed over, as ReadCommand takes no control name from them
    // either.
    const std::string sub = LowerAscii(TrimSpaces(shape.fields[1]));
    for (const DialogSubcommand& s : DialogSubcommands())
      if (s.word == sub && s.window == nullptr)
        Names(list, reading.Definitions(NameSpace::Control, s.kinds), reading, replaced,
              CompletionItemKind::Field);
    return list;
  }
  if (row.word == "list" && field == 1) {
    // The name may be that of a named list or of a combo box or list box, whose items the command
    // then works on, so both are offered.
    Names(list, reading.Definitions(NameSpace::List), reading, replaced,
          CompletionItemKind::Module);
    Names(list,
          reading.Definitions(NameSpace::Control,
                              std::array{ControlKind::ListBox, ControlKind::Combo}),
          reading, replaced, CompletionItemKind::Field);
    return list;
  }
  // Functions and variables are offered only where the row's steps evaluate the field; in a field
  // taken as written they would be plain text.
  const bool evaluated = std::any_of(row.steps.begin(), row.steps.end(), [&](const Prepare& p) {
    return p.field == field && p.step == Step::Evaluate;
  });
  if (evaluated || row.separator == 0) {
    if (evaluated) {
      FunctionNames(list, std::nullopt, snippets);
      Variables(list, std::nullopt);
    }
  }
  return list;
}

std::optional<Hover> HoverAt(OpenScript& script, const Position& at, Encoding encoding) {
  const ScriptReading& reading = script.Reading();
  const Place place = PlaceOf(script, at, encoding);
  if (const NameUse* use = reading.NameAt(place.line, place.column);
      use != nullptr && !use->definition) {
    // PlacesOf puts the definitions first, so looking at the front is enough to learn whether
    // there is one. A name without a definition falls through to the reference below.
    const std::vector<const NameUse*> places = reading.PlacesOf(*use);
    if (!places.empty() && places.front()->definition) {
      const NameUse& definition = *places.front();
      const std::string_view line = reading.Lines()[static_cast<std::size_t>(definition.span.line)];
      return Hover{"```zr\n" + std::string(TrimSpaces(line)) + "\n```\n\nline " +
                       std::to_string(definition.span.line + 1),
                   RangeOf(script, use->span, encoding)};
    }
  }
  const Token* token = reading.TokenAt(place.line, place.column);
  // Strings and unknown function names carry an empty key and have nothing to look up.
  if (token == nullptr || token->key.empty()) return std::nullopt;
  const ReferenceEntry* entry = FindReference(token->key);
  if (entry == nullptr) return std::nullopt;
  return Hover{HoverText(*entry), RangeOf(script, token->span, encoding)};
}

std::optional<SignatureHelp> SignatureAt(OpenScript& script, const Position& at,
                                         Encoding encoding) {
  const ScriptReading& reading = script.Reading();
  const Place place = PlaceOf(script, at, encoding);
  // Calls come before commands: inside a call within a command's field, the help is for the call.
  const Site* site = SiteAt(reading, place, true);
  std::string key;
  if (site != nullptr) {
    key = std::string(site->function->name);
  } else {
    site = SiteAt(reading, place, false);
    if (site == nullptr) return std::nullopt;
    key = KeyOfCommand(reading, *site);
  }
  const ReferenceEntry* entry = FindReference(key);
  if (entry == nullptr) return std::nullopt;
  SignatureInformation signature{std::string(entry->signature), std::string(entry->summary), {}};
  // Every part becomes a parameter, placeholder or not, because PartOf returns an index into
  // entry->parts. Leaving some out would shift the marked parameter.
  for (const ReferencePart& part : entry->parts)
    signature.parameters.push_back({part.begin, part.end});
  SignatureHelp help;
  help.signatures.push_back(std::move(signature));
  const int field = FieldAt(*site, place);
  // Between fields no parameter is marked, but the signature is still shown.
  if (field > 0) help.activeParameter = PartOf(*entry, *site, field);
  return help;
}

std::vector<Location> DefinitionAt(OpenScript& script, const Position& at, Encoding encoding) {
  const ScriptReading& reading = script.Reading();
  const Place place = PlaceOf(script, at, encoding);
  std::vector<Location> found;
  const NameUse* use = reading.NameAt(place.line, place.column);
  if (use == nullptr) return found;
  for (const NameUse* other : reading.PlacesOf(*use)) {
    // Only definitions are targets, and the place asked from is not an answer to itself.
    if (!other->definition || other == use) continue;
    // From a label to the button of its name, from a control's creation line to its label.
    if (use->definition && other->label == use->label) continue;
    // Labels and controls share one name space. A use goes to the control's creation line when
    // there is one, and to the label only when the script makes no control of that name.
    if (!use->definition && other->label && use->space == NameSpace::Control) {
      const bool control =
          std::any_of(reading.Names().begin(), reading.Names().end(), [&](const NameUse& d) {
            return d.definition && !d.label && d.key == use->key && d.space == use->space;
          });
      if (control) continue;
    }
    found.push_back(LocationOf(script, other->span, encoding));
  }
  return found;
}

std::vector<Location> ReferencesAt(OpenScript& script, const Position& at, bool withDefinitions,
                                   Encoding encoding) {
  const ScriptReading& reading = script.Reading();
  const Place place = PlaceOf(script, at, encoding);
  std::vector<Location> found;
  const NameUse* use = reading.NameAt(place.line, place.column);
  if (use == nullptr) return found;
  // PlacesOf includes the place asked from and lists definitions before uses.
  for (const NameUse* other : reading.PlacesOf(*use))
    if (withDefinitions || !other->definition)
      found.push_back(LocationOf(script, other->span, encoding));
  return found;
}

Range PrepareRenameAt(OpenScript& script, const Position& at, Encoding encoding) {
  const ScriptReading& reading = script.Reading();
  const Place place = PlaceOf(script, at, encoding);
  const NameUse* use = reading.NameAt(place.line, place.column);
  // An empty key comes from a name that is not written yet, such as a label line with only its
  // colon. Renaming it would join all empty names of the script.
  if (use == nullptr || use->key.empty())
    throw ProtocolError(ErrorCode::RequestFailed, "no label, control or list is named here");
  return RangeOf(script, use->span, encoding);
}

WorkspaceEdit RenameAt(OpenScript& script, const Position& at, const std::string& name,
                       Encoding encoding) {
  const ScriptReading& reading = script.Reading();
  const Place place = PlaceOf(script, at, encoding);
  const NameUse* use = reading.NameAt(place.line, place.column);
  // Checked again here, since a client may send the rename without preparing it.
  if (use == nullptr || use->key.empty())
    throw ProtocolError(ErrorCode::RequestFailed, "no label, control or list is named here");
  if (use->space == NameSpace::Control && !IsComponentName(name))
    throw ProtocolError(ErrorCode::RequestFailed,
                        "'" + name +
                            "' is not a valid component name (a name is a letter or "
                            "\"_\" followed by letters, digits and \"_\")");
  // Commas split a call's arguments and semicolons a control line's fields, so a name holding
  // either would be cut apart where it is used. Outer blanks would be trimmed away when the script
  // is read again.
  if (name.empty() || TrimSpaces(name) != name ||
      name.find_first_of(",;\"\r\n") != std::string::npos)
    throw ProtocolError(ErrorCode::RequestFailed,
                        "a list's name is a text without outer blanks, commas, semicolons and "
                        "double quotes");
  WorkspaceEdit edit;
  std::vector<TextEdit>& edits = edit.changes[script.Text().Uri()];
  // Places are matched by the lower-case key, so uses written in another case are changed too and
  // all end with the same spelling. The ranges all refer to the text before the edit.
  for (const NameUse* other : reading.PlacesOf(*use))
    edits.push_back({RangeOf(script, other->span, encoding), name});
  return edit;
}

std::vector<DocumentSymbol> Symbols(OpenScript& script, Encoding encoding) {
  const ScriptReading& reading = script.Reading();
  std::vector<DocumentSymbol> symbols;
  const auto lineRange = [&](std::int32_t first, std::int32_t last) {
    // The end is the last line's full length, turned into the client's units; the start is column
    // 0, so the indent is included.
    const std::size_t end = static_cast<std::size_t>(last);
    return Range{{first, 0}, script.Text().At(end, script.Text().Line(end).size(), encoding)};
  };
  // The sections must go in first and in order: the loop below finds the symbol of section s as
  // symbols[s].
  for (const Section& section : reading.Sections()) {
    DocumentSymbol symbol{":" + section.name,
                          "",
                          SymbolKind::Namespace,
                          lineRange(section.line, section.last),
                          RangeOf(script, section.nameSpan, encoding),
                          {}};
    symbols.push_back(std::move(symbol));
  }
  for (const NameUse& use : reading.Names()) {
    // Labels are definitions too, but they already stand in the list as sections.
    if (!use.definition || use.label) continue;
    const std::string_view line = reading.Lines()[static_cast<std::size_t>(use.span.line)];
    DocumentSymbol symbol{std::string(line.substr(static_cast<std::size_t>(use.span.column),
                                                  static_cast<std::size_t>(use.span.length))),
                          std::string(HeadWord(TrimSpaces(line))),
                          use.space == NameSpace::List ? SymbolKind::Array : SymbolKind::Field,
                          lineRange(use.span.line, use.span.line),
                          RangeOf(script, use.span, encoding),
                          {}};
    // Under the section that makes it; above the first label at the top.
    DocumentSymbol* parent = nullptr;
    // Sections stand in line order, so the last one that starts above the line wins. The pointer
    // is found anew for each name, because adding to symbols may move its elements.
    for (std::size_t s = 0; s < reading.Sections().size(); ++s)
      if (reading.Sections()[s].line < use.span.line) parent = &symbols[s];
    (parent != nullptr ? parent->children : symbols).push_back(std::move(symbol));
  }
  // Symbols from above the first label were added after the sections and move to the front here.
  // Sorting any earlier would break the match between symbols and sections by index.
  std::stable_sort(symbols.begin(), symbols.end(),
                   [](const DocumentSymbol& a, const DocumentSymbol& b) {
                     return a.range.start.line < b.range.start.line;
                   });
  return symbols;
}

std::vector<FoldingRange> Folds(OpenScript& script) {
  const ScriptReading& reading = script.Reading();
  std::vector<FoldingRange> folds;
  for (const Section& section : reading.Sections())
    if (section.last > section.line) folds.push_back({section.line, section.last, "region"});
  // Only closed blocks are listed, because FindBlocksAndSections records a block when it meets its
  // end.
  for (const Block& block : reading.Blocks())
    if (block.close > block.open) folds.push_back({block.open, block.close, ""});
  return folds;
}

const std::vector<std::string>& TokenTypes() {
  // In the order of TokenKind.
  static const std::vector<std::string> types = {"keyword", "function", "variable",
                                                 "label",   "string",   "comment"};
  // SemanticTokens sends the number of a token's kind as an index into this list, so a change of
  // order in one must be made in the other.
  return types;
}

std::vector<std::uint32_t> SemanticTokens(OpenScript& script, Encoding encoding) {
  const ScriptReading& reading = script.Reading();
  std::vector<std::uint32_t> data;
  std::int64_t lastLine = 0;
  std::int64_t lastStart = 0;
  std::int64_t lastEnd = -1;
  std::int32_t lastTokenLine = -1;
  for (const Token& token : reading.Tokens()) {
    if (token.span.length <= 0) continue;
    // Tokens do not overlap: the first of two that do is kept.
    if (token.span.line == lastTokenLine && token.span.column < lastEnd) continue;
    const Range range = RangeOf(script, token.span, encoding);
    if (range.end.character <= range.start.character) continue;
    const std::int64_t deltaLine = range.start.line - lastLine;
    // On a new line the start is counted from the line's beginning, not from the token before.
    const std::int64_t deltaStart =
        deltaLine == 0 ? range.start.character - lastStart : range.start.character;
    data.insert(data.end(),
                {static_cast<std::uint32_t>(deltaLine), static_cast<std::uint32_t>(deltaStart),
                 static_cast<std::uint32_t>(range.end.character - range.start.character),
                 static_cast<std::uint32_t>(token.kind), 0u});
    // Updated only for tokens that were sent, as the client adds each difference to the last token
    // it received.
    lastLine = range.start.line;
    lastStart = range.start.character;
    lastEnd = token.span.End();
    lastTokenLine = token.span.line;
  }
  return data;
}

std::vector<CodeAction> CodeActions(OpenScript& script, const Range& range, Encoding encoding) {
  std::vector<CodeAction> actions;
  const PublishDiagnosticsParams published = Diagnostics(script, encoding);
  const std::vector<zr::Diagnostic>& findings = script.Findings();
  for (std::size_t i = 0; i < findings.size(); ++i) {
    const zr::Diagnostic& found = findings[i];
    // Skipped with continue, so that i still counts every finding and fits published.diagnostics.
    if (!found.fix) continue;
    const std::int64_t line = found.line - 1;
    if (line < range.start.line || line > range.end.line) continue;
    const Fix& fix = *found.fix;
    CodeAction action;
    action.title = fix.title;
    action.diagnostics.push_back(published.diagnostics[i]);
    // A fix has only a column and a length, counted from 1 on the finding's own line. A length of
    // 0 inserts the replacement without removing anything.
    action.edit.changes[script.Text().Uri()].push_back(
        {script.Text().RangeOf(static_cast<std::size_t>(line),
                               static_cast<std::size_t>(std::max(fix.column - 1, 0)),
                               static_cast<std::size_t>(std::max(fix.length, 0)), encoding),
         fix.replacement});
    actions.push_back(std::move(action));
  }
  return actions;
}

}  // namespace zr::lsp
