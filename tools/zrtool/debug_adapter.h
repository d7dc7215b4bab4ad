// zrtool debug: a debug adapter (the Debug Adapter Protocol) on the headless runner. The
// script runs as zrtool test runs it, with the same actions, on the one thread that also
// reads the client's requests: while the script is stopped the adapter waits for them, and
// while it runs the adapter looks for them between lines.
#pragma once

#include <functional>
#include <istream>
#include <ostream>

namespace zr {

// Serves the protocol on [in] and [out] until the client disconnects or [in] ends;
// [waiting] tells, without waiting, whether [in] has something to read. Returns zrtool
// debug's exit status: 0.
int ServeDebugAdapter(std::istream& in, std::ostream& out, std::function<bool()> waiting);

// ServeDebugAdapter on the process's standard input and output.
int DebugOnStandardStreams();

}  // namespace zr
