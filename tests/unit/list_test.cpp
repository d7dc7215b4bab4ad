// Named lists, the list command on list boxes and combo boxes, the queries and the
// inifile command, run as whole scripts: the order of the checks, every message, the
// table bound, extreme indexes, file loading and ini writes on real files.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/collation.h"
#include "tests/common/by_platform.h"
#include "tests/unit/harness.h"

namespace zr {
namespace {

using test::TempDir;
using test::Transcript;
using test::TranscriptIn;

struct Case {
  std::string script;
  std::string expected;  // the whole transcript
};

void ExpectAll(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(Transcript(c.script), c.expected) << c.script;
}

// The transcript of a script error on 1-based line [line].
std::string Error(const std::string& message, int line) {
  return "error: " + message + "\\r\\nLine: " + std::to_string(line) + "\nexit: 0\n";
}
std::string PlatformFailure(const std::string& message) {
  return "application-error: " + message + "\nexit: 1\n";
}

const std::string kList = "list l, create\nlist l, add, a\nlist l, add, b\n";  // lines 1 to 3
const std::string kBox = "listbox box;1;1;50;50\nlist box, add, a\nlist box, add, b\n";

TEST(ListCommand, ScriptErrorsInTheOrderOfTheChecks) {
  ExpectAll({
      {"list l, create, bogus", Error("ERROR - Unknown parameter \"bogus\"", 1)},
      {"list l, create, \" Sorted list \"", Error("ERROR - Unknown parameter \"Sorted list\"", 1)},
      // The target is looked for before the subcommand and its arguments are checked.
      {"list nope, add,", Error("ERROR - List \"nope\" does not exist", 1)},
      {"list nope, frobnicate", Error("ERROR - List \"nope\" does not exist", 1)},
      {"list  Nope , close", Error("ERROR - List \"Nope\" does not exist", 1)},
      {kList + "list l, SORT", Error("ERROR - Unknown list command \"sort\"", 4)},
      {kList + "list l, add,", Error("ERROR - List add requires string parameter", 4)},
      {kList + "list l, add, \"   \"", Error("ERROR - List add requires string parameter", 4)},
      {kList + "list l, insert, 0", Error("ERROR - List insert is missing parameters", 4)},
      {kList + "list l, insert, , x", Error("ERROR - List insert is missing parameters", 4)},
      // Emptiness is checked before the index is converted.
      {kList + "list l, insert, x", Error("ERROR - List insert is missing parameters", 4)},
      {kList + "list l, delete,", Error("ERROR - List delete requires integer parameter", 4)},
      {kList + "list l, assign,", Error("ERROR - List assign requires string list parameter", 4)},
      {kList + "list l, assign, nope", Error("ERROR - List \"nope\" not found", 4)},
      {kList + "list l, loadfile,", Error("ERROR - List loadfile requires filename parameter", 4)},
      {kBox + "list box, close", Error("ERROR - Unknown list command \"close\"", 4)},
      {"combo c;1;1;50;20;x\nlist c, close", Error("ERROR - Unknown list command \"close\"", 2)},
      // A source borne by a named list and a control is ambiguous; so is a control target
      // whose name a named list also bears.
      {kBox + "list box, create\nlist l, create\nlist l, assign, box",
       Error("ERROR - List \"box\" not found", 6)},
      {kBox + "list box, create\nlist box, assign, l", Error("ERROR - List \"box\" not found", 5)},
  });
}

TEST(ListCommand, PlatformErrorsOfIndexesAndFiles) {
  ExpectAll({
      {kList + "list l, insert, x, y", PlatformFailure("'x' is not a valid integer value")},
      {kList + "list l, delete, 1.5", PlatformFailure("'1.5' is not a valid integer value")},
      {kList + "list l, delete, 2147483648",
       PlatformFailure("'2147483648' is not a valid integer value")},
      {kList + "list l, delete, 2", PlatformFailure("List index out of bounds")},
      {kList + "list l, delete, -1", PlatformFailure("List index out of bounds")},
      {kList + "list l, delete, 2147483647", PlatformFailure("List index out of bounds")},
      {kList + "list l, delete, -2147483648", PlatformFailure("List index out of bounds")},
      {kList + "list l, insert, 3, x", PlatformFailure("List index out of bounds")},
      {kList + "list l, insert, -1, x", PlatformFailure("List index out of bounds")},
      {kList + "list l, insert, -2147483648, x", PlatformFailure("List index out of bounds")},
      {kList + "list l, insert, 2147483647, x", PlatformFailure("List index out of bounds")},
      // A sorted list refuses every insertion, whatever the index.
      {"list s, create, sorted\nlist s, insert, 0, x",
       PlatformFailure("Operation not allowed on sorted string list")},
      {"list s, create, sorted\nlist s, insert, 99, x",
       PlatformFailure("Operation not allowed on sorted string list")},
      {kBox + "list box, insert, -2, x", PlatformFailure("Unable to insert a line")},
      {kBox + "list box, insert, 3, x", PlatformFailure("Unable to insert a line")},
      {kBox + "list box, insert, 2147483647, x", PlatformFailure("Unable to insert a line")},
      {kBox + "list box, insert, -2147483648, x", PlatformFailure("Unable to insert a line")},
      {kList + "list l, loadfile, no-such-file.txt",
       PlatformFailure("Cannot open file no-such-file.txt")},
  });
}

TEST(ListCommand, ListBoxIndexesWithoutAnItemDoNothing) {
  ExpectAll({
      {kBox + "list box, delete, 2\nlist box, delete, -1\nlist box, delete, 2147483647\n"
              "list box, delete, -2147483648\nlist box, insert, 2, c\ninfo @item(box, 0)@item(box, "
              "1)@item(box, 2)",
       "info: abc\nexit: 0\n"},
  });
}

TEST(ListCommand, AThirtyThirdListIsRefusedAndTheOthersStay) {
  std::string script;
  for (int i = 0; i < 32; ++i) script += "list l" + std::to_string(i) + ", create\n";
  script +=
      "list l0, add, first\nlist l31, add, last\ninfo @item(l0, 0) @item(l31, 0) @count(l31)\n";
  EXPECT_EQ(Transcript(script), "info: first last 1\nexit: 0\n");
  EXPECT_EQ(Transcript(script + "list l32, create\n"),
            "info: first last 1\n" + Error("ERROR - Too many lists (at most 32)", 36));
  // A closed list frees its place; the refused one was never made.
  EXPECT_EQ(Transcript(script + "list l0, close\nlist extra, create, sorted\nlist extra, add, x\n"
                                "info @count(extra) @item(l31, 0)\nlist l0, add, y\n"),
            "info: first last 1\ninfo: 1 last\n" + Error("ERROR - List \"l0\" does not exist", 40));
}

TEST(ListCommand, LoadFileSplitsLinesAndEndsAtAZeroByte) {
  struct FileCase {
    std::string bytes;
    std::string items;
  };
  const std::vector<FileCase> cases = {
      {"a\r\nb\nc\rd", "a|b|c|d"},      {"a\n\nb\n", "a||b"}, {std::string("a\nb\0c\nd", 7), "a|b"},
      {"  spaced  \r\n", "  spaced  "}, {"\n", ""},           {"", ""},
  };
  for (const FileCase& c : cases) {
    TempDir dir;
    dir.Write("in.txt", c.bytes);
    // The named list is shown through a list box that takes a copy of its items.
    const std::string out =
        TranscriptIn(dir,
                     "list l, create\nlist l, add, old\nlist l, loadfile, \" in.txt \"\n"
                     "listbox view;1;1;50;50\nlist view, assign, l\n",
                     {"--dump"});
    const std::size_t at = out.find("items=[");
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_EQ(out.substr(at, out.find('\n', at) - at), "items=[" + c.items + "] selected=-1")
        << c.bytes;
  }
}

TEST(ListCommand, SortedLoadAndAssignSortAndDropEqualTexts) {
  TempDir dir;
  std::string bytes;
  for (int i = 2999; i >= 0; --i)
    bytes += "Item" + std::to_string(i % 1000) + (i % 2 ? "\n" : "\r\n");
  dir.Write("many.txt", bytes);
  EXPECT_EQ(TranscriptIn(dir,
                         "list s, create, sorted\nlist s, loadfile, many.txt\n"
                         "info @count(s) @item(s, 0) @item(s, 1) @item(s, 999)\n"
                         "list u, create\nlist u, add, b\nlist u, add, B\nlist u, add, a\n"
                         "list s, assign, u\ninfo @count(s) @item(s, 0) @item(s, 1)\n"),
            "info: 1000 Item0 Item1 Item999\ninfo: 2 a b\nexit: 0\n");
}

TEST(Collation, OrderIgnoresCaseAndOnlyEqualFoldedTextsCompareEqual) {
  struct Order {
    std::string a, b;
    int sign;
  };
  const std::vector<Order> cases = {
      {"apple", "Banana", -1},
      {"APPLE", "apple", 0},
      {"Zeta", "alpha", 1},
      {"ab", "abc", -1},
      {"", "", 0},
      {"", "a", -1},
      {"a\xE9", "A\xE9", 0},
      {"a\xC9", "a\xE9", -1},
      {std::string("a\0b", 3), std::string("A\0B", 3), 0},
      {std::string("a\0b", 3), "a", 1},
  };
  for (const Order& c : cases) {
    const int got = CompareTextIgnoringCase(c.a, c.b);
    EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.a << " / " << c.b;
    const int back = CompareTextIgnoringCase(c.b, c.a);
    EXPECT_EQ((back > 0) - (back < 0), -c.sign) << c.b << " / " << c.a;
  }
}

TEST(Queries, MessagesAndBounds) {
  ExpectAll({
      {"info @item( , 0)", Error("ERROR - @ITEM requires list/listbox name parameter", 1)},
      {"info @item(nope, 0)", Error("ERROR - Unknown list/listbox \"nope\"", 1)},
      {"info @item(l, x)", Error("ERROR - @ITEM requires numeric index parameter", 1)},
      {"combo c;1;1;50;20;x\nlist c, add, a\ninfo @item(c, 0)",
       Error("ERROR - Unknown list/listbox \"c\"", 3)},
      {kList + "info @item(l, 2)", PlatformFailure("List index out of bounds")},
      {kList + "info @item(l, -1)", PlatformFailure("List index out of bounds")},
      {kList + "info @item(l, 2147483647)", PlatformFailure("List index out of bounds")},
      {kBox + "info @item(box, -2147483648)", PlatformFailure("List index out of bounds")},
      {"info @index()", Error("ERROR - @INDEX requires listbox parameter", 1)},
      {kList + "info @index(l)", Error("ERROR - Listbox \"l\" not found", 4)},
      {"info @count(   )", Error("ERROR - @COUNT requires string list parameter", 1)},
      {kBox + "info @count( Box )", Error("ERROR - List \"Box\" not found", 4)},
      {"info @dlgtext()", Error("ERROR - @DLGTEXT requires control parameter", 1)},
      {"progress p;1;1;50;20;40\ninfo @dlgtext(p)", Error("ERROR - Control \"p\" not found", 2)},
      {kBox + "info @dlgtext(box)", PlatformFailure("List index out of bounds")},
      {"info @value()", Error("ERROR - @VALUE requires control parameter", 1)},
      {"edit e;1;1;50;20;x\ninfo @value(e)", Error("ERROR - Control \"e\" not found", 2)},
      {kList + "info @value(l)", Error("ERROR - Control \"l\" not found", 4)},
      {"info @iniread(S, , d)", Error("ERROR - @INIREAD requires string parameters", 1)},
      {"info @iniread(, K, d)", Error("ERROR - @INIREAD requires string parameters", 1)},
      {"info @iniread(S, K, d)", Error("ERROR - No ini file open (use inifile open first)", 1)},
      // A list box and a named list of one name: @item reads the box, @count the list.
      {"list x, create\nlist x, add, 1\nlist x, add, 2\nlistbox x;1;1;50;50\nlist x, add, box\n"
       "info @item(x, 0) @count(x)",
       "info: box 2\nexit: 0\n"},
  });
}

TEST(IniFileCommand, MessagesInTheOrderOfTheChecks) {
  ExpectAll({
      {"inifile , x", Error("ERROR - Inifile requires parameters", 1)},
      {"inifile open", Error("ERROR - Inifile requires parameters", 1)},
      // Blanks between quotes are trimmed away when the field is evaluated.
      {"inifile open, \"   \"", Error("ERROR - Inifile requires parameters", 1)},
      {"inifile bogus", Error("ERROR - Inifile requires parameters", 1)},
      {"inifile DELETE, x", Error("ERROR - Unknown Inifile command \"delete\"", 1)},
      {"inifile open, ./a.ini\ninifile write, S, , v",
       Error("ERROR - Inifile requires parameters", 2)},
      {"inifile open, ./a.ini\ninifile write, S, K",
       Error("ERROR - Inifile requires parameters", 2)},
      {"inifile write, S, K, v", Error("ERROR - No ini file open (use inifile open first)", 1)},
  });
}

// The name is looked at for being empty before it is trimmed: a name of blanks from a
// variable opens, and names a file that no read or write can use.
TEST(IniFileCommand, ANameOfBlanksOpensAFileThatCannotBeUsed) {
  ExpectAll({
      {"%B = \"   \"\ninifile open, %B\ninfo [@iniread(S, K, dflt)]", "info: [dflt]\nexit: 0\n"},
      {"inifile open, ./a.ini\n%B = \"   \"\ninifile open, %B\ninifile write, S, K, v",
       PlatformFailure("Unable to write to ")},
  });
}

TEST(IniFileCommand, WritesGoToTheOpenFileAtOnce) {
  TempDir dir;
  dir.Write("app.ini", "; kept\r\n[Main]\r\nName = old\r\n");
  const std::string out =
      TranscriptIn(dir,
                   "inifile Open, ./app.ini\n"
                   "inifile WRITE, Main, name, first\n"
                   "inifile write, main, NAME, second\n"
                   "%N = @sum(2, 3)\n"
                   "inifile write, New Section, Key, %N\n"
                   "info [@iniread(Main, Name, x)] [@iniread(new section, key, x)]\n"
                   "button later;1;1;50;20;Later\n"
                   ":later\n"
                   "inifile write, Main, Clicks, 1\n"
                   "inifile open, ./missing/dir.ini\n"
                   "inifile write, Main, Name, lost\n",
                   {"--click", "later"});
  EXPECT_EQ(out,
            "info: [second] [5]\ntoolkit-error: Unable to write to ./missing/dir.ini.\nexit: 0\n");
  // The POSIX service keeps the spacing of a line it changes; the Windows one writes the
  // line anew.
  EXPECT_EQ(dir.Read("app.ini"), "; kept\r\n[Main]\r\n" +
                                     std::string(test::ByPlatform("Name = second", "Name=second")) +
                                     "\r\nClicks=1\r\n[New Section]\r\nKey=5\r\n");
}

TEST(IniFileCommand, ArgumentsAreEvaluatedFourthFirst) {
  TempDir dir;
  const std::string out =
      TranscriptIn(dir,
                   "inifile open, ./order.ini\ninifile write, \"@input(s, Section, S)\", "
                   "\"@input(k, Key, K)\", \"@input(v, Value, V)\"\n",
                   {"--answer", "=Val", "--answer", "=Ky", "--answer", "=Sec"});
  EXPECT_EQ(
      out,
      "input: v [Value] -> =Val\ninput: k [Key] -> =Ky\ninput: s [Section] -> =Sec\nexit: 0\n");
  // A new file gets the line ends of its platform.
  EXPECT_EQ(dir.Read("order.ini"), test::ByPlatform("[Sec]\nKy=Val\n", "[Sec]\r\nKy=Val\r\n"));
}

}  // namespace
}  // namespace zr

