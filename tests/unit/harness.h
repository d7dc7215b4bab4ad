// Test helpers: whole scripts run through the headless runner in a temporary directory,
// and single expressions evaluated the same way.
#pragma once

#include <string>
#include <vector>

#include "platform/errors.h"

namespace zr::test {

// A fresh directory under the system's temporary directory, removed with its contents.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  // The full path of [name] inside the directory.
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  // Writes [bytes] to [name] inside the directory; returns its full path.
  std::string Write(const std::string& name, const std::string& bytes) const;
  // The content of [name] inside the directory.
  std::string Read(const std::string& name) const;

 private:
  std::string path_;
};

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

}  // namespace zr::test
