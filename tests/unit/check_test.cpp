// zrtool check: each check shown by a small script and the diagnostics it gives, and silence
// on every correct script of the repository.
#include "tools/zrtool/check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/native/native.h"
#include "tests/common/stack.h"
#include "tests/common/temp_dir.h"
#include "tests/unit/harness.h"

namespace zr {
namespace {

// The diagnostics of [script], checked beside [files].
std::vector<Diagnostic> Found(const std::string& script,
                              const std::vector<std::string>& files = {}) {
  // Each call has a folder of its own, so the files named in [files] are the only ones the checker
  // can find beside the script. The script itself is not written there: it is handed over as text,
  // and the folder only as the place to look.
  test::TempDir dir;
  for (const std::string& file : files) {
    // A name may hold a folder, as "docs/readme.txt" does, and the folder must stand before the
    // file is written. For a plain name the parent is the temporary folder itself, and
    // create_directories() does nothing.
    std::filesystem::create_directories(std::filesystem::path(dir.File(file)).parent_path());
    // One byte is enough even for "logo.bmp": the cases expect no complaint about it, so the check
    // goes by a picture's name and presence and not by its content.
    dir.Write(file, "x");
  }
  NativeFiles native;
  return CheckScript(script, dir.path(), native);
}

// The diagnostics of [script] written as "LINE: error: MESSAGE" (their columns are tested
// apart), checked beside [files].
std::vector<std::string> Diagnostics(const std::string& script,
                                     const std::vector<std::string>& files = {}) {
  // The lines keep the order in which CheckScript gives its diagnostics. The tests compare the
  // whole vector, so that order is part of what they expect. A case about something else need not
  // change when a column does, because the column is left out here.
  std::vector<std::string> lines;
  for (const Diagnostic& d : Found(script, files))
    lines.push_back(std::to_string(d.line) +
                    (d.severity == Severity::Error ? ": error: " : ": warning: ") + d.message);
  return lines;
}

// [prefix], one character of [chars] and [suffix], for each character.
std::string Each(const std::string& prefix, const std::string& chars, const std::string& suffix) {
  // Each("%", "AB", " = 1\n") gives "%A = 1\n%B = 1\n". The suffix must bring the line break,
  // since nothing is put between the pieces.
  std::string text;
  for (char c : chars) text += prefix + c + suffix;
  return text;
}
// [prefix], a number from 0 to [count] - 1, and [suffix], for each number.
std::string Numbered(const std::string& prefix, int count, const std::string& suffix) {
  // The numbers start at 0, so 33 pieces of "text t" end with t32: a limit of 32 is first passed
  // by the piece numbered 32.
  std::string text;
  for (int i = 0; i < count; ++i) text += prefix + std::to_string(i) + suffix;
  return text;
}
// [line], [count] times, with nothing put between. With a line break in [line] it makes a script
// of many lines; without one, as in "@len(", it makes a single long line. A count of 0 gives an
// empty text.
std::string Repeat(const std::string& line, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += line;
  return text;
}

// A script with the complete answer of the checker. To cover a new check, add an entry to Cases():
// the test below runs through the table and needs no change.
struct CheckCase {
  // Shown in the trace of a failure, so that the entry can be found in the table; nothing is
  // looked up by it.
  const char* name;
  std::string script;
  std::vector<std::string> files;  // beside the script
  // The full messages in the checker's order. A correct line of the script is tested by its
  // absence here, so a diagnostic that is not listed fails the case just as a missing one does.
  std::vector<std::string> expected;
};

// One case per check; the lines that are correct in each case give nothing.
const std::vector<CheckCase>& Cases() {
  static const std::vector<CheckCase> cases = {
      {"UnknownCommandWord",
       "infoo Hello\n"
       "REM fine\n",
       {},
       {"1: error: unknown command \"infoo\""}},
      {"TabIndentedLine",
       "if -10\n"
       "\tinfo inside\n"
       "end\n"
       "info\tno blank\n"
       "end\t\n",
       {},
       {"2: error: unknown command \"\\tinfo\": the line starts with a tab, and only spaces are "
        "blanks",
        "4: error: unknown command \"info\\tno\": a tab is no blank, only a space ends the command "
        "word",
        "5: error: unknown command \"end\\t\": a tab is no blank, only a space ends the command "
        "word"}},
      {"UnknownFunction",
       "%A = @sume(1, 2)\n"
       "%B = @LEN(abc)\n",
       {},
       {"1: error: unknown function \"@sume\" (every \"@\" starts a call: write @chr(64) for a "
        "literal \"@\")"}},
      {"ArgumentCounts",
       "%A = @sum(1, 2, 3)\n"
       "%B = @sum(1)\n"
       "%C = @pos(a)\n"
       "%D = @input(Name?)\n"
       "%E = @cr(now)\n"
       "%F = @filedlg(open, *.txt)\n"
       "%G = @format(3.5)\n",
       {},
       {"1: warning: @sum uses 2 arguments; the text after its 2nd comma is ignored",
        "2: error: the 2nd argument of @sum is missing: '' is not a valid integer value (@sum "
        "needs 2 arguments)",
        "3: warning: @pos needs 2 arguments; 1 is given",
        "5: warning: @cr takes no argument; \"now\" is ignored",
        "6: warning: @filedlg needs 3 arguments; 2 are given",
        "7: error: @FORMAT requires decimal parameter (#.#) for formatting (@format needs 2 "
        "arguments)"}},
      {"Parentheses",
       "info @len(abc\n"
       "info @cr\n"
       "info @len(x))\n"
       "info (see @cr())\n",
       {},
       {"1: error: the \"(\" after @len is never closed (Syntax error - too few/many parenthesis)",
        "2: error: @cr is written without its parentheses: @cr(...) (Syntax error - too few/many "
        "parenthesis)",
        "3: warning: the \")\" after \"@len(x)\" closes nothing and is shown as text"}},
      {"Quotes",
       "info \"abc\n"
       "list l, create\n"
       "list l, add, \"a, b\n"
       "%A = @pos(\"a, b)\n"
       "info He said \"hi\" twice\n",
       {},
       {"1: error: field 1 of \"info\" has a double quote at one end only (Quotation error): \"abc",
        "3: error: field 3 of \"list\" has a double quote at one end only (Quotation error): \"a, "
        "b",
        "4: error: the 1st argument of @pos has a double quote at one end only (Quotation error): "
        "\"a, b"}},
      {"LiteralAt",
       "info Write to support@acme.com\n"
       "info Write to support@chr(64)acme.com\n",
       {},
       {"1: error: a literal \"@\": \"@acme.com\" is no call, but every \"@\" starts one; write "
        "@chr(64) for \"@\""}},
      {"CommasCutACall",
       "list l, create\n"
       "list l, add, @sum(1,2)\n"
       "%A = @sum(@sum(1,2),3)\n"
       "%B = @sum(\"@sum(1,2)\",3)\n"
       "%C = @pos(=, x)\n"
       "%D = \"@pos(=, x)\"\n"
       "break @sum(1, 1)\n",
       {},
       {"2: error: the commas of \"@sum(1,2)\" cut the fields of \"list\": assign the call to a "
        "variable first (%V = @sum(1,2)) and write the variable here",
        "3: error: the commas of \"@sum(1,2)\" cut the arguments of @sum: write it in double "
        "quotes (\"@sum(1,2)\") or assign it to a variable first",
        "5: error: the \"=\" inside \"@pos(=, x)\" cuts the assignment: write the value in double "
        "quotes",
        "7: error: the blanks of \"@sum(1, 1)\" cut the fields of \"break\": assign the call to a "
        "variable first (%V = @sum(1, 1)) and write the variable here",
        "7: error: \"break\" outside a loop (Break parameter must not exceed nested loops)"}},
      {"TakenAsWritten",
       "%A = 5\n"
       "%B = @numeric(%A)\n"
       "%C = @asc(%A)\n"
       "%D = @count(@upper(x))\n",
       {},
       {"2: warning: @numeric takes its argument as written: \"%A\" is not evaluated",
        "3: error: @ASC must be a single character (@asc takes \"%A\" as written)",
        "4: warning: @count takes its argument as written: \"@upper(x)\" is not evaluated"}},
      {"Blocks",
       "if -10\n"
       "repeat\n"
       "end\n"
       "until -10\n"
       "else\n"
       "until -1\n"
       "if -10\n"
       "else\n"
       "else\n"
       "end\n"
       "repeat\n"
       "if -1\n",
       {},
       {"3: warning: \"end\" belongs to the \"if\" of line 1, but the \"repeat\" of line 2 inside "
        "it is still open",
        "5: error: \"else\" without an open \"if\" (Unknown Command \"else\")",
        "6: error: \"until\" without an open \"repeat\" (Until without repeat)",
        "9: warning: a second \"else\" for the \"if\" of line 7: it turns the branches round once "
        "more",
        "11: warning: \"repeat\" without \"until\": its body runs once",
        "12: warning: \"if\" without \"end\""}},
      {"ButtonsAndLabels",
       "button ok;1;1;75;25;OK\n"
       "button help;30;1;75;25;Help\n"
       "button ;60;1;75;25;Top\n"
       ":OK\n"
       "info ok\n"
       ": help\n"
       ":cancel\n"
       ":ok\n",
       {},
       {"2: warning: button \"help\" has no label \":help\": a click on it runs nothing",
        "3: warning: a button without a name runs the script from the top when it is clicked",
        "6: warning: no button is named \" help\", so this section never runs: the blank after "
        "\":\" is part of the name",
        "7: warning: no button is named \"cancel\", so this section never runs",
        "8: warning: a second label \":ok\" (the first is at line 4): a click runs both sections"}},
      {"LabelAboveControls",
       "button ok;1;1;75;25;OK\n"
       ":ok\n"
       "button more;30;1;75;25;More\n"
       ":more\n",
       {},
       {"2: warning: the first run ends at this label, but controls are created below it (the last "
        "at line 3): they appear only when a button's run reaches them"}},
      {"CreationLines",
       "button ok;10;10;75\n"
       "button cancel;10;100;75;25x;Cancel\n"
       "check agree;40;10;100;20;I agree\n"
       "edit a b;70;10;100;21;x\n"
       "edit name;70;10;100;21;x\n"
       "text Name;90;10;1;1;twice\n"
       "button c;1;1;1;1;\"Save\n"
       "listbox files;1;1;10;10;extra\n"
       "button go;1;1;1;1;Go\n"
       "dialog clear, go\n"
       "button go;1;1;1;1;Again\n"
       ":go\n",
       {},
       {"1: error: button \"ok\": field 5 (height) is missing: '' is not a valid integer value",
        "2: error: button \"cancel\": field 5 (height) is no integer: '25x' is not a valid integer "
        "value",
        "3: error: check \"agree\": field 7 (state) is missing: '' is not a valid integer value",
        "4: error: edit \"a b\": ''a b'' is not a valid component name (a name is a letter or "
        "\"_\" followed by letters, digits and \"_\")",
        "6: error: text \"Name\": a control of that name already stands on the window (edit at "
        "line 5; A component named Name already exists)",
        "7: error: button \"c\": the caption has a double quote at one end only (Quotation error): "
        "\"Save",
        "8: warning: listbox \"files\": a \"listbox\" line reads 5 fields; the text after its 5th "
        "\";\" is ignored (a caption with \";\" is written in double quotes)"}},
      {"Limits",
       Each("%", "ABCDEFGHIJKLMNOPQRSTUVWXYZ#!", " = 1\n") +
           Numbered("text t", 33, ";1;1;1;1;x\n") + Numbered("list l", 33, ", create\n") +
           Repeat("if -10\n", 17) + Repeat("end\n", 17) + Repeat("repeat\n", 16) +
           Repeat("until -10\n", 16),
       {},
       {"28: error: the assignment to \"%!\": Too many variables (at most 27)",
        "61: error: text \"t32\": more than 32 controls of the kind \"text\" (Too many controls of "
        "one kind)",
        "94: error: \"list create\": Too many lists (at most 32)",
        "111: error: more than 16 if-blocks are open here (Too many nested IF blocks)",
        "144: error: more than 15 loops are open here (Too many nested loops)"}},
      {"FilesBesideTheScript",
       "bitmap logo;1;1;10;10;logo.bmp\n"
       "bitmap icon;1;1;10;10;missing.ico\n"
       "bitmap shot;1;1;10;10;shot.png\n"
       "bitmap quoted;1;1;10;10;\"logo.bmp\"\n"
       "bitmap far;1;1;10;10;/nowhere/x.bmp\n"
       "list l, create\n"
       "list l, loadfile, items.txt\n"
       "list l, loadfile, missing.txt\n"
       "run docs/readme.txt\n"
       "run docs\\guide.txt\n"
       "run https://example.com/x\n"
       "run notepad.exe\n"
       "file copy, missing.txt, new.txt\n"
       "directory change, sub\n"
       "list l, loadfile, other.txt\n",
       {"logo.bmp", "items.txt", "docs/readme.txt"},
       {"2: error: bitmap \"icon\": the picture \"missing.ico\" is not beside the script, and the "
        "line fails with \"Cannot open file missing.ico\"",
        "3: error: bitmap \"shot\": the picture \"shot.png\" has the extension \".png\", which is "
        "none of bmp, ico, wmf and emf",
        "4: error: bitmap \"quoted\": double quotes stay part of a picture's name, so its "
        "extension is none of bmp, ico, wmf and emf: \"logo.bmp\"",
        "8: warning: the file \"missing.txt\" is not beside the script, and \"loadfile\" fails "
        "with \"Cannot open file\" unless the script makes it first",
        "10: warning: the file \"docs\\guide.txt\" is not beside the script: \"run\" then starts "
        "nothing and says nothing",
        "13: warning: the file \"missing.txt\" is not beside the script: \"file copy\" fails "
        "unless the script makes it first"}},
      {"ClientArea",
       "dialog create, x, 100, 100, 200, 100\n"
       "button in;10;10;75;25;In\n"
       "button right;10;150;75;25;Right\n"
       "button low;60;10;75;25;Low\n"
       "text long;10;10;1;1;A label of forty characters in all, here\n"
       "edit up;-5;10;50;21;x\n"
       ":in\n"
       ":right\n"
       ":low\n"
       "button later;500;500;1;1;Later\n"
       ":later\n",
       {},
       {"3: warning: button \"right\" (left 150, top 10, 75 by 25) reaches outside the client area "
        "of 194 by 75 pixels that \"dialog create\" gives at line 1",
        "4: warning: button \"low\" (left 10, top 60, 75 by 25) reaches outside the client area of "
        "194 by 75 pixels that \"dialog create\" gives at line 1",
        "5: warning: text \"long\" (left 10, top 10, 240 by 13) reaches outside the client area of "
        "194 by 75 pixels that \"dialog create\" gives at line 1",
        "6: warning: edit \"up\" (left 10, top -5, 50 by 21) reaches outside the client area of "
        "194 by 75 pixels that \"dialog create\" gives at line 1",
        "7: warning: the first run ends at this label, but controls are created below it (the last "
        "at line 10): they appear only when a button's run reaches them"}},
      {"Mnemonics",
       "button save;1;1;75;25;&Save\n"
       "check sure;30;1;75;25;&sure;0\n"
       "radio both;60;1;75;25;Tom && Jerry;0\n"
       "text t;90;1;1;1;&Tom\n"
       ":save\n",
       {},
       {"2: warning: the mnemonic \"&s\" of check \"sure\" is also that of button \"save\" (line "
        "1)"}},
      {"StyleHeights",
       "combo tall;1;1;100;120;x\n"
       "combo fine;30;1;100;21;x\n"
       "edit high;60;1;100;100;x\n"
       "listbox list;90;1;100;120\n",
       {},
       {"1: warning: combo \"tall\" is 120 pixels high, but a drop-down combo box keeps the height "
        "of its style (about 25 pixels); on Windows the height is that of its drop-down list",
        "3: warning: edit \"high\" is 100 pixels high, but a one-line edit field keeps the height "
        "of its style (about 25 pixels)"}},
      {"VariablesRead",
       "info %Z\n"
       "info 100% sure\n"
       "%A = 50\n"
       "info %A%\n"
       "parse %X;%Y, a b\n"
       "info %x %Y \\%Q\n"
       "file copy, %A, %X\\%Y\n"
       "file copy, %A, %X@chr(92)%Y\n",
       {},
       {"1: error: the variable %Z is read, but no line assigns it (Variable \"Z\" not found)",
        "2: error: \"% \" reads the variable \" \", which no line assigns; write @chr(37) for a "
        "literal \"%\"",
        "4: error: a \"%\" at the end of a text reads no variable (Variable \"\" not found); write "
        "@chr(37) for a literal \"%\"",
        "7: warning: \"\\%Y\" is no reference: a \"\\\" before \"%\" keeps both as text; write "
        "@chr(92)%Y for a \"\\\" and the value of %Y"}},
      {"DialogLines",
       "button go;1;1;75;25;Go\n"
       "bitmap pic;30;1;10;10;pic.bmp\n"
       "dialog frob, go\n"
       "dialog show,\n"
       "dialog set, go,\n"
       "dialog hide, gone\n"
       "dialog set, pic, x\n"
       "dialog set, go, @foo(1)\n"
       "dialog set, go, Hello, world\n"
       "dialog title, Step %A\n"
       "dialog create, x, 1, 2, 3\n"
       ":go\n",
       {"pic.bmp"},
       {"3: error: unknown dialog subcommand \"frob\"", "4: error: Show requires control parameter",
        "5: error: Set requires two parameters",
        "6: error: no control named \"gone\" that \"dialog hide\" reaches (Control \"gone\" not "
        "found)",
        "7: error: no control named \"pic\" that \"dialog set\" reaches (Control \"pic\" not "
        "found): the bitmap of line 2 is of a kind it does not reach",
        "8: error: unknown function \"@foo\" (every \"@\" starts a call: write @chr(64) for a "
        "literal \"@\")",
        "9: warning: \"dialog set\" reads 3 fields; the text after its 3rd comma is ignored (a "
        "text with commas is written in double quotes)",
        "10: warning: \"dialog title\" is not evaluated, so the caption shows \"Step %A\" as "
        "written; the \"title\" command evaluates it",
        "11: error: Dialog creation parameters missing"}},
      {"ListTargets",
       "listbox files;1;1;100;100\n"
       "list files, add, a\n"
       "list names, create\n"
       "list names, add, b\n"
       "list nothing, add, c\n"
       "list other, create, sortd\n"
       "list sorted, create, %S\n"
       "%S = sorted\n",
       {},
       {"5: error: no list, list box or combo box named \"nothing\" is made anywhere (List "
        "\"nothing\" does not exist)",
        "6: error: \"list create\": Unknown parameter \"sortd\""}},
      {"Conditions",
       "if x\n"
       "end\n"
       "if 1.5\n"
       "end\n"
       "if 0\n"
       "end\n"
       "repeat\n"
       "until y\n"
       "if -10\n"
       "end\n"
       "repeat\n"
       "until 0\n",
       {},
       {"1: error: the condition \"x\" is no truth value, -10 or -1 (IF requires boolean "
        "condition)",
        "3: error: the condition of \"if\": '1.5' is not a valid integer value",
        "5: error: the condition \"0\" is no truth value, -10 or -1 (IF requires boolean "
        "condition)",
        "8: error: the condition of \"until\": 'y' is not a valid integer value"}},
      {"Break",
       "repeat\n"
       "break 2\n"
       "break x\n"
       "break 0\n"
       "until -10\n"
       "break 1\n",
       {},
       {"2: error: \"break 2\" leaves more loops than are open here (1)",
        "3: error: the count of \"break\", \"x\", is not numeric (Break parameter not numeric)",
        "4: error: \"break 0\" leaves no loop (Break parameter must be at least 1)",
        "6: error: \"break 1\" leaves more loops than are open here (0)"}},
      {"NotEvaluated",
       "text t;1;1;1;1;Hello %N\n"
       "button b;30;1;75;25;@upper(ok)\n"
       "text p;60;1;1;1;50% done\n"
       ":b\n",
       {},
       {"1: warning: text \"t\": control lines are not evaluated, so the caption shows \"Hello "
        "%N\" as written; set a value with \"dialog set\"",
        "2: warning: button \"b\": control lines are not evaluated, so the caption shows "
        "\"@upper(ok)\" as written; set a value with \"dialog set\""}},
      {"FieldCounts",
       "run prog, -a, -b\n"
       "%A = 1 = 2\n"
       "dialog show, x, y\n"
       "button x;1;1;1;1;x\n"
       ":x\n",
       {},
       {"1: warning: \"run\" reads 2 fields; the text after its 2nd comma is ignored (a text with "
        "commas is written in double quotes)",
        "2: warning: the text after the second \"=\" is not part of the value \"1\": write the "
        "value in double quotes",
        "3: warning: \"dialog show\" reads 2 fields; the text after its 2nd comma is ignored (a "
        "text with commas is written in double quotes)"}},
      {"ControlsThatQueriesRead",
       "edit name;1;1;100;21;x\n"
       "listbox files;30;1;100;100\n"
       "check agree;60;1;100;20;Agree;0\n"
       "list kept, create\n"
       "info @dlgtext(nme)\n"
       "info @dlgtext( Name ) @value(agree) @index(FILES) @count(kept) @item(files, 0) "
       "@item(kept, 0)\n"
       "info @value(name)\n"
       "info @index(agree)\n"
       "info @count(files)\n"
       "info @item(nothing, 0)\n"
       "info @dlgtext()\n",
       {},
       {"5: error: no control named \"nme\" that @dlgtext reaches (Control \"nme\" not found)",
        "7: error: no control named \"name\" that @value reaches (Control \"name\" not found): "
        "the edit of line 1 is of a kind it does not reach",
        "8: error: no list box named \"agree\" that @index reaches (Listbox \"agree\" not "
        "found): the check of line 3 is of a kind it does not reach",
        "9: error: no list named \"files\" that @count reaches (List \"files\" not found): the "
        "listbox of line 2 is of a kind it does not reach",
        "10: error: no list box or list named \"nothing\" that @item reaches (Unknown "
        "list/listbox \"nothing\")",
        "11: error: @DLGTEXT requires control parameter"}},
      {"IniFileBeforeOpen",
       "info @iniread(s, k, d)\n"
       "inifile write, s, k, v\n"
       "inifile open, settings.ini\n"
       "info @iniread(s, k, d)\n"
       "inifile write, s, k, v\n",
       {},
       {"1: error: no \"inifile open\" can have run before this line, so @iniread has no file "
        "to read (No ini file open (use inifile open first))",
        "2: error: no \"inifile open\" can have run before this line (No ini file open (use "
        "inifile open first))"}},
      {"IniFileOpenedByAClick",
       "button a;1;1;75;25;A\n"
       "button b;30;1;75;25;B\n"
       "info @iniread(s, k)\n"
       ":a\n"
       "info @iniread(s, k)\n"
       ":b\n"
       "inifile open, x.ini\n",
       {},
       {"3: error: no \"inifile open\" can have run before this line, so @iniread has no file "
        "to read (No ini file open (use inifile open first))"}},
      {"FilesThatEarlierLinesMake",
       "file copy, a.txt, b.txt\n"
       "list l, create\n"
       "list l, loadfile, b.txt\n"
       "list l, loadfile, c.txt\n"
       "file rename, b.txt, c.txt\n"
       "inifile open, s.ini\n"
       "inifile write, x, y, z\n"
       "file copy, s.ini, t.ini\n"
       "file copy, a.txt, pic.bmp\n"
       "bitmap pic;1;1;10;10;pic.bmp\n"
       "list l, loadfile, c.txt\n"
       // Another spelling of a file made is the same file.
       "file copy, a.txt, ./d.txt\n"
       "list l, loadfile, d.txt\n"
       "file copy, a.txt, sub/../E.TXT\n"
       "list l, loadfile, .\\e.txt\n"
       "list l, loadfile, f/../d.txt/g\n",
       {"a.txt"},
       {"4: warning: the file \"c.txt\" is not beside the script, and \"loadfile\" fails with "
        "\"Cannot open file\" unless the script makes it first",
        "16: warning: the file \"f/../d.txt/g\" is not beside the script, and \"loadfile\" fails "
        "with \"Cannot open file\" unless the script makes it first"}},
  };
  // The pixels in "ClientArea" can be worked out in the same way: "dialog create" asks for 200 by
  // 100 outside, and the checker reckons with 194 by 75 inside, that is 6 less across and 25 less
  // down. Button "right" ends at 150 + 75 = 225, past 194, and button "low" at 60 + 25 = 85, past
  // 75. Button "in" ends at 85 and 35 and gives nothing.
  return cases;
}

// The two lists must be equal as a whole, so an extra, a missing or a moved diagnostic fails the
// case. EXPECT_EQ lets the remaining cases run, and the trace tells which of them failed.
TEST(Check, EachCheckFindsItsMistakeAtItsLine) {
  for (const CheckCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Diagnostics(c.script, c.files), c.expected);
  }
}

// Blanks between a function's name and its group are passed over as the evaluation passes
// over them: the checker reads the line as the run compiles it.
TEST(Check, BlanksBeforeTheGroupAreSkippedAsTheEvaluatorSkipsThem) {
  // The scripts put a group after blanks in a command's text, in an assignment, in a condition and
  // around a quoted argument. The commas in "@sum (1, 2)" and "@equal (1, 1)" must still part the
  // arguments, and the one in "a, b" must not.
  for (const char* script :
       {"info @len (abc)\n", "info @len   (abc) @upper  (x)\n", "%A = @sum (1, 2)\n",
        "if @equal (1, 1)\nend\n", "%B = @len (\"a, b\")\n"}) {
    SCOPED_TRACE(script);
    EXPECT_EQ(Diagnostics(script), std::vector<std::string>{});
  }
}

// [levels] calls of @len nested in one another around x.
std::string NestedLen(int levels) {
  // NestedLen(2) is "@len(@len(x))". Both halves take the same count, so the parentheses balance
  // at each depth. The count must not be negative: the cast to size_t would make a huge length of
  // it.
  return Repeat("@len(", levels) + "x" + std::string(static_cast<size_t>(levels), ')');
}

// Deep and long lines give the answer of the run, found in one pass over the line.
TEST(Check, DeepAndLongLinesGiveTheRunsAnswer) {
  // Ten thousand balanced levels are correct and must give nothing on the stack the tests normally
  // run on. The depth that is too much is tested apart, on a small stack.
  EXPECT_EQ(Diagnostics("%a = " + NestedLen(10000) + "\n"), std::vector<std::string>{});

  // None of the 50000 groups is closed, yet one diagnostic is expected, for the outermost call,
  // and not one for each level.
  const std::vector<Diagnostic> open = Found("%a = " + Repeat("@len(", 50000) + "\n");
  // ASSERT stops the test here when the count is wrong, because the lines below index the first
  // element.
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open[0].message,
            "the \"(\" after @len is never closed (Syntax error - too few/many parenthesis)");
  // "%a = " takes 5 bytes, so the call begins at column 6. The marked part runs to the end of the
  // line: 50000 times the 5 bytes of "@len(" make 250000.
  EXPECT_EQ(open[0].column, 6);
  EXPECT_EQ(open[0].length, 250000);

