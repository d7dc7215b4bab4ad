// Fuzzer over the author's tools: the input is a plain script. The checker reads it (every
// diagnostic must stand inside its line, in line order, and the check must take time in
// proportion to the input), zrtool's pack makes a package of it with a scratch runtime, and
// unpack gives its lines back as they were.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "interpreter/text.h"
#include "startup/script.h"
#include "tests/fuzz/scratch.h"
#include "tools/zrtool/check.h"
#include "tools/zrtool/pack.h"

namespace zr::fuzz {

namespace {

// A check slower than this, and slower than this much a byte of the input, is slower than
// its input's length allows: some line is read more than once.
constexpr auto kSlowCheck = std::chrono::milliseconds(200);
constexpr auto kSlowCheckPerByte = std::chrono::microseconds(20);

[[noreturn]] void Fault(const std::string& what) {
  std::fprintf(stderr, "zr check fuzzer: %s\n", what.c_str());
  std::abort();
}

// Every diagnostic of [lines] stands on one of them, inside it, in line order, and so does
// its fix.
void CheckPlaces(const std::vector<std::string>& lines, const std::vector<Diagnostic>& found) {
  std::int32_t last = 1;
  const auto inside = [&lines](std::int32_t line, std::int32_t column, std::int32_t length) {
    const auto size = static_cast<std::int64_t>(lines[static_cast<size_t>(line) - 1].size());
    return column >= 1 && length >= 0 && column - 1 + std::int64_t{length} <= size;
  };
  for (const Diagnostic& d : found) {
    if (d.line < last || d.line > static_cast<std::int32_t>(lines.size()))
      Fault("a diagnostic of line " + std::to_string(d.line) + " stands out of line order");
    last = d.line;
    if (!inside(d.line, d.column, d.length))
      Fault("line " + std::to_string(d.line) + ": \"" + d.message + "\" stands at column " +
            std::to_string(d.column) + " for " + std::to_string(d.length) + " bytes");
    if (d.message.empty()) Fault("a diagnostic without a message");
    if (d.fix && (d.fix->title.empty() || !inside(d.line, d.fix->column, d.fix->length)))
      Fault("line " + std::to_string(d.line) + ": the fix of \"" + d.message +
            "\" stands outside the line");
  }
}

void RunOne(std::string_view input) {
  EmptyScratch();
  const std::string plain(input);
  const std::vector<std::string> lines = SplitTextLines(plain);

  GuardedFiles files;
  const auto start = std::chrono::steady_clock::now();
  const std::vector<Diagnostic> found = CheckScript(plain, Scratch(), files);
  const auto took = std::chrono::steady_clock::now() - start;
  if (took > kSlowCheck && took > kSlowCheckPerByte * input.size())
    Fault("the check of " + std::to_string(input.size()) + " bytes took " +
          std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()) +
          " ms");
  CheckPlaces(lines, found);

  // Packed with a runtime of the scratch directory, the script file gives its lines back.
  const std::string script = Scratch() + "/setup.zr";
  const std::string runtime = Scratch() + "/runtime";
  files.WriteFile(script, plain);
  files.WriteExecutable(runtime,
                        "\x7f"
                        "ELF runtime " +
                            RuntimeMark());
  PackOptions options;
  options.runtime = runtime;
  options.force = true;
  std::ostringstream err;
  const std::string output = Scratch() + "/dist/setup";
  if (Pack(script, output, options, err) != 0) Fault("pack failed: " + err.str());
  std::string expected;
  for (const std::string& line : lines) expected += line + "\n";
  std::ostringstream unpacked;
  if (Unpack(PackedScriptPath(output), unpacked, err) != 0) Fault("unpack failed: " + err.str());
  if (unpacked.str() != expected) Fault("the unpacked lines differ from the script's");
  // The runtime holds no section: its lines are none.
  std::ostringstream none;
  if (Unpack(output, none, err) != 0 || !none.str().empty())
    Fault("a runtime without a section unpacks to lines");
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
