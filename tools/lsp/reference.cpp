// The reference table made from docs/language.md at build time, and the keys the system's own
// tables say it must have.
#include "tools/lsp/reference.h"

#include "expressions/functions.h"
#include "run/commands.h"

namespace zr::lsp {

namespace {

// A row as the build step writes it: its parts are [partCount] from [firstPart] of
// kReferenceParts.
struct ReferenceRow {
  const char* key;
  const char* signature;
  const char* summary;
  const char* text;
  int firstPart;
  int partCount;
};

#include "tools/lsp/reference_table.inc"

std::vector<ReferenceEntry> MakeEntries() {
  std::vector<ReferenceEntry> entries;
  for (const ReferenceRow& row : kReferenceRows) {
    entries.push_back({row.key, row.signature, row.summary, row.text,
                       std::span<const ReferencePart>(kReferenceParts + row.firstPart,
                                                      static_cast<std::size_t>(row.partCount))});
  }
  return entries;
}

}  // namespace

std::span<const ReferenceEntry> ReferenceEntries() {
  static const std::vector<ReferenceEntry> entries = MakeEntries();
  return entries;
}

const ReferenceEntry* FindReference(std::string_view key) {
  for (const ReferenceEntry& entry : ReferenceEntries())
    if (entry.key == key) return &entry;
  return nullptr;
}

std::string HoverText(const ReferenceEntry& entry) {
  std::string text = "```zr\n";
  text += entry.signature;
  text += "\n```\n\n";
  text += entry.text;
  return text;
}

std::vector<std::string> LanguageKeys() {
  std::vector<std::string> keys = {"%", ":", "else", "end"};
  for (const CommandRow& row : CommandTable()) {
    if (row.subcommands.words == nullptr) {
      keys.emplace_back(row.word);
      continue;
    }
    for (std::string_view sub : row.subcommands.words())
      keys.push_back(std::string(row.word) + " " + std::string(sub));
  }
  for (const FunctionRow& row : FunctionTable()) keys.emplace_back(row.name);
  return keys;
}

}  // namespace zr::lsp