  // A run of "@" signs is one mistake as well: it is told once and marked from column 6 over its
  // full 100000 bytes. A checker that began anew at each sign would give many diagnostics and take
  // far longer.
  const std::vector<Diagnostic> ats = Found("%a = " + std::string(100000, '@') + "\n");
  ASSERT_EQ(ats.size(), 1u);
  // Only the first 16 characters are compared, up to the quote that opens the cited text. What is
  // cited after it would be as long as the line or a shortened form, and this test does not settle
  // which.
  EXPECT_EQ(ats[0].message.substr(0, 16), "a literal \"@\": \"");
  EXPECT_EQ(ats[0].column, 6);
  EXPECT_EQ(ats[0].length, 100000);

  // Every condition is told, the seventeenth if-block is one too many, none is closed.
  const std::vector<std::string> ifs = Diagnostics(Repeat("if 1\n", 20000));
  // 20000 errors for the conditions, 20000 warnings for the missing "end" and one error for the
  // nesting make 40001. The nesting error is given once, at the first block too many, and not
  // again for the 19983 blocks after it.
  ASSERT_EQ(ifs.size(), 40001u);
  EXPECT_EQ(ifs[0],
            "1: error: the condition \"1\" is no truth value, -10 or -1 (IF requires boolean "
            "condition)");
  EXPECT_EQ(ifs[1], "1: warning: \"if\" without \"end\"");
  EXPECT_EQ(ifs[32], "17: error: more than 16 if-blocks are open here (Too many nested IF blocks)");
  // Blocks past the limit are still followed: the last line also gets its warning for the missing
  // "end", after the error for its condition.
  EXPECT_EQ(ifs.back(), "20000: warning: \"if\" without \"end\"");

