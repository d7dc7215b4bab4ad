// zrtool pack, unpack and run: a copy of the runtime with the scrambled script file beside
// it, the way back to the plain lines, and a plain script run from a temporary package.
#include "tools/zrtool/pack.h"

#include <cstdlib>
#include <filesystem>

#include "interpreter/text.h"
#include "platform/common/relaunch_flag.h"
#include "platform/errors.h"
#include "platform/host.h"
#include "platform/native.h"
#include "startup/script.h"

namespace zr {

std::string RuntimePath() {
  if (const char* runtime = std::getenv("ZR_RUNTIME"); runtime != nullptr && *runtime != '\0')
    return runtime;
  NativeProcess self(0, nullptr);
  const std::string tool = self.ExecutablePath();
  const size_t cut = tool.find_last_of(HostPathDelimiters());
  const std::string directory = cut == std::string::npos ? std::string() : tool.substr(0, cut + 1);
  // The installed place comes first: an installed zrtool shares its directory with other
  // programs, one of which might be called zr; the build directory has no such place.
  const std::string installed = directory + ExecutableName(ZR_INSTALLED_RUNTIME);
  std::error_code ignored;
  if (std::filesystem::is_regular_file(installed, ignored)) return installed;
  return directory + ExecutableName("zr");
}

std::string PackedScriptPath(const std::string& output) {
  return ScriptFileFor(output, HostPathDelimiters());
}

std::string StoredScript(const std::string& plain) {
  std::string stored;
  for (const std::string& line : SplitTextLines(plain)) stored += ScrambleLine(line) + "\r\n";
  return stored;
}

// A DOS header ("MZ") whose field at 0x3C leads to the signature of a PE header.
bool IsWindowsImage(std::string_view image) {
  if (image.size() < 0x40 || !image.starts_with("MZ")) return false;
  std::size_t header = 0;
  for (int i = 3; i >= 0; --i)
    header = (header << 8) | static_cast<unsigned char>(image[0x3C + static_cast<std::size_t>(i)]);
  return header <= image.size() - 4 && image.substr(header, 4) == std::string_view("PE\0\0", 4);
}

bool IsElfImage(std::string_view image) {
  return image.starts_with(
      "\x7f"
      "ELF");
}

// A Windows image carries the flag in its DOS header; any other image behind the marker.
bool ClearRelaunchFlag(std::string& image) {
  if (IsWindowsImage(image)) {
    if (image.size() <= kDosHeaderFlagOffset) return false;
    image[kDosHeaderFlagOffset] = '\0';
    return true;
  }
  const std::string_view marker = kElfRelaunchMarker;
  const size_t at = image.find(marker);
  if (at == std::string::npos || at + marker.size() >= image.size()) return false;
  if (image.find(marker, at + 1) != std::string::npos) return false;
  image[at + marker.size()] = '\0';
  return true;
}

int Pack(const std::string& script, const std::string& output, const PackOptions& options,
         std::ostream& err) {
  NativeFiles files;
  try {
    const std::string plain = files.ReadFile(script);
    const std::string runtime = options.runtime.empty() ? RuntimePath() : options.runtime;
    std::string image = files.ReadFile(runtime);
    // The flag is looked for in the runtime's own bytes, before any script is appended.
    if (options.noRelaunch && !ClearRelaunchFlag(image)) {
      err << "zrtool pack: " << runtime << " carries no relaunch flag that can be switched off\n";
      return 2;
    }
    if (options.embed)
      image += SectionStartMarker("ZR") + StoredScript(plain) + SectionEndMarker("ZR");
    files.WriteExecutable(output, image);
    files.WriteFile(PackedScriptPath(output), StoredScript(plain));
  } catch (const PlatformError& error) {
    err << "zrtool pack: " << error.Message() << "\n";
    return 2;
  }
  return 0;
}

int Unpack(const std::string& file, std::ostream& out, std::ostream& err) {
  NativeFiles files;
  std::string bytes;
  try {
    bytes = files.ReadFile(file);
  } catch (const PlatformError& error) {
    err << "zrtool unpack: " << error.Message() << "\n";
    return 2;
  }
  // An executable holds its script as a section; anything else is a script file.
  const bool executable = IsElfImage(bytes) || IsWindowsImage(bytes);
  const std::string text = executable ? ExtractSection(bytes, "ZR") : bytes;
  for (const std::string& line : SplitTextLines(text)) out << UnscrambleLine(line) << "\n";
  return 0;
}

namespace {

// The name the temporary package of [script] gets: the script's file name without its
// extension, or "script" when nothing is left.
std::string PackageName(const std::string& script) {
  const size_t cut = script.find_last_of(HostPathDelimiters());
  std::string name = cut == std::string::npos ? script : script.substr(cut + 1);
  if (const size_t point = name.rfind('.'); point != std::string::npos) name.resize(point);
  return name.empty() ? "script" : name;
}

}  // namespace

int RunScript(const std::string& script, std::ostream& err) {
  const std::optional<std::string> directory = MakeTemporaryDirectory("zrtool-run-");
  if (!directory) {
    err << "zrtool run: cannot create a temporary directory\n";
    return 2;
  }
  const std::string package =
      *directory + HostPathDelimiters().front() + ExecutableName(PackageName(script));
  PackOptions options;
  options.noRelaunch = true;
  if (const int status = Pack(script, package, options, err); status != 0) {
    RemoveTree(*directory);
    return status;
  }
  std::string problem;
  const std::optional<int> status = RunAndWait(package, {}, problem);
  RemoveTree(*directory);
  if (!status) {
    err << "zrtool run: cannot start " << package << ": " << problem << "\n";
    return 2;
  }
  return *status;
}

}  // namespace zr
