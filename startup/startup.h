// The start-up sequence of the runtime: the read-only relaunch and the self-replacement
// protocol, before any window exists.
#pragma once

#include "interpreter/state.h"

namespace zr {

// Runs the start-up sequence; true when the program must end now (another executable
// has been started to take over).
bool StartupSequence(Interpreter& in);

}  // namespace zr
