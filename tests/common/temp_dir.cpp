// The temporary directory of the tests, made and removed through the host services.
#include "tests/common/temp_dir.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/host.h"

namespace zr::test {

TempDir::TempDir() {
  const std::optional<std::string> made = MakeTemporaryDirectory("zr-test-");
  if (!made) throw std::runtime_error("cannot create a temporary directory");
  path_ = *made;
}

// Tests may leave read-only files and directories behind; they go too.
TempDir::~TempDir() { RemoveTree(path_); }

std::string TempDir::File(const std::string& name) const {
  return path_ + HostPathDelimiters().front() + name;
}

std::string TempDir::Write(const std::string& name, const std::string& bytes) const {
  const std::string file = File(name);
  std::ofstream(file, std::ios::binary) << bytes;
  return file;
}

std::string TempDir::Read(const std::string& name) const {
  std::ifstream in(File(name), std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

}  // namespace zr::test
