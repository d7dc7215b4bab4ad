// zrtool pack and unpack.
#include "tools/zrtool/pack.h"

#include <sys/stat.h>

#include <cstdlib>

#include "interpreter/text.h"
#include "platform/errors.h"
#include "platform/posix/posix_platform.h"
#include "startup/script.h"

namespace zr {

std::string RuntimePath() {
  if (const char* runtime = std::getenv("ZR_RUNTIME"); runtime != nullptr && *runtime != '\0') return runtime;
  PosixProcess self(0, nullptr);
  const std::string tool = self.ExecutablePath();
  const size_t slash = tool.rfind('/');
  return (slash == std::string::npos ? std::string() : tool.substr(0, slash + 1)) + "zr";
}

std::string PackedScriptPath(const std::string& output) { return ScriptFileFor(output, "/"); }

namespace {

// The stored form of a plain script: each line scrambled, lines ended by CR LF.
std::string StoredScript(const std::string& plain) {
  std::string stored;
  for (const std::string& line : SplitTextLines(plain)) stored += ScrambleLine(line) + "\r\n";
  return stored;
}

}  // namespace

int Pack(const std::string& script, const std::string& output, const PackOptions& options,
         std::ostream& err) {
  PosixFiles files;
  try {
    const std::string plain = files.ReadFile(script);
    std::string image = files.ReadFile(RuntimePath());
    if (options.embed) image += SectionStartMarker("ZR") + StoredScript(plain) + SectionEndMarker("ZR");
    files.WriteFile(output, image);
    ::chmod(output.c_str(), 0755);
    files.WriteFile(PackedScriptPath(output), StoredScript(plain));
  } catch (const PlatformError& error) {
    err << "zrtool pack: " << error.Message() << "\n";
    return 2;
  }
  return 0;
}

int Unpack(const std::string& file, std::ostream& out, std::ostream& err) {
  PosixFiles files;
  std::string bytes;
  try {
    bytes = files.ReadFile(file);
  } catch (const PlatformError& error) {
    err << "zrtool unpack: " << error.Message() << "\n";
    return 2;
  }
  const std::string section = ExtractSection(bytes, "ZR");
  const bool executable = bytes.starts_with("\x7f" "ELF");
  for (const std::string& line : SplitTextLines(executable ? section : bytes)) out << UnscrambleLine(line) << "\n";
  return 0;
}

}  // namespace zr
