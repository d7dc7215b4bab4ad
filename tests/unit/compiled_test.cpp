// The compiled evaluation against the textual one, which a reference evaluator here does as
// the language describes it: a scan of the text from left to right that replaces references
// and calls as it meets them. The same expressions, run as script lines, must give the same
// value, or the same error on the same line, after the same prompts in the same order.
#include <gtest/gtest.h>

#include <pthread.h>

#include <array>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "expressions/evaluate.h"
#include "expressions/functions.h"
#include "expressions/variables.h"
#include "interpreter/errors.h"
#include "interpreter/text.h"
#include "platform/headless/fixed_clock.h"
#include "platform/headless/headless_toolkit.h"
#include "platform/native/native.h"
#include "platform/platform_error.h"
#include "run/run.h"
#include "tests/common/temp_dir.h"
#include "tests/unit/harness.h"

namespace zr {
namespace {

// --- the reference: the textual evaluation, one scan per evaluated text ---

std::string ReferenceEvaluate(Interpreter& in, std::string_view text);

std::string ReferenceCall(Interpreter& in, std::string_view name, std::string_view group) {
  const std::string_view key = TrimSpaces(name);
  const std::string_view g = TrimSpaces(group);
  if (g.size() < 2 || g.front() != '(' || g.back() != ')') ReportError(in, "ERROR - Syntax error");
  const std::string_view whole = g.substr(1, g.size() - 2);
  const FunctionRow* row = FindFunction(key);
  if (row == nullptr) ReportError(in, "ERROR - Unknown function \"" + LowerAscii(key) + "\"");
  // Every argument is cut and cleaned first, then the evaluated ones are evaluated.
  std::array<std::string_view, 4> fields;
  SplitFields(whole, ',', fields);
  std::array<std::string_view, 4> cut;
  const size_t count = row->args.size();
  for (size_t i = 0; i < count; ++i) {
    const ArgSpec& arg = row->args[i];
    const std::string_view raw =
        arg.field == W ? whole : fields[static_cast<size_t>(arg.field - 1)];
    switch (arg.prep) {
      case Prep::R: cut[i] = raw; break;
      case Prep::T: cut[i] = TrimSpaces(raw); break;
      case Prep::Q:
      case Prep::QE: cut[i] = Unquoted(in, raw); break;
      case Prep::E: cut[i] = raw; break;
    }
  }
  std::array<std::string, 4> texts;
  for (size_t i = 0; i < count; ++i) {
    const Prep prep = row->args[i].prep;
    texts[i] =
        prep == Prep::E || prep == Prep::QE ? ReferenceEvaluate(in, cut[i]) : std::string(cut[i]);
  }
  // The checks, conversions and routine as the row says, on the texts as texts.
  std::array<Value, 4> values;
  for (size_t i = 0; i < count; ++i) values[i].SetView(texts[i]);
  Value result;
  CallRoutine(in, *row, std::span<Value>(values.data(), count), result);
  return std::string(result.Text());
}

std::string ReferenceEvaluate(Interpreter& in, std::string_view text) {
  GuardStack(in);
  const std::string_view s = Unquoted(in, text);
  // No text grows past the longest text, however it grows.
  const auto append = [&](std::string& result, std::string_view piece) {
    CheckTextLength(in, result.size() + piece.size());
    result += piece;
  };
  std::string result;
  size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (c == '%' && (i == 0 || s[i - 1] != '\\')) {
      append(result, GetVariable(in, i + 1 < s.size() ? s.substr(i + 1, 1) : ""));
      i += 2;
    } else if (c == '@') {
      const std::string_view rest = s.substr(i);
      const std::string_view name = HeadWord(rest);
      const std::string_view after = rest.substr(name.size());
      const std::string_view group = ParenGroup(in, after);
      append(result, ReferenceCall(in, name, group));
      i += name.size() + after.find_first_not_of(' ') + group.size();
    } else {
      append(result, s.substr(i, 1));
      ++i;
    }
  }
  return result;
}

// --- one interpreter in a scratch directory ---

// The lines every case starts with: texts, numbers kept as numbers, a list.
const std::vector<std::string> kSetup = {
    "%A = x",        "%B = 12",         "%C = \" -3 \"",    "%D = \"a,b\"",
    "%E = \\%A",     "%N = @sum(3, 4)", "%M = @sum(%N, 0)", "%S = ab(c)d",
    "list l,create", "list l,add,one",  "%L = abcdefgh",
};

class Session {
 public:
  // [longest]: the longest text of the session's runs.
  explicit Session(size_t longest = kLongestText)
      : toolkit_(out_, out_, files_),
        shell_(toolkit_),
        platform_{files_, ini_, shell_, process_, clock_, toolkit_},
        in_(platform_, ScriptSource{dir_.File("s.zr"), false, false}) {
    in_.longestText = longest;
  }

