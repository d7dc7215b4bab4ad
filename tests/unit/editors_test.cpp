// The editors' highlighters name the words of the language: every command word and every
// subcommand of the system's tables stands in the VS Code grammar, the Vim syntax and the
// KSyntaxHighlighting definition, so that none falls behind the interpreter.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "run/commands.h"

namespace zr {
namespace {

std::string Read(const std::string& path) {
  std::ifstream in(std::string(ZR_SOURCE_DIR) + "/" + path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(Editors, HighlightersNameEveryCommandWordAndSubcommand) {
  for (const char* file : {"editors/vscode/syntaxes/zr.tmLanguage.json",
                           "editors/vim/syntax/zr.vim", "editors/ksyntaxhighlighting/zr.xml"}) {
    const std::string text = Read(file);
    ASSERT_FALSE(text.empty()) << file;
    const auto names = [&](std::string_view word) {
      return std::regex_search(text, std::regex("[^a-z]" + std::string(word) + "[^a-z]"));
    };
    for (const CommandRow& row : CommandTable()) {
      EXPECT_TRUE(names(row.word)) << file << " lacks " << row.word;
      if (row.subcommands.words == nullptr) continue;
      for (std::string_view sub : row.subcommands.words())
        EXPECT_TRUE(names(sub)) << file << " lacks " << row.word << " " << sub;
    }
    for (const char* word : {"else", "end", "rem"})
      EXPECT_TRUE(names(word)) << file << " lacks " << word;
  }
}

}  // namespace
}  // namespace zr
