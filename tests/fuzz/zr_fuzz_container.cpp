// Fuzzer over the script container: as many bytes as stand before the input's first line
// feed follow it as the executable's image, and the rest is the script file. The section is looked
// for in the image, the script is loaded as the runtime loads it, packed and unpacked; every line
// must come out as the rules say.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "interpreter/text.h"
#include "platform/headless/headless_toolkit.h"
#include "platform/platform_error.h"
#include "platform/posix/posix_platform.h"
#include "startup/script.h"
#include "tests/fuzz/scratch.h"
#include "tools/zrtool/pack.h"

namespace zr::fuzz {

namespace {

[[noreturn]] void Fault(const std::string& what) {
  std::fprintf(stderr, "zr container fuzzer: %s\n", what.c_str());
  std::abort();
}

// The process of a runtime at a fixed path in the scratch directory.
class ScratchProcess : public Process {
 public:
  explicit ScratchProcess(std::string path) : path_(std::move(path)) {}
  std::string ExecutablePath() override { return path_; }
  std::vector<std::string> Arguments() override { return {}; }
  unsigned char RelaunchFlag() override { return 1; }

 private:
  std::string path_;
};

// The section by the rules: the bytes after the first start marker up to the first end
// marker of the whole image, when that one does not stand before the text.
std::string ExpectedSection(std::string_view image) {
  const std::string start = std::string("SO!#ZR") + static_cast<char>(0xB6);
  const size_t at = image.find(start);
  if (at == std::string_view::npos) return {};
  const size_t end = image.find("EO!#ZR");
  if (end == std::string_view::npos || end < at + start.size()) return {};
  return std::string(image.substr(at + start.size(), end - at - start.size()));
}

void CheckLines(const std::vector<std::string>& lines, std::string_view text) {
  std::string joined;
  for (const std::string& line : lines) {
    if (line.find_first_of(std::string_view("\0\r\n", 3)) != std::string::npos)
      Fault("a line holds a line break or a zero byte");
    joined += line;
  }
  // The lines hold every byte before the first zero byte that is no line break.
  std::string expected;
  for (char c : text.substr(0, text.find('\0')))
    if (c != '\r' && c != '\n') expected += c;
  if (joined != expected) Fault("the lines lose or add bytes");
}

void RunOne(std::string_view input) {
  EmptyScratch();
  const size_t cut = input.find('\n');
  const size_t imageLength =
      cut == std::string_view::npos ? input.size() : std::min(cut, input.size() - cut - 1);
  const std::string_view rest = cut == std::string_view::npos ? input : input.substr(cut + 1);
  const std::string image(rest.substr(0, imageLength));
  const std::string scriptFile(rest.substr(imageLength));

  if (ExtractSection(image, "ZR") != ExpectedSection(image)) Fault("the section differs");

  PosixFiles files;
  const std::string app = Scratch() + "/app.exe";
  files.WriteExecutable(app, image);
  files.WriteFile(Scratch() + "/app.dll", scriptFile);
  PosixIniFiles ini(files);
  std::ostream nowhere(nullptr);
  HeadlessToolkit toolkit(nowhere, nowhere, files);
  HeadlessShell shell(toolkit);
  ScratchProcess process(app);
  PosixClock clock;
  Platform platform{files, ini, shell, process, clock, toolkit};
  Interpreter in(platform, ScriptSource{ScriptFileFor(app, files.PathDelimiters()), true, true});
  if (in.source.scriptFile != Scratch() + "/app.dll")
    Fault("the script file is " + in.source.scriptFile);
  LoadScript(in);
  if (in.state.OwnImage != image) Fault("the image read differs");
  const std::vector<std::string> stored = SplitTextLines(scriptFile);
  CheckLines(stored, scriptFile);
  if (in.state.ScriptLines.size() != stored.size()) Fault("lines lost in loading");
  for (size_t i = 0; i < stored.size(); ++i) {
    const std::string_view line = in.state.ScriptLines[i];
    if (line.size() != stored[i].size() || ScrambleLine(line) != stored[i])
      Fault("a line does not unscramble one to one");
  }

  // The script file's bytes as a plain script: packed, every line comes back as it was.
  const std::vector<std::string> plain = SplitTextLines(scriptFile);
  const std::string packed = StoredScript(scriptFile);
  const std::vector<std::string> back = SplitTextLines(packed);
  if (back.size() != plain.size()) Fault("packing changes the number of lines");
  for (size_t i = 0; i < plain.size(); ++i)
    if (UnscrambleLine(back[i]) != plain[i]) Fault("a packed line does not come back");

  // Unpacking the image as the author's tool does.
  std::ostringstream out, err;
  Unpack(app, out, err);
}

}  // namespace

}  // namespace zr::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zr::fuzz::Scratch();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zr::fuzz::RunOne(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