  const std::vector<std::string> loops = Diagnostics(Repeat("repeat\n", 20000));
  // "repeat" has no condition, so a line gives one warning, and the single nesting error makes the
  // count 20001.
  ASSERT_EQ(loops.size(), 20001u);
  EXPECT_EQ(loops[15], "16: error: more than 15 loops are open here (Too many nested loops)");
  EXPECT_EQ(loops.back(), "20000: warning: \"repeat\" without \"until\": its body runs once");
}

#ifndef _WIN32
// Past what the stack holds, the checker reports what the run reports, and does not crash. (A
// thread of the Windows build gets a stack of its own size, whatever it asks for.)
TEST(Check, NestingPastTheStackIsReportedAsTheRunReportsIt) {
  // 128u << 10 is 131072 bytes, a stack small enough for 20000 levels to go past it. The size is
  // fixed here so that the outcome does not hang on the stack the test program was given. The
  // outer ASSERT_TRUE tells when the function could not be run there.
  ASSERT_TRUE(test::OnStackOf(128u << 10, [] {
    // The evaluator is asked first, on the same stack and with the same text. It must answer with
    // an ordinary script error; the checker must then come to the same verdict, with the
    // evaluator's words in the parentheses of its message.
    EXPECT_EQ(test::Eval(NestedLen(20000)),
              test::EvalError("ERROR - Expression nested too deeply"));
    EXPECT_EQ(Diagnostics("%a = " + NestedLen(20000) + "\n"),
              std::vector<std::string>{"1: error: the calls in this text nest too deeply to be "
                                       "evaluated (Expression nested too deeply)"});
  }));
}
#endif

