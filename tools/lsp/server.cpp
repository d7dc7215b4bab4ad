// The server's table of methods and its life: "initialize" first, then any request or
// notification, "shutdown", and "exit". A message that cannot be read, a method it does not
// know and a request with bad parameters are each answered with the JSON-RPC error.
#include "tools/lsp/server.h"

#include <exception>

namespace zr::lsp {

// One method: a request answered with a result, or a notification, which gets no answer.
struct LanguageServer::Method {
  // Handle compares it whole and with case, so a method spelled otherwise counts as unknown.
  std::string_view name;
  // Each row of kMethods fills one of the two pointers and leaves the other null, and Handle reads
  // the null as "not of this sort": "textDocument/hover" sent without an id is dropped, and "exit"
  // sent with an id is answered with MethodNotFound.
  Json (LanguageServer::*request)(const Json& params);
  void (LanguageServer::*notification)(const Json& params);
};

using S = LanguageServer;

// Every method the server knows: a request with its handler, or a notification with its.
const LanguageServer::Method LanguageServer::kMethods[] = {
    {"initialize", &S::Initialize, nullptr},
    {"initialized", nullptr, &S::Initialized},
    {"shutdown", &S::Shutdown, nullptr},
    {"exit", nullptr, &S::Exit},
    {"textDocument/didOpen", nullptr, &S::DidOpen},
    {"textDocument/didChange", nullptr, &S::DidChange},
    {"textDocument/didClose", nullptr, &S::DidClose},
    {"textDocument/didSave", nullptr, &S::Ignore},
    {"textDocument/completion", &S::OnCompletion, nullptr},
    {"textDocument/hover", &S::OnHover, nullptr},
    {"textDocument/signatureHelp", &S::OnSignatureHelp, nullptr},
    {"textDocument/definition", &S::OnDefinition, nullptr},
    {"textDocument/references", &S::OnReferences, nullptr},
    {"textDocument/prepareRename", &S::OnPrepareRename, nullptr},
    {"textDocument/rename", &S::OnRename, nullptr},
    {"textDocument/documentSymbol", &S::OnDocumentSymbol, nullptr},
    {"textDocument/foldingRange", &S::OnFoldingRange, nullptr},
    {"textDocument/semanticTokens/full", &S::OnSemanticTokens, nullptr},
    {"textDocument/codeAction", &S::OnCodeAction, nullptr},
    {"$/cancelRequest", nullptr, &S::Ignore},
    {"$/setTrace", nullptr, &S::Ignore},
    {"workspace/didChangeConfiguration", nullptr, &S::Ignore},
};

// [send] is the one way out for answers and notifications alike. It is called from within Handle
// and HandleUnreadable, so whatever it refers to must outlive the server.
LanguageServer::LanguageServer(std::function<void(const Json&)> send, std::string version)
    : send_(std::move(send)), version_(std::move(version)) {}

// The envelope is checked first, then the method is looked up, then the state of the server
// decides. An id alone separates a request from a notification, and the handlers signal failure by
// throwing, which is turned into an error answer or a log message here.
void LanguageServer::Handle(const Json& message) {
  if (!message.is_object())
    return send_(ErrorResponse(nullptr, ErrorCode::InvalidRequest, "a message is a JSON object"));
  const auto id = message.find("id");
  const bool hasId = id != message.end();
  // An id that is present but null fails here too, as does 1.5, and since such an id cannot be
  // echoed the answer carries null.
  if (hasId && !id->is_number_integer() && !id->is_string())
    return send_(ErrorResponse(nullptr, ErrorCode::InvalidRequest,
                               "a request's id is an integer or a string"));
  // Null stands in where the message has no id, so a message without "jsonrpc" or "method" is
  // answered with an error even when it may have been meant as a notification.
  const Json replyId = hasId ? *id : Json(nullptr);
  const auto version = message.find("jsonrpc");
  if (version == message.end() || *version != "2.0")
    return send_(
        ErrorResponse(replyId, ErrorCode::InvalidRequest, "a message says \"jsonrpc\": \"2.0\""));
  const auto method = message.find("method");
  if (method == message.end()) {
    // The answer to a request of the server's: it sends none.
    if (hasId && (message.contains("result") || message.contains("error"))) return;
    return send_(ErrorResponse(replyId, ErrorCode::InvalidRequest, "a message has a \"method\""));
  }
  if (!method->is_string())
    return send_(ErrorResponse(replyId, ErrorCode::InvalidRequest, "\"method\" is a string"));
  const std::string name = method->get<std::string>();
  // Absent params reach the handler as null, and it is left to the handler's own reading of them
  // to accept or refuse that.
  const Json params = message.value("params", Json(nullptr));

  const Method* found = nullptr;
  for (const Method& m : kMethods)
    if (m.name == name) found = &m;
  if (!hasId) {
    // A notification: one the server does not know, or that comes before "initialize", is
    // passed over, as is everything but "exit" after "shutdown".
    if (found == nullptr || found->notification == nullptr) return;
    // The flag is set by the "initialize" request, not by the "initialized" notification, so a
    // "didOpen" sent straight after the answer is already served.
    if (!initialized_ && name != "exit") return;
    if (shutDown_ && name != "exit") return;
    try {
      (this->*found->notification)(params);
    } catch (const std::exception& problem) {
      // A notification may not be answered, so its failure goes out as a log message of type 1, an
      // error, with the method's name in front.
      send_(Notification("window/logMessage",
                         {{"type", 1}, {"message", name + ": " + problem.what()}}));
    }
    return;
  }
  if (found == nullptr || found->request == nullptr)
    return send_(ErrorResponse(replyId, ErrorCode::MethodNotFound, "no method " + name));
  if (!initialized_ && name != "initialize")
    return send_(ErrorResponse(replyId, ErrorCode::ServerNotInitialized,
                               "the server is not initialized yet"));
  // Refusing a second "initialize" keeps encoding_ and snippets_ fixed for the whole session. A
  // first one whose params could not be read leaves initialized_ false, so the client may try
  // again.
  if (initialized_ && name == "initialize")
    return send_(ErrorResponse(replyId, ErrorCode::InvalidRequest, "the server is initialized"));
  if (shutDown_)
    return send_(ErrorResponse(replyId, ErrorCode::InvalidRequest, "the server is shut down"));
  try {
    // The handler runs before anything is sent, so one that throws leaves no half answer, only the
    // error below.
    send_(Response(replyId, (this->*found->request)(params)));
  } catch (const ProtocolError& problem) {
    // Caught ahead of the general case so that the code chosen at the throw reaches the client,
    // such as InvalidParams from Script for a document that is not open.
    send_(ErrorResponse(replyId, problem.code, problem.what()));
  } catch (const std::exception& problem) {
    send_(ErrorResponse(replyId, ErrorCode::InternalError, problem.what()));
  }
}

// No id could be read from such input, so the error answers carry null.
void LanguageServer::HandleUnreadable(protocol::ReadStatus status, const std::string& problem) {
  using protocol::ReadStatus;
  switch (status) {
    case ReadStatus::Message:
    case ReadStatus::End: return;
    case ReadStatus::BadJson: send_(ErrorResponse(nullptr, ErrorCode::ParseError, problem)); return;
    case ReadStatus::TooLarge:
      send_(ErrorResponse(nullptr, ErrorCode::InvalidRequest, problem));
      // The message is lost to the server, which its sender may not notice from an error without
      // an id, so the user is told as well.
      send_(Notification("window/showMessage",
                         {{"type", 1}, {"message", "zrtool lsp: " + problem + "; it is ignored"}}));
      return;
    case ReadStatus::BadHeader:
    case ReadStatus::Truncated:
      send_(ErrorResponse(nullptr, ErrorCode::ParseError, problem));
      return;
  }
}

// The reference points into scripts_, and DidOpen and DidClose erase entries there, so a handler
// uses it only while it runs.
OpenScript& LanguageServer::Script(const std::string& uri) {
  const auto it = scripts_.find(uri);
  if (it == scripts_.end())
    throw ProtocolError(ErrorCode::InvalidParams, "the document " + uri + " is not open");
  return it->second;
}

void LanguageServer::Publish(OpenScript& script) {
  send_(Notification("textDocument/publishDiagnostics", ToJson(Diagnostics(script, encoding_))));
}

Json LanguageServer::Initialize(const Json& params) {
  const InitializeParams initialize = InitializeFromJson(params);
  // UTF-16 is the protocol's default. UTF-8 is taken whenever it is offered, at whatever place in
  // the list: ["utf-16", "utf-8"] gives Utf8. The choice is told back as "positionEncoding" and
  // goes into the later calls that read or write columns.
  encoding_ = Encoding::Utf16;
  for (const std::string& offered : initialize.positionEncodings)
    if (offered == "utf-8") encoding_ = Encoding::Utf8;
  snippets_ = initialize.snippets;
  initialized_ = true;
  const Json triggers = {"@", "%", ":", ",", " ", ";", "("};
  // What is announced here must agree with kMethods, since a client sends only what it is told of.
  // "change" 2 asks for edits by range rather than whole texts, which DidChange relies on.
  return {{"capabilities",
           {{"positionEncoding", encoding_ == Encoding::Utf8 ? "utf-8" : "utf-16"},
            {"textDocumentSync", {{"openClose", true}, {"change", 2}}},
            {"completionProvider", {{"triggerCharacters", triggers}, {"resolveProvider", false}}},
            {"hoverProvider", true},
            {"signatureHelpProvider",
             {{"triggerCharacters", {"(", ",", " ", ";"}}, {"retriggerCharacters", {","}}}},
            {"definitionProvider", true},
            {"referencesProvider", true},
            {"renameProvider", {{"prepareProvider", true}}},
            {"documentSymbolProvider", true},
            {"foldingRangeProvider", true},
            {"semanticTokensProvider",
             {{"legend", {{"tokenTypes", TokenTypes()}, {"tokenModifiers", Json::array()}}},
              {"full", true}}},
            {"codeActionProvider", {{"codeActionKinds", {"quickfix"}}}}}},
          {"serverInfo", {{"name", "zrtool lsp"}, {"version", version_}}}};
}

// Handle tests shutDown_ before it calls the handler, so this request still gets its null result
// and the next one is refused.
Json LanguageServer::Shutdown(const Json&) {
  shutDown_ = true;
  return nullptr;
}

void LanguageServer::Initialized(const Json&) {}
void LanguageServer::Ignore(const Json&) {}
// Only sets the flag: the loop in RunLanguageServer sees it once Handle has returned.
void LanguageServer::Exit(const Json&) { exited_ = true; }

void LanguageServer::DidOpen(const Json& params) {
  TextDocumentItem item = DidOpenFromJson(params);
  const std::string uri = item.uri;
  // emplace leaves an existing entry as it is, so without the erase a document opened twice would
  // keep its old text.
  scripts_.erase(uri);
  OpenScript& script =
      scripts_.emplace(uri, OpenScript(Document(uri, item.version, std::move(item.text))))
          .first->second;
  Publish(script);
}

void LanguageServer::DidChange(const Json& params) {
  const DidChangeParams change = DidChangeFromJson(params);
  OpenScript& script = Script(change.uri);
  // The edits are applied in order, each range counted in the text the one before it left: with
  // "ab", inserting "x" at column 0 makes column 2 of the next edit the place between "a" and "b".
  for (const ContentChange& c : change.changes) script.Text().Change(c.range, c.text, encoding_);
  script.Text().SetVersion(change.version);
  script.Changed();
  Publish(script);
}

void LanguageServer::DidClose(const Json& params) {
  const std::string uri = DocumentFromJson(params).uri;
  // An editor keeps the last diagnostics it was sent, so an empty list clears them. A document
  // that was not open sends nothing.
  if (scripts_.erase(uri) > 0)
    send_(Notification("textDocument/publishDiagnostics",
                       {{"uri", uri}, {"diagnostics", Json::array()}}));
}

Json LanguageServer::OnCompletion(const Json& params) {
  const PositionParams at = PositionParamsFromJson(params);
  return ToJson(Completion(Script(at.uri), at.position, encoding_, snippets_));
}

Json LanguageServer::OnHover(const Json& params) {
  const PositionParams at = PositionParamsFromJson(params);
  const std::optional<Hover> hover = HoverAt(Script(at.uri), at.position, encoding_);
  // Nothing to show is a null result, not an error.
  return hover ? ToJson(*hover) : Json(nullptr);
}

Json LanguageServer::OnSignatureHelp(const Json& params) {
  const PositionParams at = PositionParamsFromJson(params);
  const std::optional<SignatureHelp> help = SignatureAt(Script(at.uri), at.position, encoding_);
  return help ? ToJson(*help) : Json(nullptr);
}

Json LanguageServer::OnDefinition(const Json& params) {
  const PositionParams at = PositionParamsFromJson(params);
  return ToJson(DefinitionAt(Script(at.uri), at.position, encoding_));
}

Json LanguageServer::OnReferences(const Json& params) {
  const ReferenceParams references = ReferenceFromJson(params);
  return ToJson(ReferencesAt(Script(references.at.uri), references.at.position,
                             references.includeDeclaration, encoding_));
}

Json LanguageServer::OnPrepareRename(const Json& params) {
  const PositionParams at = PositionParamsFromJson(params);
  return ToJson(PrepareRenameAt(Script(at.uri), at.position, encoding_));
}

Json LanguageServer::OnRename(const Json& params) {
  const RenameParams rename = RenameFromJson(params);
  return ToJson(RenameAt(Script(rename.at.uri), rename.at.position, rename.newName, encoding_));
}

Json LanguageServer::OnDocumentSymbol(const Json& params) {
  return ToJson(Symbols(Script(DocumentFromJson(params).uri), encoding_));
}

Json LanguageServer::OnFoldingRange(const Json& params) {
  // Folds needs no encoding_, as it is the one query here that is asked without it.
  return ToJson(Folds(Script(DocumentFromJson(params).uri)));
}

Json LanguageServer::OnSemanticTokens(const Json& params) {
  // The numbers name token types by their index in the legend that Initialize sent from
  // TokenTypes(), so the two must keep the same order.
  return {{"data", SemanticTokens(Script(DocumentFromJson(params).uri), encoding_)}};
}

Json LanguageServer::OnCodeAction(const Json& params) {
  const CodeActionParams action = CodeActionFromJson(params);
  return ToJson(CodeActions(Script(action.uri), action.range, encoding_));
}

int RunLanguageServer(std::istream& in, std::ostream& out, const std::string& version) {
  protocol::Transport transport(in, out);
  // The function holds [transport] by reference, so the transport is declared first and destroyed
  // last.
  LanguageServer server([&transport](const Json& message) { transport.Write(message); }, version);
  while (!server.Exited()) {
    const protocol::ReadResult read = transport.Read();
    // The input may end without an "exit"; the status is then still taken from the server.
    if (read.status == protocol::ReadStatus::End) break;
    if (read.status == protocol::ReadStatus::Message) {
      server.Handle(read.message);
    } else {
      server.HandleUnreadable(read.status, read.problem);
      // The error is sent first, then the loop ends, while after bad JSON, a bad header or a
      // message that is too large it reads on.
      if (read.status == protocol::ReadStatus::Truncated) break;
    }
  }
  return server.ExitStatus();
}

}  // namespace zr::lsp