namespace zr {
namespace {

// A sorted list sorts the texts added since it was last read in when it is read: the items
// are those that putting each text at its place in turn gives, whenever the list is read.
TEST(SortedList, ReadsAsIfEachTextWereAddedAtItsPlace) {
  std::mt19937 random(7);
  const std::vector<std::string> words = {"apple",  "Apple",  "APPLE",      "b", "B",
                                          "banana", "cherry", "Cherry pie", "a", "",
                                          "z",      "Z",      "10",         "9"};
  for (int round = 0; round < 40; ++round) {
    std::vector<std::string> expected;  // one at a time, at its place
    std::string script = "list s, create, sorted\n";
    std::string shown = "";
    for (int i = 0; i < 30; ++i) {
      const std::string& word = words[random() % words.size()];
      if (word.empty()) continue;
      script += "list s, add, " + word + "\n";
      const auto place = std::lower_bound(expected.begin(), expected.end(), word,
                                          [](const std::string& a, const std::string& b) {
                                            return CompareTextIgnoringCase(a, b) < 0;
                                          });
      if (place == expected.end() || CompareTextIgnoringCase(*place, word) != 0)
        expected.insert(place, word);
      // Now and then the list is read between adds, an item deleted or the list cleared.
      if (random() % 5 == 0) {
        script += "info @count(s)\n";
        shown += "info: " + std::to_string(expected.size()) + "\n";
      }
      if (random() % 9 == 0 && !expected.empty()) {
        script += "list s, delete, 0\n";
        expected.erase(expected.begin());
      }
      // A clear drops the texts still waiting to be sorted in as well.
      if (random() % 13 == 0) {
        script += "list s, clear\ninfo @count(s)\n";
        expected.clear();
        shown += "info: 0\n";
      }
    }
    script += "listbox box;1;1;50;50\nlist box, assign, s\n";
    std::string items;
    for (const std::string& item : expected) items += (items.empty() ? "" : "|") + item;
    const std::string out = Transcript(script + "info end\n", {"--dump"});
    EXPECT_EQ(out.substr(0, out.find("info: end")), shown) << script;
    EXPECT_NE(out.find("items=[" + items + "]"), std::string::npos) << script << out;
  }
}

}  // namespace
}  // namespace zr
