// Runs one after another on a script file that changes between them: every run reads the
// file again, and what was worked out from the lines serves only a run whose lines are the
// same. Real files, the headless toolkit, the runs as clicks start them.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "interpreter/errors.h"
#include "platform/headless/fixed_clock.h"
#include "platform/headless/headless_toolkit.h"
#include "platform/native/native.h"
#include "run/run.h"
#include "startup/script.h"
#include "tests/common/temp_dir.h"

namespace zr {
namespace {

// A runtime installed in a temporary directory: its executable holds [section] between the
// markers, and its script file beside it is written by the test, scrambled or plain.
class Installed : public Process {
 public:
  Installed(const test::TempDir& dir, const std::string& section)
      : path_(dir.Write("app",
                        "\x7f"
                        "ELF " +
                            SectionStartMarker("zr") + section + SectionEndMarker("zr") +
                            " rest")) {}
  std::string ExecutablePath() override { return path_; }
  std::vector<std::string> Arguments() override { return {}; }
  unsigned char RelaunchFlag() override { return 1; }

 private:
  std::string path_;
};

class ScriptVersionTest : public ::testing::TestWithParam<bool> {
 protected:
  ScriptVersionTest()
      : process_(dir_, ScrambleLine("info from the section") + "\r\n"),
        toolkit_(out_, out_, files_),
        shell_(toolkit_),
        platform_{files_, ini_, shell_, process_, clock_, toolkit_},
        in_(platform_, ScriptSource{dir_.File("app.dll"), Packed(), Packed()}) {}

  bool Packed() const { return GetParam(); }

  // Writes the script file: [lines], each ended by [end], scrambled for a packed program.
  void WriteScript(const std::vector<std::string>& lines, const std::string& end = "\r\n") {
    std::string stored;
    for (const std::string& line : lines) stored += (Packed() ? ScrambleLine(line) : line) + end;
    dir_.Write("app.dll", stored);
  }

  // The transcript of one run from [label] (from the top when empty).
  std::string Run(const std::string& label) {
    out_.str("");
    const auto status = RunStep(in_, RunPlace::ButtonRun, [&] { Start(in_, label); });
    if (status) out_ << "ended: " << *status << "\n";
    return out_.str();
  }

  test::TempDir dir_;
  NativeFiles files_;
  NativeIniFiles ini_{files_};
  Installed process_;
  FixedClock clock_{LocalTime{}};
  std::ostringstream out_;
  HeadlessToolkit toolkit_;
  HeadlessShell shell_;
  Platform platform_;
  Interpreter in_;
};

TEST_P(ScriptVersionTest, EveryRunSeesTheScriptFileAsItIsThen) {
  WriteScript({"%A = 0", ":b", "%A = @sum(%A, 1)", "info one %A"});
  EXPECT_EQ(Run(""), "");
  EXPECT_EQ(Run("b"), "info: one 1\n");
  EXPECT_EQ(Run("b"), "info: one 2\n");
  // The same length, one byte changed.
  WriteScript({"%A = 0", ":b", "%A = @sum(%A, 1)", "info two %A"});
  EXPECT_EQ(Run("b"), "info: two 3\n");
  // The label further down, and a line that fails where an unchanged one stood.
  WriteScript({"%A = 0", "rem", ":c", "info c", ":b", "info three %A", "%A = @diff(%A, x)"});
  EXPECT_EQ(Run("b"), "info: three 3\ntoolkit-error: 'x' is not a valid integer value.\n");
  EXPECT_EQ(Run("c"), "info: c\n");
  // The same lines with other line breaks.
  WriteScript({"%A = 0", "rem", ":c", "info c", ":b", "info three %A"}, "\n");
  EXPECT_EQ(Run("b"), "info: three 3\n");
  EXPECT_EQ(Run("nowhere"), "");
  // A removed script file fails the next run, and a new one counts again.
  files_.DeleteFile(dir_.File("app.dll"));
  EXPECT_EQ(Run("b"), "toolkit-error: Cannot open file " + dir_.File("app.dll") + ".\n");
  WriteScript({":b", "info back %A"});
  EXPECT_EQ(Run("b"), "info: back 3\n");
  WriteScript({});
  EXPECT_EQ(Run("b"), "");
  EXPECT_EQ(in_.state.ScriptLines.size(), 0u);
}

// What was worked out for a line holds nothing of a run: variables are looked up when the
// line runs, and an error is found again at each run that reaches it.
TEST_P(ScriptVersionTest, AKeptLineDependsOnNothingOfTheRunThatWorkedItOut) {
  WriteScript({"button b;1;1;10;10;B", ":b", "info %Q", "%Q = @sum(%Q, 1)", "info @len(%Q"});
  EXPECT_EQ(Run("b"), "error: ERROR - Variable \"Q\" not found\\r\\nLine: 3\nended: 0\n");
  WriteScript({"button b;1;1;10;10;B", ":b", "%Q = 1", "%Q = @sum(%Q, 1)", "info @len(%Q"});
  EXPECT_EQ(Run("b"),
            "error: ERROR - Syntax error - too few/many parenthesis\\r\\nLine: 5\nended: 0\n");
  EXPECT_EQ(Run("b"),
            "error: ERROR - Syntax error - too few/many parenthesis\\r\\nLine: 5\nended: 0\n");
  WriteScript({"button b;1;1;10;10;B", ":b", "info %Q"});
  EXPECT_EQ(Run("b"), "info: 2\n");
}

INSTANTIATE_TEST_SUITE_P(PlainAndPacked, ScriptVersionTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Packed" : "Plain"; });

}  // namespace
}  // namespace zr
