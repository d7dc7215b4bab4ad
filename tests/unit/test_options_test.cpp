// The options of zrtool test for CI and for authors, through the real executable: the exit
// status of --strict, the answers no prompt took, --timeout, and the trace.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/common/processes.h"
#include "tests/common/temp_dir.h"

namespace zr {
namespace {

using Args = std::vector<std::string>;

struct Outcome {
  int status;
  std::string out;  // standard output, and standard error after each of its lines with errorsToo
};

// zrtool test on [script], written to test.zr in [dir], with [args] after it.
Outcome RunTool(const test::TempDir& dir, const std::string& script, const Args& args,
                bool errorsToo = false) {
  Args all{"test", dir.Write("test.zr", script)};
  all.insert(all.end(), args.begin(), args.end());
  const test::Captured run = test::Capture(ZR_TOOL_PATH, all, errorsToo);
  return {run.status, run.out};
}

// The last line of [transcript], which tells the exit status.
std::string LastLine(const std::string& transcript) {
  const size_t end = transcript.size() - (transcript.ends_with('\n') ? 1 : 0);
  const size_t begin = transcript.rfind('\n', end - 1);
  return transcript.substr(begin == std::string::npos ? 0 : begin + 1, end - begin - 1);
}

// The trace written to trace.txt in [dir], the script named as test.zr.
std::string TraceIn(const test::TempDir& dir) {
  std::string trace = dir.Read("trace.txt");
  const std::string script = dir.File("test.zr");
  for (size_t at = trace.find(script); at != std::string::npos; at = trace.find(script, at))
    trace.replace(at, script.size(), "test.zr");
  return trace;
}

constexpr const char* kButtonError = "button b;1;1;50;20;B\n:b\ninfo @bogus()\n";

// Without --strict the status is the script's own; with it a script error gives 3, an
// application error 1, an answer left over 4, and a worse one wins. The transcript's exit
// line tells the status the runner ends with.
TEST(TestOptions, StrictStatusTellsWhatWentWrong) {
  struct Case {
    const char* script;
    Args args;
    int plain;
    int strict;
  };
  const std::vector<Case> cases = {
      {"info hi\n", {}, 0, 0},
      {"exit\ninfo never\n", {}, 0, 0},
      {"info @bogus()\n", {}, 0, 3},
      {kButtonError, {"--click", "b"}, 0, 3},
      {"%A = @div(1, 0)\n", {}, 1, 1},
      // A platform error in a button's run is the toolkit's box: the program goes on.
      {"button b;1;1;50;20;B\n:b\n%A = @div(1, 0)\n", {"--click", "b"}, 0, 0},
      {"%A = @ask(Sure?)\n", {"--answer", "yes"}, 0, 0},
      {"info hi\n", {"--answer", "yes"}, 0, 4},
      {"info @bogus()\n", {"--answer", "yes"}, 0, 3},
      {"%A = @div(1, 0)\n", {"--answer", "no"}, 1, 1},
      // An answer that does not fit its box is a usage error, which stands.
      {"%A = @input(Name, Who?, x)\n", {"--answer", "yes"}, 2, 2},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    const Outcome plain = RunTool(dir, c.script, c.args);
    EXPECT_EQ(plain.status, c.plain) << c.script;
    EXPECT_EQ(LastLine(plain.out), "exit: " + std::to_string(c.plain)) << c.script;
    Args strict = c.args;
    strict.insert(strict.begin(), "--strict");
    const Outcome run = RunTool(dir, c.script, strict);
    EXPECT_EQ(run.status, c.strict) << c.script;
    EXPECT_EQ(LastLine(run.out), "exit: " + std::to_string(c.strict)) << c.script;
  }
}

// Every answer that no prompt took is told, in the order given: those still queued and
// those after the action where the program ended.
TEST(TestOptions, AnswersNoPromptTookAreTold) {
  test::TempDir dir;
  const std::string script =
      "%A = @ask(First?)\nbutton b;1;1;50;20;B\nbutton q;30;1;50;20;Q\n:b\n%B = @ask(Again?)\n"
      ":q\nexit\n";
  EXPECT_EQ(RunTool(dir, script, {"--answer", "yes", "--answer", "=left over"}, true).out,
            "ask: First? -> yes\nunused answer: =left over\nexit: 0\n");
  EXPECT_EQ(RunTool(dir, script,
                    {"--answer", "no", "--click", "b", "--answer", "cancel", "--click", "q",
                     "--answer", "ok", "--click", "b"},
                    true)
                .out,
            "ask: First? -> no\nask: Again? -> (closed)\nunused answer: cancel\n"
            "unused answer: ok\nexit: 0\n");
  // Nothing is told when every answer served.
  EXPECT_EQ(RunTool(dir, script, {"--answer", "yes"}, true).out, "ask: First? -> yes\nexit: 0\n");
}

// A run still going when the time is up ends at the line it is about to run, in the first
// run and in a button's run alike; a script that ends in time is not touched.
TEST(TestOptions, TimeoutEndsARunStillGoing) {
  test::TempDir dir;
  const std::string script =
      "info start\nbutton b;1;1;50;20;B\nrepeat\n  %A = 1\nuntil @equal(%A, 2)\n:b\n"
      "repeat\nuntil -1\n";
  Outcome run = RunTool(dir, script, {"--timeout", "0.2"});
  EXPECT_EQ(run.status, 124);
  // The loop's two lines take turns; the one about to run is named.
  EXPECT_TRUE(run.out == "info: start\ntimeout: 0.2 s at 4\nexit: 124\n" ||
              run.out == "info: start\ntimeout: 0.2 s at 5\nexit: 124\n")
      << run.out;

  const std::string clicked =
      "info start\nbutton b;1;1;50;20;B\n:b\ninfo clicked\nrepeat\nuntil -1\n";
  run = RunTool(dir, clicked, {"--click", "b", "--strict", "--timeout", ".25"});
  EXPECT_EQ(run.status, 124);
  EXPECT_TRUE(run.out == "info: start\ninfo: clicked\ntimeout: .25 s at 5\nexit: 124\n" ||
              run.out == "info: start\ninfo: clicked\ntimeout: .25 s at 6\nexit: 124\n")
      << run.out;

  run = RunTool(dir, "info quick\n", {"--timeout", "30"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "info: quick\nexit: 0\n");
}

TEST(TestOptions, MalformedOptionsAreUsageErrors) {
  test::TempDir dir;
  for (const Args& args : std::vector<Args>{
           {"--timeout"},
           {"--timeout", "-1"},
           {"--timeout", "ten"},
           {"--timeout", "1e3"},
           {"--timeout", "1.2.3"},
           {"--timeout", "2000000000"},
           {"--trace="},
           {"--trace", "file.txt"},
           {"--trace=" + dir.File("missing") + "/trace.txt"},
       }) {
    const Outcome run = RunTool(dir, "info hi\n", args);
    EXPECT_EQ(run.status, 2) << args.back();
    EXPECT_EQ(run.out, "") << args.back();
  }
}

// Every kind of change a line can make, each told once, in the order of the lines; a line
// that changes nothing visible has no change lines.
TEST(TestTrace, EachLineCarriedOutWithWhatItChanged) {
  test::TempDir dir;
  dir.Write("src.txt", "abc");
  dir.Write("dst.txt", "longer");
  const std::string script =
      "%A = 5\n"
      "%A = 5\n"
      "%B = @sum(%A, 1)\n"
      "parse %C;%D, \"x y\"\n"
      "list names, create, sorted\n"
      "list names, add, b\n"
      "list names, close\n"
      "edit e;1;1;50;20;start\n"
      "dialog set, e, %B\n"
      "dialog hide, e\n"
      "dialog disable, e\n"
      "check c;30;1;50;20;Tick;0\n"
      "dialog set, c, Tock\n"
      "progress p;60;1;50;20;0\n"
      "dialog set, p, 40\n"
      "listbox lb;90;1;50;50\n"
      "list lb, add, one\n"
      "text t;150;1;0;0;short\n"
      "dialog set, t, a longer caption\n"
      "title new caption\n"
      "dialog create, w, 10, 20, 300, 200\n"
      "dialog cursor, wait\n"
      "dialog clear, e\n"
      "inifile open, ./a.ini\n"
      "inifile write, s, k, v\n"
      "file copy, src.txt, dst.txt\n"
      "file rename, dst.txt, moved.txt\n"
      "file delete, moved.txt\n"
      "directory create, sub\n"
      "directory change, sub\n"
      "directory change, ..\n"
      "directory delete, sub\n";
  const Outcome run = RunTool(dir, script, {"--trace=" + dir.File("trace.txt")});
  EXPECT_EQ(run.out, "exit: 0\n");
  EXPECT_EQ(TraceIn(dir),
            "trace: test.zr:1: %A = 5\n"
            "trace:   %A = \"5\"\n"
            "trace: test.zr:2: %A = 5\n"
            "trace: test.zr:3: %B = @sum(%A, 1)\n"
            "trace:   %B = \"6\"\n"
            "trace: test.zr:4: parse %C;%D, \"x y\"\n"
            "trace:   %C = \"x\"\n"
            "trace:   %D = \"y\"\n"
            "trace: test.zr:5: list names, create, sorted\n"
            "trace:   list names: 0 items\n"
            "trace: test.zr:6: list names, add, b\n"
            "trace:   list names: 1 items\n"
            "trace: test.zr:7: list names, close\n"
            "trace:   list names: closed\n"
            "trace: test.zr:8: edit e;1;1;50;20;start\n"
            "trace:   control e created\n"
            "trace: test.zr:9: dialog set, e, %B\n"
            "trace:   e text = \"6\"\n"
            "trace: test.zr:10: dialog hide, e\n"
            "trace:   e visible = 0\n"
            "trace: test.zr:11: dialog disable, e\n"
            "trace:   e enabled = 0\n"
            "trace: test.zr:12: check c;30;1;50;20;Tick;0\n"
            "trace:   control c created\n"
            "trace: test.zr:13: dialog set, c, Tock\n"
            "trace:   c text = \"Tock\"\n"
            "trace: test.zr:14: progress p;60;1;50;20;0\n"
            "trace:   control p created\n"
            "trace: test.zr:15: dialog set, p, 40\n"
            "trace:   p progress = 40\n"
            "trace: test.zr:16: listbox lb;90;1;50;50\n"
            "trace:   control lb created\n"
            "trace: test.zr:17: list lb, add, one\n"
            "trace:   list lb: 1 items\n"
            "trace: test.zr:18: text t;150;1;0;0;short\n"
            "trace:   control t created\n"
            "trace: test.zr:19: dialog set, t, a longer caption\n"
            "trace:   t text = \"a longer caption\"\n"
            "trace:   t place = left=1 top=150 width=96 height=13\n"
            "trace: test.zr:20: title new caption\n"
            "trace:   window caption = \"new caption\"\n"
            "trace: test.zr:21: dialog create, w, 10, 20, 300, 200\n"
            "trace:   window place = left=20 top=10 width=300 height=200\n"
            "trace: test.zr:22: dialog cursor, wait\n"
            "trace:   window cursor = wait\n"
            "trace: test.zr:23: dialog clear, e\n"
            "trace:   control e cleared\n"
            "trace: test.zr:24: inifile open, ./a.ini\n"
            "trace:   ini file = \"./a.ini\"\n"
            "trace: test.zr:25: inifile write, s, k, v\n"
            "trace:   file written ./a.ini\n"
            "trace: test.zr:26: file copy, src.txt, dst.txt\n"
            "trace:   file written dst.txt\n"
            "trace: test.zr:27: file rename, dst.txt, moved.txt\n"
            "trace:   file renamed dst.txt -> moved.txt\n"
            "trace: test.zr:28: file delete, moved.txt\n"
            "trace:   file deleted moved.txt\n"
            "trace: test.zr:29: directory create, sub\n"
            "trace:   directory created sub\n"
            "trace: test.zr:30: directory change, sub\n"
            "trace:   current directory sub\n"
            "trace: test.zr:31: directory change, ..\n"
            "trace:   current directory ..\n"
            "trace: test.zr:32: directory delete, sub\n"
            "trace:   directory removed sub\n");
}

// A line passed over is not written; a block word or label that turns carrying out on is,
// and so is a line that ends the run. Standard output is the same as without the trace.
TEST(TestTrace, LinesPassedOverAreNotWritten) {
  test::TempDir dir;
  const std::string script =
      "%A = 1\n"
      "if @equal(%A, 2)\n"
      "  info not carried out\n"
      "  %A = 3\n"
      "end\n"
      "if @equal(%A, 1)\n"
      "  %B = yes\n"
      "else\n"
      "  %B = no\n"
      "end\n"
      "button b;1;1;50;20;B\n"
      ":other\n"
      "%A = other\n"
      ":b\n"
      "\n"
      "repeat\n"
      "  %A = @sum(%A, 1)\n"
      "until @equal(%A, 3)\n"
      "info @bogus()\n"
      ":other\n";
  const Outcome plain = RunTool(dir, script, {"--click", "b"});
  const Outcome traced = RunTool(dir, script, {"--click", "b", "--trace=" + dir.File("trace.txt")});
  EXPECT_EQ(traced.out, plain.out);
  EXPECT_EQ(traced.out, "error: ERROR - Unknown function \"@bogus\"\\r\\nLine: 19\nexit: 0\n");
  EXPECT_EQ(TraceIn(dir),
            "trace: test.zr:1: %A = 1\n"
            "trace:   %A = \"1\"\n"
            "trace: test.zr:2: if @equal(%A, 2)\n"
            "trace: test.zr:5: end\n"
            "trace: test.zr:6: if @equal(%A, 1)\n"
            "trace: test.zr:7: %B = yes\n"
            "trace:   %B = \"yes\"\n"
            "trace: test.zr:8: else\n"
            "trace: test.zr:10: end\n"
            "trace: test.zr:11: button b;1;1;50;20;B\n"
            "trace:   control b created\n"
            "trace: test.zr:14: :b\n"
            "trace: test.zr:16: repeat\n"
            "trace: test.zr:17: %A = @sum(%A, 1)\n"
            "trace:   %A = \"2\"\n"
            "trace: test.zr:18: until @equal(%A, 3)\n"
            "trace: test.zr:17: %A = @sum(%A, 1)\n"
            "trace:   %A = \"3\"\n"
            "trace: test.zr:18: until @equal(%A, 3)\n"
            "trace: test.zr:19: info @bogus()\n");
}

// On standard error each trace line comes before what its line shows, and the texts of
// lines and values are escaped as the transcript escapes them.
TEST(TestTrace, OnStandardErrorBesideTheTranscript) {
  test::TempDir dir;
  const std::string script = "info one\n%A = @chr(9)\ninfo two%A\n";
  std::string out = RunTool(dir, script, {"--trace"}, true).out;
  const std::string name = dir.File("test.zr");
  for (size_t at = out.find(name); at != std::string::npos; at = out.find(name, at))
    out.replace(at, name.size(), "test.zr");
  EXPECT_EQ(out,
            "trace: test.zr:1: info one\n"
            "info: one\n"
            "trace: test.zr:2: %A = @chr(9)\n"
            "trace:   %A = \"\\t\"\n"
            "trace: test.zr:3: info two%A\n"
            "info: two\\t\n"
            "exit: 0\n");
}

}  // namespace
}  // namespace zr