// [script] with [fix] of a diagnostic of line [line] made.
std::string Mended(const std::string& script, std::int32_t line, const Fix& fix) {
  size_t start = 0;
  for (std::int32_t n = 1; n < line; ++n) start = script.find('\n', start) + 1;
  std::string mended = script;
  // Columns count from 1 and string offsets from 0, hence the - 1. In "info 100%" the "%" is
  // column 9, offset 8. A length of 0 would insert without taking anything away. The replacement
  // may hold line breaks, which is how a fix puts a new line in front of the one it mends.
  mended.replace(start + static_cast<size_t>(fix.column) - 1, static_cast<size_t>(fix.length),
                 fix.replacement);
  return mended;
}

// A script and the place of one of its diagnostics. The diagnostic is picked by the start of its
// message, so the rest of the wording can change without touching this table.
struct PlaceCase {
  std::string script;
  std::string message;  // the start of the message of the diagnostic
  // Line and column count from 1. The length is in bytes and may be 0, for something that is
  // missing: "button ok;10;10;75" has 18 bytes, and its absent height stands at column 19 with
  // length 0, just past the end.
  std::int32_t line, column, length;
};

// Each diagnostic stands at the part of its line it is about: a byte offset in the stored
// line (blanks and tabs in front of the text count), and the length of that part.
TEST(Check, DiagnosticsStandAtThePartOfTheLineTheyAreAbout) {
  const std::vector<PlaceCase> cases = {
      {"%A = @len(abc\n", "the \"(\" after @len", 1, 6, 8},
      {"  info Write to support@acme.com\n", "a literal \"@\"", 1, 24, 9},
      {"%A = @sume(1, 2)\n", "unknown function", 1, 6, 5},
      {"info %Z\n", "the variable %Z", 1, 6, 2},
      {"\tinfo hi\n", "unknown command", 1, 1, 5},
      {"if -10\n  elze\nend\n", "unknown command \"elze\"", 2, 3, 4},
      {"button ok;10;10;75\n", "button \"ok\": field 5", 1, 19, 0},
      {"button ok;10;10;75;2x5;OK\n:ok\n", "button \"ok\": field 5", 1, 20, 3},
      {"%A = @sum(1, 2, 3)\n", "@sum uses 2", 1, 6, 13},
      {"list l, create\nlist l, add, @sum(1,2)\n", "the commas of", 2, 14, 9},
      {"info \"abc\n", "field 1 of \"info\"", 1, 6, 4},
      {"repeat\n", "\"repeat\" without", 1, 1, 6},
      {"info x\n  :nowhere\n", "no button is named", 2, 3, 8},
      {"info @dlgtext(nme)\n", "no control named", 1, 15, 3},
      {"x@\n", "unknown command", 1, 1, 2},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.script);
    const std::vector<Diagnostic> found = Found(c.script);
    // The first diagnostic whose message starts as the case says is taken. Others that the script
    // may give are not looked at, unlike in the test of Cases(), so these scripts need not be free
    // of other mistakes.
    const auto it = std::find_if(found.begin(), found.end(), [&c](const Diagnostic& d) {
      return d.message.starts_with(c.message);
    });
    // Must stay an ASSERT: the lines below read through the iterator, which must not be done with
    // end().
    ASSERT_NE(it, found.end());
    EXPECT_EQ(it->line, c.line);
    EXPECT_EQ(it->column, c.column);
    EXPECT_EQ(it->length, c.length);
  }
}

