// Test helpers: whole scripts run through the headless runner in a temporary directory,
// and single expressions evaluated the same way.
#pragma once

#include <string>
#include <vector>

#include "platform/platform_error.h"
#include "tests/common/temp_dir.h"

namespace zr::test {

// The transcript of [script] run with [actions] (the script is written to a temporary
// directory as test.zr and run from there), and the runner's exit status line included.
std::string Transcript(const std::string& script, const std::vector<std::string>& actions = {});
// The same in a given directory, for tests that prepare files beside the script.
std::string TranscriptIn(const TempDir& dir, const std::string& script,
                         const std::vector<std::string>& actions = {});
// The message of the platform error that [action] raises, or "(none)" when it raises none.
template <typename Action>
std::string PlatformMessage(Action action) {
  try {
    action();
  } catch (const PlatformError& error) {
    return error.Message();
  }
  return "(none)";
}

// The value of [expression] assigned to a variable, or the first transcript line when the
// run ended otherwise (such as "error: ERROR - ...\r\nLine: 1").
std::string Eval(const std::string& expression);

// An expression and what Eval gives for it.
struct EvalCase {
  std::string expression;
  std::string expected;
};
// Checks every case, naming the expression of each one that fails.
void ExpectAll(const std::vector<EvalCase>& cases);
// What Eval gives for a script error with [message] on the first line.
std::string EvalError(const std::string& message);

}  // namespace zr::test