  // Runs [lines] after the setup lines; what happened: the transcript, then the outcome.
  std::string Run(const std::vector<std::string>& lines, const std::string& show) {
    std::string script;
    for (const std::string& line : kSetup) script += line + "\r\n";
    for (const std::string& line : lines) script += line + "\r\n";
    dir_.Write("s.zr", script);
    std::string outcome;
    try {
      Start(in_, "");
      outcome = "value [" + GetVariable(in_, show) + "]";
    } catch (const ScriptError& error) {
      outcome = "error " + error.Message() + " on " + std::to_string(error.Line());
    } catch (const PlatformError& error) {
      outcome = "platform error " + error.Message();
    }
    return out_.str() + outcome;
  }

  // The setup lines, then [line] run twice in a loop; told as Run tells it. An error is
  // reported on [line], the third line after the setup.
  std::string RunTwice(const std::string& line, const std::string& show) {
    return Run({"%I = 0", "repeat", line, "%I = @sum(%I, 1)", "until @equal(%I, 2)"}, show);
  }

  // The setup lines, then [expression] by the reference, as the right side of the line after
  // them, assigned to [name]; told as Run tells it. With [times] 2, the expression is worked
  // out and assigned twice, on the line where RunTwice has it.
  std::string Reference(const std::string& name, const std::string& expression, int times = 1) {
    dir_.Write("s.zr", [] {
      std::string script;
      for (const std::string& line : kSetup) script += line + "\r\n";
      return script;
    }());
    Start(in_, "");
    std::string outcome;
    in_.state.CurrentLine = static_cast<std::int32_t>(kSetup.size()) + (times == 1 ? 0 : 2);
    try {
      for (int time = 0; time < times; ++time) {
        const std::string value = ReferenceEvaluate(in_, expression);
        AssignVariable(in_, name, value);
      }
      outcome = "value [" + GetVariable(in_, name) + "]";
    } catch (const ScriptError& error) {
      outcome = "error " + error.Message() + " on " + std::to_string(error.Line());
    } catch (const PlatformError& error) {
      outcome = "platform error " + error.Message();
    }
    return out_.str() + outcome;
  }