// A script with one mistake to mend, and the exact text that the fix must make of it, blanks and
// line ends included.
struct FixCase {
  std::string script;
  std::string message;  // the start of the message of the diagnostic with the fix
  std::string mended;   // the script with the fix made
};

// The checker's own suggestions come with a fix, which mends what they are about: the
// script with the fix made no longer gives the diagnostic.
TEST(Check, FixesMendWhatTheyAreAbout) {
  // What the expected texts hold the fixes to: a tab in the indentation becomes two blanks, so "
  // \t " turns into five; a tab after the command word becomes one. A call moved to a line of its
  // own takes over the indentation and the line end, "\r\n" where the script has it. The new
  // variable is %V, or %W where the script uses %V already, since assigning %V again would change
  // its value for later lines.
  const std::vector<FixCase> cases = {
      {"info Write to support@acme.com\n", "a literal \"@\"",
       "info Write to support@chr(64)acme.com\n"},
      {"if -10\n\tinfo inside\nend\n", "unknown command", "if -10\n  info inside\nend\n"},
      {"if -10\n  \t info inside\nend\n", "unknown command", "if -10\n     info inside\nend\n"},
      {"info\tno blank\n", "unknown command", "info no blank\n"},
      {"list l, create\n  list l, add, @sum(1,2)\n", "the commas of",
       "list l, create\n  %V = @sum(1,2)\n  list l, add, %V\n"},
      {"list l, create\r\nlist l, add, @sum(1,2), x\r\n", "the commas of",
       "list l, create\r\n%V = @sum(1,2)\r\nlist l, add, %V, x\r\n"},
      {"%V = 1\nfile copy, @upper(a,b), c\n", "the commas of",
       "%V = 1\n%W = @upper(a,b)\nfile copy, %W, c\n"},
      {"%A = @sum(@sum(1,2),3)\n", "the commas of", "%A = @sum(\"@sum(1,2)\",3)\n"},
      {"%C = @pos(=, x)\n", "the \"=\" inside", "%C = \"@pos(=, x)\"\n"},
      {"%A = 50\ninfo x \\%A\n", "\"\\%A\" is no reference", "%A = 50\ninfo x @chr(92)%A\n"},
      {"info 100%\n", "a \"%\" at the end", "info 100@chr(37)\n"},
      {"info 100% sure\n", "\"% \" reads", "info 100@chr(37) sure\n"},
  };
  for (const FixCase& c : cases) {
    SCOPED_TRACE(c.script);
    const std::vector<Diagnostic> found = Found(c.script);
    const auto it = std::find_if(found.begin(), found.end(), [&c](const Diagnostic& d) {
      return d.message.starts_with(c.message);
    });
    ASSERT_NE(it, found.end());
    // Not each diagnostic has a fix, and the pointer is then null. For the messages in this table
    // one is required, and the lines below read through it.
    ASSERT_TRUE(it->fix != nullptr);
    // The title is a text apart from the replacement. Its wording is left open here; it must only
    // not be empty.
    EXPECT_FALSE(it->fix->title.empty());
    // A fix holds only a column and a length, so the line it belongs to comes from its diagnostic.
    const std::string mended = Mended(c.script, it->line, *it->fix);
    EXPECT_EQ(mended, c.mended);
    // The mended script is checked anew, again in an empty folder. Only the diagnostic the fix was
    // for must be gone: the mended script may still give others. Comparing the text alone would
    // not show that the checker accepts its own suggestion.
    for (const Diagnostic& d : Found(mended))
      EXPECT_FALSE(d.message.starts_with(c.message)) << d.message;
  }
}

