// The dialog command and control lines run as whole scripts: their checks in order with
// their messages, the control tables, and the bounds of every table.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "tests/unit/harness.h"
#include "tools/zrtool/runner.h"

namespace zr {
namespace {

using test::Transcript;

// The transcript of a script error reported on line [line].
std::string ErrorAt(const std::string& message, int line) {
  return "error: " + message + "\\r\\nLine: " + std::to_string(line) + "\nexit: 0\n";
}

struct ErrorCase {
  const char* script;
  const char* message;
  int line;
};

TEST(DialogCommand, ScriptErrorsInTheOrderOfTheChecks) {
  const ErrorCase cases[] = {
      // "create": every argument present, then each number in the order top, left, width, height.
      {"dialog create, , 1, 2, 3, 4", "ERROR - Dialog creation parameters missing", 1},
      {"dialog create, x, 1, 2, 3", "ERROR - Dialog creation parameters missing", 1},
      {"dialog create, x, a, b, c, d", "ERROR - Dialog top not numeric", 1},
      {"dialog create, x, \"1\", \"2\", 3, 4", "ERROR - Dialog left not numeric", 1},
      {"dialog create, x, 1, 2, 3px, h", "ERROR - Dialog width not numeric", 1},
      {"dialog create, x, 1, 2, 3, --4", "ERROR - Dialog height not numeric", 1},
      {"dialog create, \"\", 1, 2, 3, 4", "ERROR - Dialog creation parameters missing", 1},
      {"dialog title,", "ERROR - Title requires parameter", 1},
      {"dialog title, \"\"", "ERROR - Title requires parameter", 1},
      {"dialog BoGuS, x", "ERROR - Unknown dialog command \"bogus\"", 1},
      {"dialog", "ERROR - Unknown dialog command \"\"", 1},
      {"dialog create x 1 2 3 4", "ERROR - Unknown dialog command \"create x 1 2 3 4\"", 1},
      // Fields 2 and 3 are unquoted for every subcommand, even one that ignores them.
      {"dialog close, \"abc", "ERROR - Quotation error", 1},
      {"dialog cursor, wait, abc\"", "ERROR - Quotation error", 1},
      {"dialog nothing, \"abc", "ERROR - Quotation error", 1},
      // The named subcommands: a name (and for "set" a value) first, then the search.
      {"dialog show", "ERROR - Show requires control parameter", 1},
      {"dialog hide, \"  \"", "ERROR - Hide requires control parameter", 1},
      {"dialog enable,", "ERROR - Enable requires control parameter", 1},
      {"dialog disable, ,x", "ERROR - Disable requires control parameter", 1},
      {"dialog focus", "ERROR - Focus requires control parameter", 1},
      {"dialog clear", "ERROR - Clear requires control parameter", 1},
      {"dialog clearsel", "ERROR - Clearsel requires listbox parameter", 1},
      {"dialog set, b", "ERROR - Set requires two parameters", 1},
      {"dialog set, , value", "ERROR - Set requires two parameters", 1},
      {"button b;1;1;1;1;c\ndialog set, b, \"\"", "ERROR - Set requires two parameters", 2},
      {"dialog show, \" NoSuch \"", "ERROR - Control \"NoSuch\" not found", 1},
      {"dialog set, nosuch, @bogus(", "ERROR - Control \"nosuch\" not found", 1},
      {"dialog clearsel, NoList", "ERROR - Listbox \"NoList\" not found", 1},
      // Kinds outside a subcommand's list are not found.
      {"text t;1;1;1;1;x\ndialog enable, t", "ERROR - Control \"t\" not found", 2},
      {"text t;1;1;1;1;x\ndialog disable, T", "ERROR - Control \"T\" not found", 2},
      {"text t;1;1;1;1;x\ndialog focus, t", "ERROR - Control \"t\" not found", 2},
      {"progress g;1;1;1;1;5\ndialog focus, g", "ERROR - Control \"g\" not found", 2},
      {"button b;1;1;1;1;x\ndialog clearsel, b", "ERROR - Listbox \"b\" not found", 2},
      {"combo c;1;1;1;1;x\ndialog clearsel, c", "ERROR - Listbox \"c\" not found", 2},
      // A cleared control is gone for every subcommand.
      {"edit e;1;1;1;1;x\ndialog clear, e\ndialog show, e", "ERROR - Control \"e\" not found", 3},
      // The value of "set" is evaluated after the search, once.
      {"edit e;1;1;1;1;x\ndialog set, e, @bogus(1)", "ERROR - Unknown function \"@bogus\"", 2},
      // Control lines: a quoted caption is read before the numbers.
      {"button b;x;1;1;1;\"abc", "ERROR - Quotation error", 1},
      {"text t;1;1;1;1;abc\"", "ERROR - Quotation error", 1},
      {"radio(r;1;1;1;1;\"a;b;1)", "ERROR - Quotation error", 1},
  };
  for (const ErrorCase& c : cases) {
    EXPECT_EQ(Transcript(std::string(c.script) + "\n"), ErrorAt(c.message, c.line)) << c.script;
  }
}

TEST(DialogCommand, ABitmapCannotBeSetEnabledOrFocused) {
  test::TempDir dir;
  dir.Write("p.bmp", "BM");
  const std::pair<const char*, const char*> cases[] = {
      {"set, p, x", "p"}, {"enable, p", "p"}, {"disable, P", "P"}, {"focus, p", "p"}};
  for (const auto& [line, name] : cases) {
    EXPECT_EQ(test::TranscriptIn(dir, std::string("bitmap p;1;1;1;1;p.bmp\ndialog ") + line + "\n"),
              ErrorAt(std::string("ERROR - Control \"") + name + "\" not found", 2))
        << line;
  }
}

// Fields after the sixth are ignored, so an extra field never makes a "create" whole.
TEST(DialogCommand, FieldsAfterTheSixthAreIgnored) {
  EXPECT_EQ(Transcript("dialog create, x, 1, 2, 3, , 5\n"),
            ErrorAt("ERROR - Dialog creation parameters missing", 1));
  EXPECT_EQ(Transcript("dialog create, x, 1, 2, 3, 4, \"unbalanced\ninfo done\n"),
            "info: done\nexit: 0\n");
}

TEST(DialogCommand, PlatformConversionErrorsComeAfterTheNumericTest) {
  struct Case {
    const char* script;
    const char* text;
  };
  const Case cases[] = {
      {"dialog create, x, 1.5, b, 3, 4", "1.5"},
      {"dialog create, x, 1, 2 0, 3, 4", "2 0"},
      {"dialog create, x, 1, 2, 3-, 4", "3-"},
      {"dialog create, x, 1, 2, 3, 99999999999", "99999999999"},
      {"button b;;1;1;1;c", ""},
      {"button b;1;1;1;1.0;c", "1.0"},
      {"check c;1;1;1;1;caption", ""},
      {"radio r;1;1;1;1;caption;on", "on"},
      {"progress p;1;1;1;1;", ""},
      {"progress p;x;1;1;1;y", "x"},
      {"listbox l;1;1;1", ""},
  };
  for (const Case& c : cases) {
    const std::string expected =
        std::string("application-error: '") + c.text + "' is not a valid integer value\nexit: 1\n";
    EXPECT_EQ(Transcript(std::string(c.script) + "\n"), expected) << c.script;
  }
  // In a button's run the conversion error ends the run only.
  EXPECT_EQ(Transcript("button go;1;1;1;1;c\n:go\nprogress p;1;1;1;1;$\ninfo never\n",
                       {"--click", "go", "--click", "go"}),
            "toolkit-error: '$' is not a valid integer value.\ntoolkit-error: '$' is not a valid "
            "integer value.\nexit: 0\n");
}

TEST(DialogCommand, ExtremeNumbersAreTakenAsTheyAre) {
  EXPECT_EQ(Transcript("dialog create, x, -2147483648, 2147483647, 0, -1\n"
                       "button b;-2147483648;2147483647;-5;0;c\n"
                       "progress p;0;0;0;0;-2147483648\n",
                       {"--dump"}),
            "window: caption=[ ] visible=1 left=2147483647 top=-2147483648 width=0 height=-1 "
            "cursor=default\n"
            "button b: visible=1 enabled=1 left=2147483647 top=-2147483648 width=-5 height=0 "
            "caption=[c]\n"
            "progress p: visible=1 enabled=1 left=0 top=0 width=0 height=0 progress=0\n"
            "exit: 0\n");
}

// Lines that create [count] controls of [keyword], named [prefix]0, [prefix]1, ...
std::string ManyControls(const std::string& keyword, const std::string& prefix, int count) {
  std::string lines;
  for (int i = 0; i < count; ++i)
    lines +=
        keyword + " " + prefix + std::to_string(i) + ";" + std::to_string(i) + ";0;10;10;c;0\n";
  return lines;
}

TEST(ControlTable, AKindHoldsAtMost32Controls) {
  // 32 of one kind fit, and the other kinds are not touched by a full one.
  const std::string full = ManyControls("check", "c", 32);
  EXPECT_EQ(Transcript(full + "radio r;1;1;1;1;x;1\ndialog set, c31, last\ninfo ok\n"),
            "info: ok\nexit: 0\n");
  // The 33rd is refused before anything is made: its name stays free.
  EXPECT_EQ(Transcript(full + "check extra;1;1;1;1;x;0\n"),
            ErrorAt("ERROR - Too many controls of one kind (at most 32)", 33));
  const std::string dump = Transcript(full + "button go;1;1;1;1;c\n:go\ncheck extra;1;1;1;1;x;0\n",
                                      {"--click", "go", "--dump"});
  EXPECT_EQ(dump, ErrorAt("ERROR - Too many controls of one kind (at most 32)", 35));
  // A faulty line still reports its own fault first.
  EXPECT_EQ(Transcript(full + "check extra;1;1;1;1;\"x;0\n"),
            ErrorAt("ERROR - Quotation error", 33));
  // Clearing one makes room for one more.
  EXPECT_EQ(
      Transcript(full +
                 "dialog clear, c0\ncheck extra;1;1;1;1;x;0\ndialog set, EXTRA, y\ninfo ok\n"),
      "info: ok\nexit: 0\n");
}

TEST(ControlTable, ClearingAnEntryMovesTheLaterOnesDown) {
  const std::string script =
      "button a;1;1;1;1;A\nbutton b;2;2;2;2;B\nbutton c;3;3;3;3;C\nedit e;4;4;4;4;E\n"
      "dialog clear, B\n"
      "button b;5;5;5;5;again\n";
  EXPECT_EQ(Transcript(script, {"--dump"}),
            "window: caption=[ ] visible=1 left=207 top=152 width=110 height=26 cursor=default\n"
            "button a: visible=1 enabled=1 left=1 top=1 width=1 height=1 caption=[A]\n"
            "button c: visible=1 enabled=1 left=3 top=3 width=3 height=3 caption=[C]\n"
            "button b: visible=1 enabled=1 left=5 top=5 width=5 height=5 caption=[again]\n"
            "edit e: visible=1 enabled=1 left=4 top=4 width=4 height=4 text=[E]\n"
            "exit: 0\n");
}

TEST(ControlTable, AHalfMadeControlStaysOnTheWindowButOutOfTheTable) {
  // The bitmap fails at its picture: its name stays taken, the next bitmap takes its entry.
  const std::string script =
      "button go;1;1;1;1;c\nbutton again;1;1;1;1;c\n"
      ":go\nbitmap pic;1;2;3;4;pic.gif\n"
      ":again\nbitmap PIC;1;2;3;4;pic.bmp\n";
  EXPECT_EQ(Transcript(script, {"--click", "go", "--click", "again", "--dump"}),
            "toolkit-error: Unknown picture file extension (.gif).\n"
            "toolkit-error: A component named PIC already exists.\n"
            "window: caption=[ ] visible=1 left=207 top=152 width=110 height=26 cursor=default\n"
            "button go: visible=1 enabled=1 left=1 top=1 width=1 height=1 caption=[c]\n"
            "button again: visible=1 enabled=1 left=1 top=1 width=1 height=1 caption=[c]\n"
            "exit: 0\n");
}

// Each control keeps the line that made it, counted as error boxes count lines (blank lines
// and labels too), in a button's run as in the first run, and also when its creation failed
// after it was made.
TEST(ControlTable, EachControlKeepsTheLineThatMadeIt) {
  test::TempDir dir;
  const std::string script = dir.Write("lines.zr",
                                       "dialog create,x,1,1,300,200\n"
                                       "\n"
                                       "button go;1;1;1;1;Go\n"
                                       "rem an edit field next\n"
                                       "edit field;1;1;1;1;\n"
                                       ":go\n"
                                       "  check later;1;1;1;1;x;0\n"
                                       "bitmap pic;1;1;1;1;pic.gif\n");
  std::ostringstream out, err;
  std::map<std::string, int> lines;
  RunTest(script, {"--click", "go"}, out, err, [&](const ModelToolkit& window, int status) {
    for (const Control* control : window.Controls())
      lines[control->Name()] = control->CreationLine();
    return status;
  });
  EXPECT_EQ(lines, (std::map<std::string, int>{{"go", 3}, {"field", 5}, {"later", 7}, {"pic", 8}}))
      << out.str();
}

}  // namespace
}  // namespace zr
