// The language server's handlers: each answers one request on an open script, from the
// checker, the system's tables and the reference, in the protocol's types. They know the
// language and nothing of how messages travel.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/lsp/document.h"
#include "tools/lsp/reading.h"
#include "tools/protocol/lsp.h"
#include "tools/zrtool/check.h"

namespace zr::lsp {

// An open script: its text, and what the checker and the reading found in the version of the
// text they were made for.
class OpenScript {
 public:
  explicit OpenScript(Document document);

  Document& Text() { return document_; }
  const Document& Text() const { return document_; }
  // The reading of the current text, made when first asked for.
  const ScriptReading& Reading();
  // The checker's findings on the current text, made when first asked for. Relative file
  // names are looked for beside the script, as zrtool check looks for them.
  const std::vector<zr::Diagnostic>& Findings();
  // After a change of the text.
  void Changed();

 private:
  Document document_;
  std::unique_ptr<ScriptReading> reading_;
  std::optional<std::vector<zr::Diagnostic>> findings_;
};

// The directory of the file that [uri] names, or "." when it names none.
std::string DirectoryOf(const std::string& uri);

// The findings of the checker, as the client shows them.
PublishDiagnosticsParams Diagnostics(OpenScript& script, Encoding encoding);
CompletionList Completion(OpenScript& script, const Position& at, Encoding encoding, bool snippets);
std::optional<Hover> HoverAt(OpenScript& script, const Position& at, Encoding encoding);
std::optional<SignatureHelp> SignatureAt(OpenScript& script, const Position& at, Encoding encoding);
// A button's name goes to its label line and back, a control's name to its creation line, a
// named list to its "create" line.
std::vector<Location> DefinitionAt(OpenScript& script, const Position& at, Encoding encoding);
std::vector<Location> ReferencesAt(OpenScript& script, const Position& at, bool withDefinitions,
                                   Encoding encoding);
// The name that a rename at [at] changes; a ProtocolError where there is none.
Range PrepareRenameAt(OpenScript& script, const Position& at, Encoding encoding);
// Every place of the name at [at] renamed to [name]: a label with its button, a control with
// its uses, a list with its uses. A name the window or the list would not take is refused.
WorkspaceEdit RenameAt(OpenScript& script, const Position& at, const std::string& name,
                       Encoding encoding);
// Labels as sections, and under each the controls and lists its lines make.
std::vector<DocumentSymbol> Symbols(OpenScript& script, Encoding encoding);
// Label sections, if-blocks and repeat loops.
std::vector<FoldingRange> Folds(OpenScript& script);
// The token types in the order of their numbers in SemanticTokens.
const std::vector<std::string>& TokenTypes();
// The tokens of the script, as the protocol codes them (five numbers a token, each place
// relative to the one before).
std::vector<std::uint32_t> SemanticTokens(OpenScript& script, Encoding encoding);
// The checker's own fixes for the findings on the lines of [range].
std::vector<CodeAction> CodeActions(OpenScript& script, const Range& range, Encoding encoding);

}  // namespace zr::lsp
