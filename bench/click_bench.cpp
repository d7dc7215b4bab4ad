// zr_bench_click: the cost of button clicks inside one process, each click a run from a label
// as the runtime makes it: the script file read again (and, for a packed program, the section
// of the executable), its lines unscrambled, passed over up to the label, the section run.
//   zr_bench_click EXECUTABLE SCRIPT_FILE PACKED LABEL CLICKS [OTHER]
// EXECUTABLE is the program whose own bytes hold the section (a packed runtime); PACKED 1
// reads the section and unscrambles the lines, 0 reads a plain script as zrtool test does.
// With OTHER, the script file is replaced by the other version before every second click,
// outside the timed part, so that every click meets a changed script.
// Prints the fastest and the median microseconds of one click.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "interpreter/errors.h"
#include "platform/headless/headless_toolkit.h"
#include "platform/posix/posix_platform.h"
#include "run/run.h"

namespace {

// The process of the packed program: its executable is the one named, not this program.
class PackedProcess : public zr::PosixProcess {
 public:
  explicit PackedProcess(std::string executable)
      : zr::PosixProcess(0, nullptr), executable_(std::move(executable)) {}
  std::string ExecutablePath() override { return executable_; }

 private:
  std::string executable_;
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::cerr << "usage: zr_bench_click EXECUTABLE SCRIPT_FILE PACKED LABEL CLICKS [OTHER]\n";
    return 2;
  }
  const std::string executable = argv[1], script = argv[2], label = argv[4];
  const bool packed = std::string(argv[3]) == "1";
  const int clicks = std::atoi(argv[5]);
  std::vector<std::string> versions;
  if (argc > 6) versions = {ReadAll(script), ReadAll(argv[6])};

  zr::PosixFiles files;
  zr::PosixIniFiles ini(files);
  PackedProcess process(executable);
  zr::PosixClock clock;
  std::ostream quiet(nullptr);
  zr::HeadlessToolkit toolkit(quiet, std::cerr, files);
  zr::HeadlessShell shell(toolkit);
  zr::Platform platform{files, ini, shell, process, clock, toolkit};
  zr::Interpreter in(platform, zr::ScriptSource{script, packed, packed});

  const auto run = [&](const std::string& from) {
    const auto status = zr::RunStep(in, zr::RunPlace::ButtonRun, [&] { zr::Start(in, from); });
    if (status) {
      std::cerr << "zr_bench_click: the run ended the program\n";
      std::exit(1);
    }
  };
  run("");
  std::vector<double> micros;
  for (int i = 0; i < clicks; ++i) {
    if (!versions.empty()) WriteAll(script, versions[static_cast<size_t>((i + 1) % 2)]);
    const auto start = std::chrono::steady_clock::now();
    run(label);
    const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
    micros.push_back(took.count());
  }
  if (!versions.empty()) WriteAll(script, versions[0]);
  std::sort(micros.begin(), micros.end());
  std::printf("%d %.3f %.3f\n", clicks, micros.front(), micros[micros.size() / 2]);
  return 0;
}
