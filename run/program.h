// The program entry: the start-up sequence, the hidden window, the first run, the window
// shown, and the exit statuses.
#pragma once

#include <optional>

#include "interpreter/state.h"

namespace zr {

// How the program starts: as the runtime (with the relaunch and replacement steps), or in
// the headless runner, which only makes the script's directory the current directory.
enum class StartupKind { Runtime, Runner };

// Runs the start-up sequence and the first run, then shows the window. Returns the exit
// status when the program has already ended, or nothing when the event loop is to follow.
std::optional<int> StartProgram(Interpreter& in, StartupKind kind);
// StartProgram, then the event loop; the program's exit status.
int RunProgram(Interpreter& in);

}  // namespace zr
