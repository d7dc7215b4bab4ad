// What the system needs of its own process: where its executable is and what it was given.
#pragma once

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
};

}  // namespace zr
