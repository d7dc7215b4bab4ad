// The language reference (docs/language.md): every command word, subcommand, control kind and
// @function the interpreter knows has exactly one entry, and every entry has the form that
// editors' hover texts are made from: a level-3 heading that is one backticked signature,
// then a summary paragraph that ends with a full stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tools/lsp/reference.h"

namespace zr {
namespace {

struct Entry {
  std::string signature;
  std::string summary;  // the first paragraph after the heading, its lines joined
  int line = 0;
};

std::string ReadReference() {
  std::ifstream in(ZR_SOURCE_DIR "/docs/language.md", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The signature of an entry's heading line, "### `SIGNATURE`": nothing when the line is
// no such heading.
std::optional<std::string> SignatureOf(const std::string& line) {
  const std::string start = "### `";
  if (!line.starts_with(start) || !line.ends_with("`") || line.size() <= start.size() + 1)
    return std::nullopt;
  std::string signature = line.substr(start.size(), line.size() - start.size() - 1);
  if (signature.find('`') != std::string::npos) return std::nullopt;
  return signature;
}

bool IsWordCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The key of an entry: a call's name, "%" or ":" for the assignment and the label, else the
// signature's lower-case words (the parts to fill in are in upper case).
std::string KeyOf(const std::string& signature) {
  if (signature.starts_with("@")) return signature.substr(0, signature.find('('));
  if (signature.starts_with("%") || signature.starts_with(":")) return signature.substr(0, 1);
  std::string key;
  for (size_t i = 0; i < signature.size();) {
    size_t end = i;
    while (end < signature.size() && IsWordCharacter(signature[end])) ++end;
    if (end == i) {
      ++i;
      continue;
    }
    const std::string word = signature.substr(i, end - i);
    if (std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; })) {
      if (!key.empty()) key += ' ';
      key += word;
    }
    i = end;
  }
  return key;
}

std::vector<Entry> EntriesOf(const std::string& text) {
  std::vector<Entry> entries;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  enum { Outside, AfterHeading, InSummary } state = Outside;
  bool fenced = false;
  while (std::getline(lines, line)) {
    ++number;
    if (line.starts_with("```")) fenced = !fenced;
    const std::optional<std::string> signature = fenced ? std::nullopt : SignatureOf(line);
    if (signature) {
      entries.push_back({*signature, "", number});
      state = AfterHeading;
    } else if (!fenced && line.starts_with("#")) {
      state = Outside;
    } else if (state == AfterHeading || state == InSummary) {
      if (line.empty()) {
        if (state == InSummary) state = Outside;
      } else {
        entries.back().summary += (state == InSummary ? " " : "") + line;
        state = InSummary;
      }
    }
  }
  return entries;
}

TEST(LanguageReference, EveryEntryHasASignatureAndASummary) {
  const std::string text = ReadReference();
  ASSERT_FALSE(text.empty()) << "docs/language.md cannot be read";
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    // A level-3 heading that starts with a backtick is an entry and nothing else.
    if (line.starts_with("### `")) {
      EXPECT_TRUE(SignatureOf(line).has_value()) << "line " << number << ": " << line;
    }
  }
  for (const Entry& entry : EntriesOf(text)) {
    EXPECT_FALSE(entry.summary.empty()) << "line " << entry.line << ": " << entry.signature;
    EXPECT_TRUE(entry.summary.ends_with(".") || entry.summary.ends_with(".)"))
        << "line " << entry.line << ": the summary of " << entry.signature
        << " is no sentence: " << entry.summary;
    EXPECT_FALSE(KeyOf(entry.signature).empty()) << "line " << entry.line;
  }
}

TEST(LanguageReference, EveryWordOfTheLanguageHasOneEntry) {
  const std::vector<std::string> keys = lsp::LanguageKeys();
  const std::set<std::string> expected(keys.begin(), keys.end());

  std::map<std::string, int> found;
  for (const Entry& entry : EntriesOf(ReadReference())) {
    const std::string key = KeyOf(entry.signature);
    EXPECT_EQ(found.count(key), 0u) << key << " has a second entry at line " << entry.line;
    found[key] = entry.line;
  }
  for (const std::string& key : expected) EXPECT_EQ(found.count(key), 1u) << "no entry for " << key;
  for (const auto& [key, line] : found)
    EXPECT_EQ(expected.count(key), 1u)
        << "line " << line << ": " << key << " is no word of the language";
}

}  // namespace
}  // namespace zr
