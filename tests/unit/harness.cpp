// Test helpers around the headless runner.
#include "tests/unit/harness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/zrtool/runner.h"

namespace zr::test {

std::string TranscriptIn(const TempDir& dir, const std::string& script,
                         const std::vector<std::string>& actions) {
  const std::string file = dir.Write("test.zr", script);
  std::ostringstream out;
  std::ostringstream err;
  // Only the transcript is returned; what the runner writes to the error stream is dropped.
  RunTest(file, actions, out, err);
  return out.str();
}

std::string Transcript(const std::string& script, const std::vector<std::string>& actions) {
  TempDir dir;
  return TranscriptIn(dir, script, actions);
}

std::string Eval(const std::string& expression) {
  // The angle brackets keep blanks at either end of the value visible.
  const std::string transcript = Transcript("%Z = " + expression + "\r\ninfo <%Z>\r\n");
  const std::string firstLine = transcript.substr(0, transcript.find('\n'));
  // "info: <" has 7 characters and the closing bracket makes 8: "info: <12>" is 10 long, so 2
  // characters from position 7 give "12".
  if (firstLine.starts_with("info: <") && firstLine.ends_with(">"))
    return firstLine.substr(7, firstLine.size() - 8);
  return firstLine;
}

void ExpectAll(const std::vector<EvalCase>& cases) {
  for (const EvalCase& c : cases) EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
}

// The backslashes are literal: the transcript shows a line break as \r\n in text, so the message
// stays on one line.
std::string EvalError(const std::string& message) { return "error: " + message + "\\r\\nLine: 1"; }

}  // namespace zr::test
