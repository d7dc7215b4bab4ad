// A temporary directory for the tests that use real files.
#pragma once

#include <string>

namespace zr::test {

// A fresh directory under the host's directory for temporary files, removed with its
// contents.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  // The full path of [name] inside the directory ("\" joins them on Windows, "/" elsewhere).
  std::string File(const std::string& name) const;
  // Writes [bytes] to [name] inside the directory; returns its full path.
  std::string Write(const std::string& name, const std::string& bytes) const;
  // The content of [name] inside the directory.
  std::string Read(const std::string& name) const;

 private:
  std::string path_;
};

}  // namespace zr::test
