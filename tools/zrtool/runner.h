// The headless test runner: a plain script run as the runtime would run it, with the
// user's actions taken from the command line and everything shown written as a transcript.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "interpreter/state.h"

namespace zr {

// Runs [script] with [actions]; transcript lines go to [out], usage errors to [err].
// Returns the exit status: the script's own, or 2 for a usage error.
int RunTest(const std::string& script, const std::vector<std::string>& actions, std::ostream& out,
            std::ostream& err);

// The --dump lines for the window and every control in ControlTable.
std::vector<std::string> DumpLines(Interpreter& in);

}  // namespace zr
