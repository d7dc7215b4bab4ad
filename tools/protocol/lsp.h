// The Language Server Protocol's messages that the language server reads and writes, one
// struct each with its JSON conversion: FromJson for what a client sends, ToJson for what the
// server answers. Positions are as the client counts them; nothing here knows the language.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace zr::lsp {

using Json = nlohmann::json;

// The error codes of JSON-RPC and of the protocol.
enum class ErrorCode : int {
  ParseError = -32700,
  InvalidRequest = -32600,
  MethodNotFound = -32601,
  InvalidParams = -32602,
  InternalError = -32603,
  ServerNotInitialized = -32002,
  RequestFailed = -32803,
};

// A request that cannot be answered: its code and what was wrong, in words.
struct ProtocolError : std::runtime_error {
  ProtocolError(ErrorCode code, const std::string& message)
      : std::runtime_error(message), code(code) {}
  ErrorCode code;
};

// A place in a document: a 0-based line and a column counted in the units the server and the
// client agreed on (UTF-16 code units or UTF-8 bytes).
struct Position {
  std::int64_t line = 0;
  std::int64_t character = 0;
};
struct Range {
  Position start;
  Position end;
};
struct Location {
  std::string uri;
  Range range;
};
struct TextEdit {
  Range range;
  std::string newText;
};
// Edits by document.
struct WorkspaceEdit {
  std::map<std::string, std::vector<TextEdit>> changes;
};

enum class DiagnosticSeverity { Error = 1, Warning = 2, Information = 3, Hint = 4 };
struct Diagnostic {
  Range range;
  DiagnosticSeverity severity = DiagnosticSeverity::Error;
  std::string message;
  std::string source = "zrtool check";
};
struct PublishDiagnosticsParams {
  std::string uri;
  std::optional<std::int64_t> version;
  std::vector<Diagnostic> diagnostics;
};

// textDocument/didOpen.
struct TextDocumentItem {
  std::string uri;
  std::string languageId;
  std::int64_t version = 0;
  std::string text;
};
// One change of textDocument/didChange: the whole text, or the text that replaces [range].
struct ContentChange {
  std::optional<Range> range;
  std::string text;
};
struct DidChangeParams {
  std::string uri;
  std::int64_t version = 0;
  std::vector<ContentChange> changes;
};
// A request on a document as a whole (didClose, documentSymbol, foldingRange, semanticTokens).
struct DocumentParams {
  std::string uri;
};
// A request at a place (hover, completion, signatureHelp, definition, prepareRename).
struct PositionParams {
  std::string uri;
  Position position;
};
struct ReferenceParams {
  PositionParams at;
  bool includeDeclaration = true;
};
struct RenameParams {
  PositionParams at;
  std::string newName;
};
struct CodeActionParams {
  std::string uri;
  Range range;
  std::vector<Diagnostic> diagnostics;
};
// initialize: what the server reads of the client's capabilities.
struct InitializeParams {
  std::vector<std::string> positionEncodings;  // in the client's order of preference
  bool snippets = false;
};

enum class CompletionItemKind {
  Text = 1,
  Function = 3,
  Field = 5,
  Variable = 6,
  Class = 7,
  Module = 9,
  Property = 10,
  Value = 12,
  Keyword = 14,
  Snippet = 15,
  Reference = 18,
  EnumMember = 20,
  Constant = 21,
  Event = 23,
};
struct CompletionItem {
  std::string label;
  CompletionItemKind kind = CompletionItemKind::Text;
  std::string detail;
  std::string documentation;  // markdown, may be empty
  // What is inserted in place of [range]; a snippet with $1 ... placeholders when [snippet].
  std::string insertText;
  bool snippet = false;
  std::optional<Range> range;
  std::string sortText;
};
struct CompletionList {
  bool isIncomplete = false;
  std::vector<CompletionItem> items;
};

struct Hover {
  std::string markdown;
  std::optional<Range> range;
};

// A parameter of a signature: its place in the signature's label, in UTF-16 code units.
struct ParameterInformation {
  std::int64_t start = 0;
  std::int64_t end = 0;
};
struct SignatureInformation {
  std::string label;
  std::string documentation;  // markdown
  std::vector<ParameterInformation> parameters;
};
struct SignatureHelp {
  std::vector<SignatureInformation> signatures;
  std::int64_t activeSignature = 0;
  std::optional<std::int64_t> activeParameter;
};

enum class SymbolKind {
  Module = 2,
  Namespace = 3,
  Class = 5,
  Field = 8,
  Variable = 13,
  Array = 18,
  Event = 24
};
struct DocumentSymbol {
  std::string name;
  std::string detail;
  SymbolKind kind = SymbolKind::Namespace;
  Range range;
  Range selectionRange;
  std::vector<DocumentSymbol> children;
};

struct FoldingRange {
  std::int64_t startLine = 0;
  std::int64_t endLine = 0;
  std::string kind;  // "region", "comment" or empty
};

struct CodeAction {
  std::string title;
  std::vector<Diagnostic> diagnostics;
  WorkspaceEdit edit;
  bool isPreferred = true;
};

// The reading of what a client sends; a value of the wrong shape throws ProtocolError with
// InvalidParams.
Position PositionFromJson(const Json& json);
Range RangeFromJson(const Json& json);
Diagnostic DiagnosticFromJson(const Json& json);
TextDocumentItem DidOpenFromJson(const Json& params);
DidChangeParams DidChangeFromJson(const Json& params);
DocumentParams DocumentFromJson(const Json& params);
PositionParams PositionParamsFromJson(const Json& params);
ReferenceParams ReferenceFromJson(const Json& params);
RenameParams RenameFromJson(const Json& params);
CodeActionParams CodeActionFromJson(const Json& params);
InitializeParams InitializeFromJson(const Json& params);

// The writing of what the server sends.
Json ToJson(const Position& position);
Json ToJson(const Range& range);
Json ToJson(const Location& location);
Json ToJson(const TextEdit& edit);
Json ToJson(const WorkspaceEdit& edit);
Json ToJson(const Diagnostic& diagnostic);
Json ToJson(const PublishDiagnosticsParams& params);
Json ToJson(const CompletionItem& item);
Json ToJson(const CompletionList& list);
Json ToJson(const Hover& hover);
Json ToJson(const SignatureHelp& help);
Json ToJson(const DocumentSymbol& symbol);
Json ToJson(const FoldingRange& range);
Json ToJson(const CodeAction& action);
template <typename T>
Json ToJson(const std::vector<T>& items) {
  Json array = Json::array();
  for (const T& item : items) array.push_back(ToJson(item));
  return array;
}

// The envelopes of JSON-RPC 2.0.
Json Response(const Json& id, Json result);
Json ErrorResponse(const Json& id, ErrorCode code, const std::string& message);
Json Notification(const std::string& method, Json params);

}  // namespace zr::lsp
