// The table of command words, which no transcript shows: every row prepares only fields it
// cuts; and what a run tells a watcher of its lines. The loop's behaviour is shown by the
// transcripts in tests/scripts/core.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "interpreter/errors.h"
#include "platform/headless/fixed_clock.h"
#include "platform/headless/headless_toolkit.h"
#include "platform/native/native.h"
#include "run/commands.h"
#include "run/run.h"
#include "tests/common/temp_dir.h"

namespace zr {
namespace {

TEST(Interpreter, CommandTableRowsAreWellFormed) {
  for (const CommandRow& row : CommandTable()) {
    EXPECT_LE(row.fieldCount, 6) << row.word;
    for (const Prepare& step : row.steps) {
      EXPECT_GE(step.field, 1) << row.word;
      EXPECT_LE(step.field, row.fieldCount) << row.word;
    }
  }
}

// Writes down what it is told: "b3" before line 3 where lines run, "b3-" where they are passed
// over, "a3" after it.
class Recorder : public LineWatcher {
 public:
  void Before(Interpreter&, std::int32_t index, bool running) override {
    told << " b" << index << (running ? "" : "-");
  }
  void After(Interpreter&, std::int32_t index) override { told << " a" << index; }
  std::ostringstream told;
};

// The runs of [script] from the top, then from each of [labels], with a watcher: what it was
// told, and how each run ended.
std::string Watched(const std::string& script, const std::vector<std::string>& labels = {}) {
  test::TempDir dir;
  NativeFiles files;
  NativeIniFiles ini(files);
  NativeProcess process(0, nullptr);
  FixedClock clock(LocalTime{});
  std::ostringstream out;
  HeadlessToolkit toolkit(out, out, files);
  HeadlessShell shell(toolkit);
  Platform platform{files, ini, shell, process, clock, toolkit};
  Interpreter in(platform, ScriptSource{dir.Write("s.zr", script), false, false});
  Recorder recorder;
  in.watcher = &recorder;
  std::vector<std::string> runs = {""};
  runs.insert(runs.end(), labels.begin(), labels.end());
  for (const std::string& label : runs) {
    recorder.told << " |";
    const std::optional<int> status = RunStep(in, RunPlace::ButtonRun, [&] { Start(in, label); });
    if (status) recorder.told << " ended " << *status;
  }
  return recorder.told.str();
}

// Before comes for every line the run meets, with whether it runs, After for every line that
// was handled while the run goes on: the loop's lines on each pass (the second in the form of
// a line that has run), not the label line that ends a run from the top, nor the line whose
// error ends the run; the lines passed over up to a clicked label too.
TEST(Interpreter, TellsAWatcherOfTheLinesItMeets) {
  const std::string script =
      "%A = 0\nif @equal(%A, 1)\ninfo no\nend\nrepeat\n%A = @sum(%A, 1)\nuntil @equal(%A, 2)\n"
      ":b\ninfo b %A\n:c\n%A = x\n%B = @sum(%A, 1)\n";
  EXPECT_EQ(Watched(script, {"b", "c"}),
            " | b0 a0 b1 a1 b2- a2 b3- a3 b4 a4 b5 a5 b6 a6 b5 a5 b6 a6 b7"
            " | b0- a0 b1- a1 b2- a2 b3- a3 b4- a4 b5- a5 b6- a6 b7- a7 b8 a8 b9 a9 b10- a10 b11-"
            " a11"
            " | b0- a0 b1- a1 b2- a2 b3- a3 b4- a4 b5- a5 b6- a6 b7- a7 b8- a8 b9- a9 b10 a10 b11"
            " ended 0");
}

}  // namespace
}  // namespace zr
