// Test helpers around the headless runner.
#include "tests/unit/harness.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/zrtool/runner.h"

namespace zr::test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zr-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Tests may leave read-only files and directories behind; make them removable first.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  }
  std::filesystem::remove_all(path_, ignored);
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

std::string TranscriptIn(const TempDir& dir, const std::string& script,
                         const std::vector<std::string>& actions) {
  const std::string file = dir.Write("test.zr", script);
  std::ostringstream out;
  std::ostringstream err;
  RunTest(file, actions, out, err);
  return out.str();
}

std::string Transcript(const std::string& script, const std::vector<std::string>& actions) {
  TempDir dir;
  return TranscriptIn(dir, script, actions);
}

std::string Eval(const std::string& expression) {
  const std::string transcript = Transcript("%Z = " + expression + "\r\ninfo <%Z>\r\n");
  const std::string firstLine = transcript.substr(0, transcript.find('\n'));
  if (firstLine.starts_with("info: <") && firstLine.ends_with(">"))
    return firstLine.substr(7, firstLine.size() - 8);
  return firstLine;
}

}  // namespace zr::test
