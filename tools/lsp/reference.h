// The language reference as the language server reads it: one entry per command word,
// subcommand, control kind and @function, made at build time from docs/language.md, so that
// what an editor shows on hover is what the manual says.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zr::lsp {

// A field of a signature: bytes [begin, end) of it, and whether it is a part to fill in
// (written in upper case, such as NAME) or a word to write as it stands (a subcommand).
struct ReferencePart {
  std::uint16_t begin;
  std::uint16_t end;
  bool placeholder;
};

struct ReferenceEntry {
  // "@upper", "dialog set", "list create", "button", "%", ":".
  std::string_view key;
  // "@upper(TEXT)", "dialog set, NAME, VALUE".
  std::string_view signature;
  // The entry's first paragraph, its lines joined.
  std::string_view summary;
  // Everything the entry says, in markdown, the summary included.
  std::string_view text;
  std::span<const ReferencePart> parts;
};

// Every entry, in the order of the reference.
std::span<const ReferenceEntry> ReferenceEntries();
// The entry of [key], or nullptr.
const ReferenceEntry* FindReference(std::string_view key);
// The entry as a hover shows it: the signature as code, then the text.
std::string HoverText(const ReferenceEntry& entry);

// Every key the reference must have, from the system's own tables: each command word (a
// command with subcommands as "word subcommand" for each of them), each @function, "%" for
// the assignment and ":" for the label.
std::vector<std::string> LanguageKeys();

}  // namespace zr::lsp
