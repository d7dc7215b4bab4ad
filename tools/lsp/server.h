// zrtool lsp: the language server. It reads framed JSON-RPC messages, binds each method to its
// handler through one table, keeps the open scripts, and publishes the checker's findings on
// each open and each change.
#pragma once

#include <functional>
#include <istream>
#include <map>
#include <ostream>
#include <string>

#include "tools/lsp/document.h"
#include "tools/lsp/handlers.h"
#include "tools/protocol/lsp.h"
#include "tools/protocol/transport.h"

namespace zr::lsp {

class LanguageServer {
 public:
  // Sends each message the server writes through [send]; [version] is the server's own.
  LanguageServer(std::function<void(const Json&)> send, std::string version);

  // Handles one message from the client. Every request is answered, with an error where it
  // cannot be; no message ends the server but "exit".
  void Handle(const Json& message);
  // Answers a message that could not be read, with [status] and [problem] as the transport
  // told them.
  void HandleUnreadable(protocol::ReadStatus status, const std::string& problem);
  // Whether "exit" has come, and the exit status it asks for: 0 after "shutdown", else 1.
  bool Exited() const { return exited_; }
  int ExitStatus() const { return shutDown_ ? 0 : 1; }

 private:
  struct Method;
  static const Method kMethods[];

  // The requests, each giving its result.
  Json Initialize(const Json& params);
  Json Shutdown(const Json& params);
  Json OnCompletion(const Json& params);
  Json OnHover(const Json& params);
  Json OnSignatureHelp(const Json& params);
  Json OnDefinition(const Json& params);
  Json OnReferences(const Json& params);
  Json OnPrepareRename(const Json& params);
  Json OnRename(const Json& params);
  Json OnDocumentSymbol(const Json& params);
  Json OnFoldingRange(const Json& params);
  Json OnSemanticTokens(const Json& params);
  Json OnCodeAction(const Json& params);
  // The notifications.
  void Initialized(const Json& params);
  void Exit(const Json& params);
  void DidOpen(const Json& params);
  void DidChange(const Json& params);
  void DidClose(const Json& params);
  void Ignore(const Json& params);

  // The open script [uri]; a ProtocolError when it is not open.
  OpenScript& Script(const std::string& uri);
  void Publish(OpenScript& script);

  std::function<void(const Json&)> send_;
  std::string version_;
  bool initialized_ = false;
  bool shutDown_ = false;
  bool exited_ = false;
  Encoding encoding_ = Encoding::Utf16;
  bool snippets_ = false;
  std::map<std::string, OpenScript> scripts_;
};

// Serves the client on [in] and [out] until "exit" or the end of [in]. Returns the exit
// status.
int RunLanguageServer(std::istream& in, std::ostream& out, const std::string& version);

}  // namespace zr::lsp
