// The JSON conversions of the Language Server Protocol's messages. A field that a client must
// send and did not, or sent with the wrong type, is an InvalidParams error that names it.
#include "tools/protocol/lsp.h"

namespace zr::lsp {

namespace {

// Marked noreturn so that callers can go on straight after a failed check as if the value were
// good: a helper that calls this needs no return on its failing path.
[[noreturn]] void Bad(const std::string& what) {
  throw ProtocolError(ErrorCode::InvalidParams, what);
}

// Returns a reference into the object, not a copy, so the result is valid only while the caller's
// JSON lives. A member that is present but null passes here and fails later, in the type check:
// {"uri": null} is told as not a string, not as missing.
const Json& Member(const Json& object, const char* name) {
  // Checked before the lookup because find on an array or a number just returns end(), which would
  // tell a value of the wrong shape as a missing member.
  if (!object.is_object()) Bad(std::string("an object is expected where \"") + name + "\" is");
  const auto it = object.find(name);
  if (it == object.end()) Bad(std::string("\"") + name + "\" is missing");
  return *it;
}

std::string String(const Json& object, const char* name) {
  const Json& value = Member(object, name);
  if (!value.is_string()) Bad(std::string("\"") + name + "\" is not a string");
  return value.get<std::string>();
}

// A number written with a fraction is refused even when it is whole: 3 passes, 3.0 does not, as
// the parser stores it as floating point.
std::int64_t Integer(const Json& object, const char* name) {
  const Json& value = Member(object, name);
  if (!value.is_number_integer()) Bad(std::string("\"") + name + "\" is not an integer");
  return value.get<std::int64_t>();
}

std::string DocumentUri(const Json& params) {
  return String(Member(params, "textDocument"), "uri");
}

}  // namespace

// Checks only the sign. Whether the line and column exist in the document is not known here, so
// {"line": 900, "character": 0} passes for a document of ten lines.
Position PositionFromJson(const Json& json) {
  Position position{Integer(json, "line"), Integer(json, "character")};
  if (position.line < 0 || position.character < 0) Bad("a position is negative");
  return position;
}

Range RangeFromJson(const Json& json) {
  return {PositionFromJson(Member(json, "start")), PositionFromJson(Member(json, "end"))};
}

Diagnostic DiagnosticFromJson(const Json& json) {
  Diagnostic diagnostic;
  diagnostic.range = RangeFromJson(Member(json, "range"));
  diagnostic.message = String(json, "message");
  // Severity and source are optional: one that is absent or of another type leaves the struct's
  // default (Error, "zrtool check") instead of failing the request. The contains test must come
  // first, since operator[] on a const object may not be used with a key that is absent.
  if (json.contains("severity") && json["severity"].is_number_integer())
    diagnostic.severity = static_cast<DiagnosticSeverity>(json["severity"].get<int>());
  if (json.contains("source") && json["source"].is_string())
    diagnostic.source = json["source"].get<std::string>();
  return diagnostic;
}

TextDocumentItem DidOpenFromJson(const Json& params) {
  const Json& document = Member(params, "textDocument");
  return {String(document, "uri"), String(document, "languageId"), Integer(document, "version"),
          String(document, "text")};
}

DidChangeParams DidChangeFromJson(const Json& params) {
  const Json& document = Member(params, "textDocument");
  // The change list starts empty and is filled below, once the array's type is known.
  DidChangeParams change{String(document, "uri"), Integer(document, "version"), {}};
  const Json& changes = Member(params, "contentChanges");
  if (!changes.is_array()) Bad("\"contentChanges\" is not an array");
  // The client's order is kept, because each change's range refers to the text as the changes
  // before it left it.
  for (const Json& one : changes) {
    ContentChange c;
    // No range means that the text replaces the whole document. A range that is present but
    // malformed is an error, so it cannot be mistaken for a full replacement. An element that is
    // not an object skips this line and is refused by the next.
    if (one.is_object() && one.contains("range")) c.range = RangeFromJson(one["range"]);
    c.text = String(one, "text");
    change.changes.push_back(std::move(c));
  }
  return change;
}

DocumentParams DocumentFromJson(const Json& params) { return {DocumentUri(params)}; }

PositionParams PositionParamsFromJson(const Json& params) {
  return {DocumentUri(params), PositionFromJson(Member(params, "position"))};
}

ReferenceParams ReferenceFromJson(const Json& params) {
  // Reading the position first also proves that params is an object. The declaration is included
  // unless the context holds a boolean that says otherwise.
  ReferenceParams references{PositionParamsFromJson(params), true};
  if (params.contains("context") && params["context"].is_object()) {
    const Json& context = params["context"];
    if (context.contains("includeDeclaration") && context["includeDeclaration"].is_boolean())
      references.includeDeclaration = context["includeDeclaration"].get<bool>();
  }
  return references;
}

RenameParams RenameFromJson(const Json& params) {
  return {PositionParamsFromJson(params), String(params, "newName")};
}

CodeActionParams CodeActionFromJson(const Json& params) {
  CodeActionParams action{DocumentUri(params), RangeFromJson(Member(params, "range")), {}};
  const Json& context = Member(params, "context");
  const Json& diagnostics = Member(context, "diagnostics");
  if (!diagnostics.is_array()) Bad("\"diagnostics\" is not an array");
  // One malformed diagnostic refuses the whole request, since the exception leaves the loop.
  for (const Json& d : diagnostics) action.diagnostics.push_back(DiagnosticFromJson(d));
  return action;
}

// Unlike the readers above, this one treats missing parts as capabilities the client lacks: {}
// gives no position encodings and no snippets, not an InvalidParams error.
InitializeParams InitializeFromJson(const Json& params) {
  InitializeParams initialize;
  if (!params.is_object()) return initialize;
  const Json capabilities = params.value("capabilities", Json::object());
  // value() throws on anything but an object, so each level is checked before the next is looked
  // up in it.
  if (!capabilities.is_object()) return initialize;
  const Json general = capabilities.value("general", Json::object());
  if (general.is_object() && general.contains("positionEncodings") &&
      general["positionEncodings"].is_array()) {
    for (const Json& encoding : general["positionEncodings"])
      if (encoding.is_string()) initialize.positionEncodings.push_back(encoding.get<std::string>());
  }
  // The pointer walks all the levels at once; where a step is missing, the result is the empty
  // object, and snippets stay off.
  const Json completion =
      capabilities.value("/textDocument/completion/completionItem"_json_pointer, Json::object());
  initialize.snippets = completion.is_object() && completion.value("snippetSupport", false) == true;
  return initialize;
}

Json ToJson(const Position& position) {
  return {{"line", position.line}, {"character", position.character}};
}

Json ToJson(const Range& range) {
  return {{"start", ToJson(range.start)}, {"end", ToJson(range.end)}};
}

Json ToJson(const Location& location) {
  return {{"uri", location.uri}, {"range", ToJson(location.range)}};
}

Json ToJson(const TextEdit& edit) {
  return {{"range", ToJson(edit.range)}, {"newText", edit.newText}};
}

Json ToJson(const WorkspaceEdit& edit) {
  // Starts as an object so that an edit with no documents is written as {} and not as null.
  Json changes = Json::object();
  for (const auto& [uri, edits] : edit.changes) changes[uri] = ToJson(edits);
  return {{"changes", changes}};
}

Json ToJson(const Diagnostic& diagnostic) {
  return {{"range", ToJson(diagnostic.range)},
          {"severity", static_cast<int>(diagnostic.severity)},
          {"source", diagnostic.source},
          {"message", diagnostic.message}};
}

Json ToJson(const PublishDiagnosticsParams& params) {
  Json json = {{"uri", params.uri}, {"diagnostics", ToJson(params.diagnostics)}};
  // The version is left out, not written as null, when it is not known.
  if (params.version) json["version"] = *params.version;
  return json;
}

Json ToJson(const CompletionItem& item) {
  Json json = {{"label", item.label}, {"kind", static_cast<int>(item.kind)}};
  if (!item.detail.empty()) json["detail"] = item.detail;
  if (!item.documentation.empty())
    json["documentation"] = {{"kind", "markdown"}, {"value", item.documentation}};
  // An item without its own insert text inserts its label.
  const std::string& text = item.insertText.empty() ? item.label : item.insertText;
  if (item.range) {
    json["textEdit"] = {{"range", ToJson(*item.range)}, {"newText", text}};
    // The client filters the items by the text the edit replaces, written as the label is.
    json["filterText"] = item.label;
  } else {
    json["insertText"] = text;
  }
  // The protocol's numbers: 2 is a snippet, whose placeholders the client expands, and 1 is plain
  // text.
  json["insertTextFormat"] = item.snippet ? 2 : 1;
  if (!item.sortText.empty()) json["sortText"] = item.sortText;
  return json;
}

Json ToJson(const CompletionList& list) {
  return {{"isIncomplete", list.isIncomplete}, {"items", ToJson(list.items)}};
}

Json ToJson(const Hover& hover) {
  Json json = {{"contents", {{"kind", "markdown"}, {"value", hover.markdown}}}};
  if (hover.range) json["range"] = ToJson(*hover.range);
  return json;
}

Json ToJson(const SignatureHelp& help) {
  Json signatures = Json::array();
  for (const SignatureInformation& s : help.signatures) {
    Json parameters = Json::array();
    // The label is written as a pair of offsets into the signature's label: for "f(a, b)", the
    // parameter b is [5, 6].
    for (const ParameterInformation& p : s.parameters)
      parameters.push_back({{"label", {p.start, p.end}}});
    Json signature = {{"label", s.label}, {"parameters", parameters}};
    if (!s.documentation.empty())
      signature["documentation"] = {{"kind", "markdown"}, {"value", s.documentation}};
    signatures.push_back(signature);
  }
  Json json = {{"signatures", signatures}, {"activeSignature", help.activeSignature}};
  // Being optional keeps "no active parameter" apart from 0, which is the first one.
  if (help.activeParameter) json["activeParameter"] = *help.activeParameter;
  return json;
}

Json ToJson(const DocumentSymbol& symbol) {
  // The protocol does not allow an empty symbol name, so a space stands in for it.
  Json json = {{"name", symbol.name.empty() ? std::string(" ") : symbol.name},
               {"kind", static_cast<int>(symbol.kind)},
               {"range", ToJson(symbol.range)},
               {"selectionRange", ToJson(symbol.selectionRange)}};
  if (!symbol.detail.empty()) json["detail"] = symbol.detail;
  // Recurses through the vector template, which calls this function for each child; a leaf writes
  // no "children" at all.
  if (!symbol.children.empty()) json["children"] = ToJson(symbol.children);
  return json;
}

Json ToJson(const FoldingRange& range) {
  Json json = {{"startLine", range.startLine}, {"endLine", range.endLine}};
  if (!range.kind.empty()) json["kind"] = range.kind;
  return json;
}

Json ToJson(const CodeAction& action) {
  return {{"title", action.title},
          {"kind", "quickfix"},
          {"diagnostics", ToJson(action.diagnostics)},
          {"edit", ToJson(action.edit)},
          {"isPreferred", action.isPreferred}};
}

// The id goes back just as it was given, number or string, as the client matches the answer to its
// request by it.
Json Response(const Json& id, Json result) {
  return {{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}};
}

// Carries "error" in place of "result"; JSON-RPC allows only one of the two in a response.
Json ErrorResponse(const Json& id, ErrorCode code, const std::string& message) {
  return {{"jsonrpc", "2.0"},
          {"id", id},
          {"error", {{"code", static_cast<int>(code)}, {"message", message}}}};
}

// Has no id, which is what tells the client that no answer is expected.
Json Notification(const std::string& method, Json params) {
  return {{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
}

}  // namespace zr::lsp