// A script of the repository that is odd on purpose, and the warnings it gives for it.
struct OddScript {
  // Written with "/" on each platform, because it is compared as a string with the generic form of
  // the script's path.
  const char* path;  // under tests/scripts
  const char* reason;
  // Parts that may stand anywhere in a message. They are what is allowed: a diagnostic that holds
  // none of them fails the test, while a part that no diagnostic holds goes unnoticed.
  std::vector<std::string> warnings;  // each warning holds one of these
};

// The scripts that may give warnings at all; a correct script that is not listed must give
// nothing. The first entry stays just within the limits that the "Limits" case goes past: 16
// if-blocks and 15 loops are still allowed, so only the missing ends are told, as warnings.
const OddScript kOddScripts[] = {
    {"core/stack_capacities.zr",
     "opens 16 if-blocks and 15 loops and closes none",
     {"\"if\" without \"end\"", "\"repeat\" without \"until\""}},
    {"core/top_run_ends_at_label.zr",
     "a label inside an if-block shows that the first run ends there; no button names it",
     {"is still open at this label", "no button is named"}},
    {"dialogs/controls.zr",
     "one control of each kind for the dump: buttons without labels, captions that show that "
     "control lines are not evaluated, a list box line with a sixth field that is ignored",
     {"has no label", "control lines are not evaluated", "reads 5 fields"}},
    {"dialogs/self_clear.zr",
     "a button makes itself again in its own run, below the first label",
     {"the first run ends at this label"}},
    {"dialogs/window.zr", "shows that \"dialog title\" is not evaluated", {"is not evaluated"}},
    {"launch/run_lines.zr",
     "starts programs of no real machine; the runner starts nothing",
     {"is not beside the script"}},
};

