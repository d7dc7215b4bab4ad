// Fuzzer over the language server. An input that starts with "Content-Length" is a stream of
// framed messages read after an "initialize" of the fuzzer's own; any other input is a script,
// opened, changed in part at a place its bytes choose, and asked every request at each of
// many places. Every request must get one answer, and every range an answer names must lie
// within the document.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/fuzz/scratch.h"
#include "tools/lsp/server.h"

namespace zr::fuzz {

namespace {

using lsp::Json;

[[noreturn]] void Fault(const std::string& what) {
  std::fprintf(stderr, "zr language server fuzzer: %s\n", what.c_str());
  std::abort();
}

std::string Framed(const Json& message) {
  const std::string body = message.dump(-1, ' ', false, Json::error_handler_t::replace);
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

Json Request(int id, const std::string& method, Json params) {
  return {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}};
}

// The number of UTF-16 units of each line of [text], as the client counts them.
std::vector<std::int64_t> LineWidths(const lsp::Document& document) {
  std::vector<std::int64_t> widths;
  for (std::size_t i = 0; i < document.LineCount(); ++i)
    widths.push_back(
        static_cast<std::int64_t>(lsp::UnitsOf(document.Line(i), lsp::Encoding::Utf16)));
  return widths;
}

// Every "range" in [answer] lies within the lines of [widths].
void CheckRanges(const Json& answer, const std::vector<std::int64_t>& widths) {
  if (answer.is_array()) {
    for (const Json& item : answer) CheckRanges(item, widths);
    return;
  }
  if (!answer.is_object()) return;
  for (const auto& [key, value] : answer.items()) {
    if ((key == "range" || key == "selectionRange") && value.is_object()) {
      for (const char* end : {"start", "end"}) {
        const std::int64_t line = value[end]["line"].get<std::int64_t>();
        const std::int64_t character = value[end]["character"].get<std::int64_t>();
        if (line < 0 || line >= static_cast<std::int64_t>(widths.size()))
          Fault("a range names line " + std::to_string(line));
        if (character < 0 || character > widths[static_cast<std::size_t>(line)])
          Fault("a range names a character past its line's end: " + value.dump());
      }
    }
    CheckRanges(value, widths);
  }
}

void RunStream(std::string_view input) {
  std::string stream = Framed(Request(1, "initialize", {{"capabilities", Json::object()}}));
  stream += input;
  std::istringstream in(stream);
  std::ostringstream out;
  lsp::RunLanguageServer(in, out, "fuzz");
}

void RunScript(std::string_view input) {
  // The script as the client would send it: bytes that are no UTF-8 become U+FFFD.
  const std::string text =
      Json(std::string(input)).dump(-1, ' ', false, Json::error_handler_t::replace);
  const std::string script = Json::parse(text).get<std::string>();
  std::vector<Json> answers;
  lsp::LanguageServer server([&answers](const Json& m) { answers.push_back(m); }, "fuzz");
  const std::string uri = "file://" + Scratch() + "/fuzz.zr";
  int id = 0;
  std::set<int> asked;
  const auto ask = [&](const std::string& method, Json params) {
    asked.insert(++id);
    server.Handle(Request(id, method, std::move(params)));
  };
  ask("initialize", {{"capabilities", Json::object()}});
  server.Handle({{"jsonrpc", "2.0"},
                 {"method", "textDocument/didOpen"},
                 {"params",
                  {{"textDocument",
                    {{"uri", uri}, {"languageId", "zr"}, {"version", 1}, {"text", script}}}}}});
  // A change in part: the first byte's value chooses the line, the second the column.
  lsp::Document document(uri, 2, script);
  const std::int64_t line = input.empty() ? 0 : static_cast<unsigned char>(input[0]) % 8;
  const std::int64_t column = input.size() < 2 ? 0 : static_cast<unsigned char>(input[1]) % 16;
  const Json range = {{"start", {{"line", line}, {"character", column}}},
                      {"end", {{"line", line}, {"character", column + 2}}}};
  server.Handle({{"jsonrpc", "2.0"},
                 {"method", "textDocument/didChange"},
                 {"params",
                  {{"textDocument", {{"uri", uri}, {"version", 2}}},
                   {"contentChanges", {{{"range", range}, {"text", "@u%"}}}}}}});
  document.Change(lsp::RangeFromJson(range), "@u%", lsp::Encoding::Utf16);
  const std::vector<std::int64_t> widths = LineWidths(document);

  const Json doc = {{"uri", uri}};
  for (const char* method : {"textDocument/documentSymbol", "textDocument/foldingRange",
                             "textDocument/semanticTokens/full"})
    ask(method, {{"textDocument", doc}});
  ask("textDocument/codeAction",
      {{"textDocument", doc},
       {"range",
        {{"start", {{"line", 0}, {"character", 0}}}, {"end", {{"line", 9999}, {"character", 0}}}}},
       {"context", {{"diagnostics", Json::array()}}}});
  // The requests at places: five columns of the changed line and of three lines spread
  // over the script (each place costs every request, so a few lines keep an input quick
  // enough for the fuzzer to go on mutating).
  std::set<std::size_t> lines = {static_cast<std::size_t>(line)};
  const std::size_t step = std::max<std::size_t>(1, widths.size() / 3);
  for (std::size_t l = 0; l < widths.size() && lines.size() < 4; l += step) lines.insert(l);
  for (const std::size_t l : lines) {
    if (l >= widths.size()) continue;
    for (std::int64_t c :
         {std::int64_t{0}, widths[l] / 3, widths[l] / 2, widths[l], widths[l] + 2}) {
      const Json position = {{"line", l}, {"character", c}};
      for (const char* method :
           {"textDocument/completion", "textDocument/hover", "textDocument/signatureHelp",
            "textDocument/definition", "textDocument/prepareRename"})
        ask(method, {{"textDocument", doc}, {"position", position}});
      ask("textDocument/references", {{"textDocument", doc},
                                      {"position", position},
                                      {"context", {{"includeDeclaration", true}}}});
      ask("textDocument/rename",
          {{"textDocument", doc}, {"position", position}, {"newName", "x_1"}});
    }
  }
  for (const Json& answer : answers) {
    if (!answer.contains("id")) {
      if (answer.value("method", "") == "textDocument/publishDiagnostics" &&
          answer["params"].value("version", 0) == 2)
        CheckRanges(answer["params"], widths);
      continue;
    }
    if (asked.erase(answer["id"].get<int>()) == 0)
      Fault("an answer to no request: " + answer.dump());
    if (answer.contains("result")) CheckRanges(answer["result"], widths);
  }
  if (!asked.empty()) Fault("request " + std::to_string(*asked.begin()) + " got no answer");
}

}  // namespace

}  // namespace zr::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zr::fuzz::Scratch();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (input.starts_with("Content-Length")) {
    zr::fuzz::RunStream(input);
  } else {
    zr::fuzz::RunScript(input);
  }
  return 0;
}
