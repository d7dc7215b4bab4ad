// The shell's "open": start a program or open a document with its associated program.
#pragma once

#include <string>

namespace zr {

// How the started program's window should first appear.
enum class WindowMode { Normal, Hidden, Maximized, Minimized };

class Shell {
 public:
  virtual ~Shell() = default;
  // Opens [file] with [parameters] in [directory] (empty: the shell chooses) and [mode].
  // Returns at once; failures are not reported.
  virtual void Open(const std::string& file, const std::string& parameters,
                    const std::string& directory, WindowMode mode) = 0;
};

}  // namespace zr
