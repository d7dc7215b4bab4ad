// The language server's reference table, made from docs/language.md at build time: one entry
// for every word of the system's tables and no entry for a word they lack, each entry's parts
// within its signature.
#include "tools/lsp/reference.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace zr::lsp {
namespace {

TEST(LspReference, HasOneEntryForEachWordOfTheLanguage) {
  std::map<std::string, int> entries;
  for (const ReferenceEntry& entry : ReferenceEntries()) ++entries[std::string(entry.key)];
  const std::vector<std::string> keys = LanguageKeys();
  const std::set<std::string> words(keys.begin(), keys.end());
  for (const std::string& word : words) EXPECT_EQ(entries[word], 1) << word;
  for (const auto& [key, count] : entries) EXPECT_EQ(words.count(key), 1u) << key << " is no word";
}

TEST(LspReference, PartsLieWithinTheirSignatures) {
  for (const ReferenceEntry& entry : ReferenceEntries()) {
    EXPECT_FALSE(entry.summary.empty()) << entry.signature;
    EXPECT_TRUE(entry.text.starts_with(entry.summary.substr(0, 10))) << entry.signature;
    for (const ReferencePart& part : entry.parts) {
      EXPECT_LE(part.begin, part.end) << entry.signature;
      EXPECT_LE(part.end, entry.signature.size()) << entry.signature;
    }
  }
  const ReferenceEntry* set = FindReference("dialog set");
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->parts.size(), 3u);
  EXPECT_EQ(set->signature.substr(set->parts[2].begin, set->parts[2].end - set->parts[2].begin),
            "VALUE");
  EXPECT_FALSE(set->parts[0].placeholder);
  EXPECT_TRUE(set->parts[1].placeholder);
}

}  // namespace
}  // namespace zr::lsp