 private:
  test::TempDir dir_;
  NativeFiles files_;
  NativeIniFiles ini_{files_};
  NativeProcess process_{0, nullptr};
  FixedClock clock_{LocalTime{}};
  std::ostringstream out_;
  HeadlessToolkit toolkit_;
  HeadlessShell shell_;
  Platform platform_;
  Interpreter in_;
};

// [expression] as the right side of an assignment to Z, compiled and by the reference: once,
// and twice, where the second time the line runs in the form its first run gave it (a call
// worked out on whole numbers among them).
void ExpectSame(const std::string& expression) {
  const std::string compiled = Session().Run({"%Z = " + expression}, "Z");
  const std::string reference = Session().Reference("Z", expression);
  EXPECT_EQ(compiled, reference) << "expression: " << expression;
  const std::string again = Session().RunTwice("%Z = " + expression, "Z");
  const std::string referenceAgain = Session().Reference("Z", expression, 2);
  EXPECT_EQ(again, referenceAgain) << "expression, run twice: " << expression;
}

TEST(CompiledEvaluation, GivesWhatTheTextualScanGives) {
  for (const char* expression : {
           // Quotes: a pair, a quote at one end only, quotes inside, a lone quote.
           "\"x\"",
           "\"x",
           "x\"",
           "\"\"x\"\"",
           "\"a\"b\"",
           "\"",
           "\" \"",
           // References: "\%", a "%" at the end, a blank name, a missing variable, case.
           "\\%A",
           "a\\%A%A",
           "%\\%A",
           "x%",
           "% x",
           "%Q",
           "%a%B",
           "%E%A",
           "%%A",
           "\\%",
           // Calls whose group follows blanks, unknown names, groups that never close.
           "@len (abc)",
           "@len   (a b)",
           "@LEN(ab)",
           "@Foo(1)",
           "@foo",
           "@cr",
           "@cr()x",
           "@len(abc",
           "@len(abc))",
           "a@b",
           "@len x)",
           "@len(a(b)c)",
           "@len(\"(\")",
           // Nested groups with quotes: commas inside quotes and nested calls.
           "@sum(@sum(1,2),3)",
           "@sum(\"@sum(1,2)\",3)",
           "@len(\"a,b\")",
           "@len(%D)",
           "@upper(\"%A\")x",
           "@substr(\"a,b,c\", 2, 3)",
           "@len(\"\"x\"\")",
           // Side effects before a fault: the prompts to the left are shown first.
           "@ask(one)@len(abc",
           "@ask(one)@foo(1)",
           "@ask(one)@ask(two)",
           "@ask(one)%Q",
           "@sum(@ask(a), @ask(b))",
           "@equal(@ask(a), x, \"y)",
           "@ask(one)\"",
           "\"@ask(one)",
           "@input(first, %A)@input(second, %B)",
           // Numbers that travel as numbers, and the texts they stand for.
           "@sum(%N, 1)",
           "@sum(%N, %B)%N",
           "@equal(%N, 7)",
           "@equal(%N, \" 7\")",
           "@greater(%N, %B)",
           "@diff(%M, %N)",
           "@sum(%C, 1)",
           "@sum(x, 1)",
           "@diff(1.5, 1)",
           "@sum(2147483647, 1)",
           "@div(-2147483648, -1)",
           "@chr(@sum(64, 1))",
           "@len(%N)",
           "@sum(\" 1\", 2)",
           "@sum(+1, 2)",
           "@sum($10, 1)",
           "@equal(+7, %N)",
           "@equal(07, %N)",
           "@fadd(%N, 0.5)",
           "@fsqt(%N)",
           "@format(%N, 8.2)",
           "@item(l, @diff(%N, 7))",
           "@strdel(%S, @sum(1, 1), 1)",
           "@numeric(%N)",
           "@asc(%N)",
           "@not(@equal(%N, 7))",
           // Comparisons of numbers kept as numbers, digits kept beside a text, and texts.
           "@equal(%B, 12)",
           "@equal(%N, 7.0)",
           "@equal(%C, -3)",
           "@equal(%A, X, exact)",
           "@equal(%N, %M, nonsense)",
           "@equal(%A, %B, nonsense)",
           "@greater(%N, 7)",
           "@greater(%B, %N)",
           "@greater(%C, 0)",
           "@greater(%A, \" \")",
           "@sum(2147483647, %N)",
           "@prod(65536, 65536)",
           "@diff(%C, %N)",
       })
    ExpectSame(expression);
}

// Random texts of the pieces that evaluation treats apart, compiled and by the reference.
std::string RandomText(std::mt19937& random, int depth) {
  static const std::vector<std::string> plain = {
      "a",  "1",  "12", "-3", " ",  "x y",   ",",   "\\%A",    "%A",  "%a", "%B", "%N", "%Q", "%",
      "% ", "\"", "(",  ")",  "\\", "@cr()", "@cr", "@foo(1)", "a@b", "%D", "%E", "7",  "0",  "$1"};
  static const std::vector<std::string> names = {
      "@sum",  "@len",     "@upper", "@ask", "@equal",  "@greater", "@diff",
      "@trim", "@numeric", "@asc",   "@chr", "@substr", "@input",   "@LEN",
      "@Sum",  "@not",     "@both",  "@pos", "@prod"};
  const auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
  std::string text;
  const size_t parts = 1 + pick(3);
  for (size_t p = 0; p < parts; ++p) {
    if (depth > 0 && pick(3) == 0) {
      text += names[pick(names.size())];
      if (pick(4) == 0) text += " ";
      text += "(";
      const size_t args = pick(4);
      for (size_t a = 0; a < args; ++a) {
        if (a > 0) text += pick(6) == 0 ? " , " : ",";
        std::string arg = RandomText(random, depth - 1);
        if (pick(4) == 0) arg = "\"" + arg + "\"";
        if (pick(12) == 0) arg = "\"" + arg;
        text += arg;
      }
      if (pick(10) != 0) text += ")";
      if (pick(12) == 0) text += ")";
    } else {
      text += plain[pick(plain.size())];
    }
  }
  if (pick(6) == 0) text = "\"" + text + "\"";
  return text;
}

TEST(CompiledEvaluation, GivesWhatTheTextualScanGivesForRandomTexts) {
  std::mt19937 random(20241221);
  for (int i = 0; i < 1500; ++i) {
    std::string expression = RandomText(random, 3);
    // The assignment line is cut at its first "=" outside quotes; none is made here.
    ExpectSame(expression);
    if (HasFailure()) break;
  }
}

// An assignment whose right side starts with its own variable appends to the value where it
// stands; what it gives, and what an error in the rest leaves, are the textual ones.
TEST(CompiledEvaluation, AppendingToAVariableGivesTheTextualValue) {
  for (const char* rest : {"y", "%A", "%A%A", "@len(%A)x", "x@len(%A)", "@ask(a)", "%Q", "@len(x",
                           "\\%A", "%", "@sum(%N, 1)"}) {
    for (const char* variable : {"A", "N", "a"}) {
      const std::string expression = std::string("%") + variable + rest;
      const std::string compiled =
          Session().Run({std::string("%") + variable + " = " + expression}, variable);
      const std::string reference = Session().Reference(variable, expression);
      EXPECT_EQ(compiled, reference) << expression;
    }
  }
}

// Deep nesting gives what the textual scan gives, the prompts before it included; past what
// the stack holds, both report it instead of running out of stack.
TEST(CompiledEvaluation, NestingGoesAsDeepAsTheTextualScanGoes) {
  const auto nested = [](int depth) {
    std::string deep;
    for (int i = 0; i < depth; ++i) deep += "@trim(";
    deep += "@ask(x)";
    for (int i = 0; i < depth; ++i) deep += ")";
    return deep;
  };
  for (int depth : {255, 256, 257, 1000}) {
    ExpectSame(nested(depth));
    ExpectSame("@ask(first)" + nested(depth));
  }
  // On a stack of 256 KB, a hundred thousand levels are refused by both.
  pthread_attr_t attributes;
  ASSERT_EQ(::pthread_attr_init(&attributes), 0);
  ASSERT_EQ(::pthread_attr_setstacksize(&attributes, 256u << 10), 0);
  pthread_t thread;
  static const std::string deep = "@ask(first)" + nested(100000);
  auto body = [](void*) -> void* {
    const std::string compiled = Session().Run({"%Z = " + deep}, "Z");
    const std::string reference = Session().Reference("Z", deep);
    EXPECT_EQ(compiled, reference);
    EXPECT_NE(compiled.find("nested too deeply"), std::string::npos) << compiled;
    return nullptr;
  };
  ASSERT_EQ(::pthread_create(&thread, &attributes, body, nullptr), 0);
  ::pthread_join(thread, nullptr);
  ::pthread_attr_destroy(&attributes);
}

// Texts are refused past the longest text, compiled as by the reference: every way a text
// grows, with the longest text lowered to 16 bytes.
TEST(CompiledEvaluation, TheLongestTextIsKeptAsTheTextualScanKeepsIt) {
  for (const char* expression : {"%L%L", "%L%Lx", "%L@lower(%L)x", "%L 12345678", "x@len(%L%L)",
                                 "@strins(%L, 3, %L)", "@strins(%L, 3, %Lx)"}) {
    Session compiled(16), reference(16);
    EXPECT_EQ(compiled.Run({"%Z = " + std::string(expression)}, "Z"),
              reference.Reference("Z", expression))
        << expression;
  }
  Session appended(16), textual(16);
  const std::string refused = appended.Run({"%L = %L%Lx"}, "L");
  EXPECT_EQ(refused, textual.Reference("L", "%L%Lx"));
  EXPECT_NE(refused.find("Text too long"), std::string::npos) << refused;
}

// A command line's fields are prepared in its row's order, each the first time the line runs:
// a quote at one end of a field is reported where its step stands, after the evaluations
// before it and before those after it. The transcripts are those of the textual preparation.
TEST(CompiledCommands, PrepareTheirFieldsInTheRowsOrder) {
  const std::vector<std::string> answers = {"--answer", "yes", "--answer", "yes", "--answer", "no",
                                            "--answer", "yes", "--answer", "yes"};
  const struct {
    const char* script;
    const char* transcript;
  } cases[] = {
      {"inifile open,x.ini\ninifile write, @ask(s), @ask(k), @ask(v)\nlist l, create\n"
       "list l, add, @ask(a), @ask(b)\ninfo [@count(l)] @item(l, 0)\nfile copy, \"a, @ask(x)\n",
       "ask: v -> yes\nask: k -> yes\nask: s -> no\nask: b -> yes\nask: a -> yes\n"
       "info: [1] -10\nerror: ERROR - Quotation error\\r\\nLine: 6\nexit: 0\n"},
      {"runh @ask(p) , @ask(q)\nfile copy, @ask(one), \"@ask(two)\"\n",
       "ask: q -> yes\nask: p -> yes\nrun hidden: -10 [-10] []\nask: two -> no\n"
       "ask: one -> yes\napplication-error: File not found\nexit: 1\n"},
      {"directory change, \"@ask(dir)\n", "error: ERROR - Quotation error\\r\\nLine: 1\nexit: 0\n"},
      {"%A = 5\ninfo  (%A) @ask(info)\ntitle \"@ask(t)\n",
       "ask: info -> yes\ninfo: (5) -10\nerror: ERROR - Quotation error\\r\\nLine: 3\nexit: 0\n"},
      {"%I = 0\nrepeat\n%I = @sum(%I, 1)\nbreak  @ask(b)\nuntil @equal(%I, 3)\n",
       "application-error: '' is not a valid integer value\nexit: 1\n"},
      {"parse \"%A;%B\", \"a b c\"\ninfo %A %B\nparse %A;%B, @ask(src)\ninfo [%A] [%B]\n"
       "parse \"%A;%B, x\n",
       "info: a b\nask: src -> yes\ninfo: [] [10]\n"
       "error: ERROR - Quotation error\\r\\nLine: 5\nexit: 0\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(test::Transcript(c.script, answers), c.transcript) << c.script;
}

// The script of [setup] and then [body] in a loop of four passes that %I counts, and the
// same with the loop written out.
std::pair<std::string, std::string> LoopAndWrittenOut(const std::vector<std::string>& setup,
                                                      const std::vector<std::string>& body) {
  std::string loop, once;
  for (const std::string& line : setup) loop += line + "\n", once += line + "\n";
  loop += "repeat\n";
  for (const std::string& line : body) loop += line + "\n";
  loop += "until @equal(%I, 4)\n";
  for (int pass = 0; pass < 4; ++pass)
    for (const std::string& line : body) once += line + "\n";
  return {loop, once};
}

// A line that runs again is carried out as compiled when it first ran, straight from its
// record, with its variable's slot and the run's value kept: every pass of a loop gives what
// the same lines give when each runs once (the loop written out), while the values change
// between numbers and texts, wrap around, and are compared as numbers and as texts.
TEST(CompiledLines, RunAgainAsTheyRanFirst) {
  const std::vector<std::string> setup = {"%A = 5",   "%C = 007", "%E = 1073741824", "%F = abc",
                                          "%G =  g ", "%H = 0",   "%I = 0"};
  const std::vector<std::string> body = {
      "%I = @sum(%I, 1)",
      "%A = @sum(%A, 1)",
      "%B = @equal(%A, %C)",
      "%C = @diff(%C, -1)",
      "%D = %A%B",
      "%E = @sum(%E, 1073741824)",
      "%F = @greater(%A, %F)",
      "%G = @trim(%G)@len(%D)",
      "%H = %H",
      "if @equal(\"@sum(%I, 0)\", 2)",
      "info two: @equal(%A, \"  8\") @equal(%C, \"9 \") @greater(%C, 10)",
      "end",
      "info [%A] [%B] [%C] [%D] [%E] [%F] [%G] [%H]",
      "%H = @sum(%A, 0)",
      "%J = @prod(%E, -3)",
      "%K = @div(%J, %I)",
      "%L = @equal(%I, \"3\", exact)",
      "if @greater(%I, %H)",
      "info greater %J %K %L",
      "end",
      "%A = @substr(x07, 2, 2)",
  };
  const auto [loop, once] = LoopAndWrittenOut(setup, body);
  const std::string transcript = test::Transcript(loop);
  EXPECT_EQ(transcript, test::Transcript(once));
  EXPECT_NE(transcript.find("info: [6] [-1] [8] [6-1] [-2147483648] [-1] [g3] [0]\n"
                            "info: two: -10 -10 -1\n"
                            "info: [8] [-10] [9] [8-10] [-1073741824] [-10] [g34] [6]\n"),
            std::string::npos)
      << transcript;
}

// An error on a line that runs again is reported on that line, when the value that its call
// receives is no longer what it was.
TEST(CompiledLines, ReportErrorsOnTheLineThatRunsAgain) {
  EXPECT_EQ(test::Transcript("%X = 1\n%I = 0\nrepeat\n%I = @sum(%I, 1)\n%Q = @sum(%I, %X)\n"
                             "if @equal(%I, 2)\n%X = y\nend\nuntil @equal(%I, 3)\n"),
            "error: ERROR - @SUM requires numeric parameters\\r\\nLine: 5\nexit: 0\n");
  EXPECT_EQ(test::Transcript("%I = 0\nrepeat\n%I = @sum(%I, 1)\n%J = %I\n"
                             "if @equal(%I, 2)\n%I = x\nend\nuntil @equal(%J, 3)\n"),
            "error: ERROR - @SUM requires numeric parameters\\r\\nLine: 3\nexit: 0\n");
  // Worked out on whole numbers after its first pass, the division still fails on its pass.
  EXPECT_EQ(test::Transcript("%I = 0\nrepeat\n%I = @sum(%I, 1)\n%J = @diff(2, %I)\n"
                             "%Q = @div(10, %J)\ninfo %Q\nuntil @equal(%I, 3)\n"),
            "info: 10\napplication-error: Division by zero\nexit: 1\n");
}

// Random loops of whole-number arithmetic and comparisons, whose variables change between
// whole numbers at the ends of the range and texts that are numbers or not: every pass
// gives what the same lines give when each runs once (the loop written out), the error and
// its line included.
TEST(CompiledLines, WholeNumberArithmeticRunsAgainAsItRanFirst) {
  std::mt19937 random(20261221);
  const auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
  const std::vector<std::string> values = {
      "0", "1",   "-1",    "7", "2147483647", "-2147483648", "-10",   "007", " 7",
      "x", "1.5", "65536", "3", "-46341",     "46341",       "\"5\"", "+5",  ""};
  const std::vector<std::string> names = {"@sum", "@diff", "@prod", "@div", "@equal", "@greater"};
  const std::vector<std::string> variables = {"%A", "%B", "%C", "%d"};
  // A call's arguments are cut at its commas, so they are no calls of two arguments.
  const auto operand = [&] {
    return pick(2) == 0 ? variables[pick(variables.size())] : values[pick(values.size() - 1)];
  };
  const auto expression = [&] {
    return names[pick(names.size())] + "(" + operand() + ", " + operand() +
           (pick(8) == 0 ? ", exact)" : ")");
  };
  for (int trial = 0; trial < 300; ++trial) {
    std::vector<std::string> setup = {"%I = 0"};
    for (const char* v : {"%A = ", "%B = ", "%C = ", "%D = "})
      setup.push_back(v + values[pick(values.size())]);
    std::vector<std::string> body;
    for (size_t line = 1 + pick(5); line > 0; --line) {
      const std::string target = variables[pick(variables.size())];
      switch (pick(4)) {
        case 0: body.push_back(target + " = " + values[pick(values.size())]); break;
        case 1:
          body.push_back("if " + expression());
          body.push_back("info if %A %B %C %D");
          body.push_back("end");
          break;
        default: body.push_back(target + " = " + expression());
      }
    }
    body.push_back("info %A %B %C %D");
    body.push_back("%I = @sum(%I, 1)");
    const auto [loop, once] = LoopAndWrittenOut(setup, body);
    // An error's line in the written-out loop is named as the loop's own line.
    std::string expected = test::Transcript(once);
    const std::string marker = "Line: ";
    if (const size_t at = expected.find(marker); at != std::string::npos) {
      const size_t end = expected.find('\n', at);
      const int line = std::stoi(expected.substr(at + marker.size()));
      const int inBody =
          (line - 1 - static_cast<int>(setup.size())) % static_cast<int>(body.size());
      expected.replace(at + marker.size(), end - at - marker.size(),
                       std::to_string(static_cast<int>(setup.size()) + 2 + inBody));
    }
    EXPECT_EQ(test::Transcript(loop), expected) << loop;
    if (HasFailure()) break;
  }
}

// The arguments of three passes of a loop, for each of the six operations on whole numbers,
// chosen so that only that operation gives -1, -1 and then -10.
struct WholePasses {
  const char* function;
  std::array<std::pair<int, int>, 3> passes;
};
constexpr WholePasses kWholePasses[] = {
    {"@sum", {{{0, -1}, {-3, 2}, {-12, 2}}}}, {"@diff", {{{0, 1}, {2, 3}, {-8, 2}}}},
    {"@prod", {{{1, -1}, {-1, 1}, {-2, 5}}}}, {"@div", {{{-1, 1}, {1, -1}, {-20, 2}}}},
    {"@equal", {{{1, 2}, {2, 3}, {4, 4}}}},   {"@greater", {{{1, 2}, {2, 3}, {5, 4}}}},
};

// A loop counting its passes in %J that gives V and W the arguments of [c]'s passes, with
// [body] after that.
std::string PassesLoop(const WholePasses& c, const std::string& body, const std::string& until) {
  std::string script = "%J = 0\nrepeat\n%J = @sum(%J, 1)\n";
  for (size_t pass = 0; pass < c.passes.size(); ++pass)
    script += "if @equal(%J, " + std::to_string(pass + 1) +
              ")\n%V = " + std::to_string(c.passes[pass].first) +
              "\n%W = " + std::to_string(c.passes[pass].second) + "\nend\n";
  return script + "if @equal(%J, 4)\nexit\nend\n" + body + "until " + until + "\n";
}

// An "until" or an "if" whose condition is a call worked out on whole numbers runs as the
// call's number says from its second pass on: the loop goes on at -1 and ends at -10 (the
// "until" after it then finds no loop open), the block runs at -10 and not at -1.
TEST(CompiledLines, ConditionsOnWholeNumbersRunAsTheCallDoes) {
  for (const WholePasses& c : kWholePasses) {
    const std::string condition = std::string(c.function) + "(%V, %W)";
    EXPECT_EQ(test::Transcript(PassesLoop(c, "", condition) + "info done %J\nuntil -10\n"),
              "info: done 3\nerror: ERROR - Until without repeat\\r\\nLine: 21\nexit: 0\n")
        << c.function;
    EXPECT_EQ(test::Transcript(
                  PassesLoop(c, "if " + condition + "\ninfo yes %J\nend\n", "@equal(%J, 3)")),
              "info: yes 3\nexit: 0\n")
        << c.function;
  }
}

// An "until" on whole numbers whose variable stops holding a whole number goes the ordinary
// way, errors and division by zero included, on the "until" line; a number other than the
// two truth values leaves the loop's level open.
TEST(CompiledLines, UntilOnWholeNumbersFallsBackAsTheCallDoes) {
  const struct {
    const char* until;
    const char* transcript;
  } cases[] = {
      {"@sum(%J, -2)", "info: 1\ninfo: 2\ninfo: done 2 -1\nexit: 0\n"},
      {"@diff(%J, 11)", "info: 1\ninfo: done 1 0\nexit: 0\n"},
      {"@div(-1, %K)", "info: 1\napplication-error: Division by zero\nexit: 1\n"},
      {"@equal(%J, %L)", "info: 1\ninfo: 2\ninfo: 3\ninfo: done 3 -2\nexit: 0\n"},
      {"@sum(%M, -2)",
       "info: 1\ninfo: 2\nerror: ERROR - @SUM requires numeric parameters\\r\\nLine: 13\n"
       "exit: 0\n"},
  };
  for (const auto& c : cases) {
    // J counts the passes from 1 and K down from 0; from the second pass on, L is 3 as a
    // text with a blank before it, not as its digits, and M is a text.
    const std::string script = std::string("%J = 0\n%K = 1\n%L = 3\n%M = 1\nrepeat\n") +
                               "%J = @sum(%J, 1)\ninfo %J\n%K = @diff(%K, 1)\n" +
                               "if @equal(%J, 2)\n%L = \" 3\"\n%M = x\nend\nuntil " + c.until +
                               "\ninfo done %J %K\n";
    EXPECT_EQ(test::Transcript(script), c.transcript) << c.until;
  }
}

}  // namespace
}  // namespace zr