// Binary mode hands over the bytes as stored, so "\r\n" reaches the checker on Windows too. A file
// that cannot be opened gives an empty text and no error, on which the search for transcripts
// below depends.
std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every correct script of the repository: the examples, and each script of tests/scripts
// whose transcript shows no error. The odd ones give only the warnings named for them.
TEST(Check, CorrectScriptsOfTheRepositoryGiveNothing) {
  const std::filesystem::path source(ZR_SOURCE_DIR);
  std::vector<std::filesystem::path> scripts;
  // The examples are taken without a look at a transcript, and only from the folder itself; the
  // scripts of tests/scripts are looked for in its subfolders too.
  for (const auto& entry : std::filesystem::directory_iterator(source / "examples"))
    if (entry.path().extension() == ".zr") scripts.push_back(entry.path());
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(source / "tests/scripts")) {
    if (entry.path().extension() != ".zr") continue;
    // A copy, because replace_extension() changes the path in place and the script's own path is
    // still needed. The transcript of "core/a.zr" is "core/a.out" beside it.
    std::filesystem::path transcript = entry.path();
    transcript.replace_extension(".out");
    // A transcript with "error:" anywhere in it belongs to a script that fails on purpose, which
    // is left out. A script without a transcript is read as having an empty one, so it counts as
    // correct and is checked.
    if (ReadWhole(transcript).find("error:") == std::string::npos) scripts.push_back(entry.path());
  }
  // Guards against passing without having checked anything: with few or no scripts found, the loop
  // below would have next to nothing to complain about.
  ASSERT_GT(scripts.size(), 20u);
  NativeFiles files;
  for (const std::filesystem::path& script : scripts) {
    SCOPED_TRACE(script.string());
    // For a script under tests/scripts this is a path like "dialogs/window.zr", the form
    // kOddScripts uses. An example comes out as "../../examples/demo.zr", which equals no entry
    // there, so examples are held to complete silence. The same text names the script in the
    // failures.
    const std::string relative =
        std::filesystem::relative(script, source / "tests/scripts").generic_string();
    // Stays null for an ordinary script, and the null decides below which of the two rules holds.
    const OddScript* odd = nullptr;
    for (const OddScript& o : kOddScripts)
      if (relative == o.path) odd = &o;
    // The script's own folder is given as the place to look, so the pictures and files it names
    // are found there, as they are when it runs.
    const std::vector<Diagnostic> diagnostics =
        CheckScript(ReadWhole(script), script.parent_path().string(), files);
    if (odd == nullptr) {
      // Each diagnostic becomes a failure of its own and the loop goes on, so one run of the test
      // shows the complaints about all the scripts.
      for (const Diagnostic& d : diagnostics) ADD_FAILURE() << FormatDiagnostic(relative, d);
      continue;
    }
    // An entry must earn its place: when a script or the checker changes so that nothing is told
    // any more, this fails. Otherwise the exemption would stay and hide warnings that come later.
    EXPECT_FALSE(diagnostics.empty()) << "no longer odd: take it off the list";
    for (const Diagnostic& d : diagnostics) {
      // find() looks through the whole message and not only its start, because some of the listed
      // parts stand in the middle, after the name of the control or file.
      const bool named = std::any_of(
          odd->warnings.begin(), odd->warnings.end(),
          [&d](const std::string& w) { return d.message.find(w) != std::string::npos; });
      // Both must hold. An error fails even if its text holds one of the listed parts: the
      // exemption is for warnings only, since these scripts run without an error.
      EXPECT_TRUE(d.severity == Severity::Warning && named) << FormatDiagnostic(relative, d);
    }
  }
}

}  // namespace
}  // namespace zr
