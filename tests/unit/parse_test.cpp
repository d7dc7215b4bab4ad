// The pieces that the parse command cuts from a text, in the order the variables of a list
// receive them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expressions/parse.h"
#include "tests/unit/harness.h"

namespace zr {
namespace {

// The first [count] pieces of [text], as a list of that many entries receives them.
std::vector<std::string> Pieces(std::string_view text, int count) {
  std::vector<std::string> pieces;
  std::size_t position = 0;
  for (int i = 0; i < count; ++i) pieces.emplace_back(NextParsePiece(text, position));
  return pieces;
}

struct Case {
  std::string text;
  std::vector<std::string> pieces;
};

TEST(Parse, Pieces) {
  const std::vector<Case> cases = {
      {"John Smith", {"John", "Smith"}},
      {"a  b", {"a", "", "b"}},
      {"3.14", {"3", "14"}},
      {"-5", {"", "5"}},
      // Fewer entries than pieces: the rest is left.
      {"a/b/c", {"a"}},
      // More entries than pieces: the pieces start again from the beginning.
      {"12:30", {"12", "30", "12", "30"}},
      {"", {"", "", ""}},
      // A separator that ends the text leaves nothing for the later entries.
      {"a,b,", {"a", "b", "", ""}},
      {";", {"", "", ""}},
      // All twelve separators; a tab is an ordinary character.
      {"a b/c:d.e,f\\g-h&i+j*k|l;m",
       {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m"}},
      {"a\tb=c_d c", {"a\tb=c_d", "c"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Pieces(c.text, static_cast<int>(c.pieces.size())), c.pieces)
        << "text [" << c.text << "]";
  }
}

// The command as a script line uses it: the list may be quoted twice, an entry's first
// character is not examined, and an empty entry ends the list.
TEST(Parse, Lists) {
  const std::string script =
      "%T = \"  10.5-2  \"\r\n"
      "parse \"\"%A;#B;  %C  \"\", %T\r\n"
      "info [%A] [%B] [%C]\r\n"
      "parse %A;;%B, x y\r\n"
      "info [%A] [%B]\r\n"
      "parse ;%A, q\r\n"
      "info [%A]\r\n"
      "parse %D;%E\r\n"
      "info [%D] [%E]\r\n"
      "parse %F;%G, @upper(a b)\r\n"
      "info [%F] [%G]\r\n";
  EXPECT_EQ(test::Transcript(script),
            "info: [10] [5] [2]\n"
            "info: [x] [5]\n"
            "info: [x]\n"
            "info: [] []\n"
            "info: [A] [B]\n"
            "exit: 0\n");
}

struct ErrorCase {
  std::string line;
  std::string message;
};

// A bad entry is reported when its turn comes, and so is a quote at one end only.
TEST(Parse, Errors) {
  const std::vector<ErrorCase> cases = {
      {"parse %A;%BC, 1 2", "ERROR - Variable \"%BC\" must be one character long"},
      {"parse %A;B, 1 2", "ERROR - No variable given"},
      {"parse %A;%1, 1 2", "ERROR - Variable must be a letter"},
      {"parse \"%A;%B, 1 2", "ERROR - Quotation error"},
      {"parse %A;%B, 1 2\"", "ERROR - Quotation error"},
  };
  for (const ErrorCase& c : cases) {
    EXPECT_EQ(test::Transcript("%A = old\r\n" + c.line + "\r\ninfo not reached\r\n"),
              "error: " + c.message + "\\r\\nLine: 2\nexit: 0\n")
        << c.line;
  }
}

}  // namespace
}  // namespace zr

namespace zr {
namespace {

// The list is cut at ";" outside quotes as FieldAt cuts it, entry after entry in one pass:
// an empty entry ends it, and the pieces start again from the text's beginning.
TEST(Parse, TheListIsCutEntryAfterEntry) {
  EXPECT_EQ(test::Transcript("parse %X;%Y;%X;%Y;%X;, a b\n"
                             "info [%X] [%Y]\n"
                             "parse  ;%Q, a\n"
                             "parse \" %A ; %B ;; %C\", a b c\n"
                             "info [%A] [%B]\n"
                             "parse %A;%B;%A;%B;%A, 1:2:3\n"
                             "info [%A] [%B]\n"
                             "parse \"%A;\"\";%B\"\";%C\", p q r\n"
                             "info [%A] [%B]\n"),
            "info: [a] [b]\ninfo: [a] [b]\ninfo: [2] [1]\n"
            "error: ERROR - Variable \"%B\"\"\" must be one character long\\r\\nLine: 8\n"
            "exit: 0\n");
  // A long list is cut in one pass.
  std::string list;
  for (int i = 0; i < 30000; ++i) list += i % 2 == 0 ? "%A;" : "%B;";
  EXPECT_EQ(test::Transcript("parse " + list + ", 1 2 3\ninfo %A %B\n"), "info: 2 3\nexit: 0\n");
}

}  // namespace
}  // namespace zr
