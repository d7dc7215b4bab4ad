// What the system needs of its own process: where its executable is and what it was given.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zr {

class Process {
 public:
  virtual ~Process() = default;
  // The full path of the running executable.
  virtual std::string ExecutablePath() = 0;
  // The command-line arguments after the program name.
  virtual std::vector<std::string> Arguments() = 0;
  // The relaunch flag stored in the executable's image as loaded: zero switches the
  // read-only relaunch off.
  virtual unsigned char RelaunchFlag() = 0;
  // The lowest address of the calling thread's stack that the thread may grow down to, or
  // 0 when the platform cannot tell.
  virtual std::uintptr_t StackLimit() { return 0; }
};

}  // namespace zr
