// zrtool pack, unpack and run: a copy of the runtime with the scrambled script file beside
// it, the way back to the plain lines, and a plain script run from a package beside it.
#include "tools/zrtool/pack.h"

#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <optional>
#include <random>
#include <sstream>
#include <vector>

#include "interpreter/text.h"
#include "platform/common/boxes.h"
#include "platform/common/relaunch_flag.h"
#include "platform/host.h"
#include "platform/native/native.h"
#include "startup/script.h"
#include "tools/zrtool/check.h"

namespace zr {

namespace {

// The directory of the running zrtool, with its last delimiter.
std::string ToolDirectory() {
  NativeProcess self(0, nullptr);
  const std::string tool = self.ExecutablePath();
  const size_t cut = tool.find_last_of(HostPathDelimiters());
  return cut == std::string::npos ? std::string() : tool.substr(0, cut + 1);
}

bool IsFile(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::is_regular_file(path, ignored);
}

// The installed runtime and the zr beside zrtool. The installed place comes first: an
// installed zrtool shares its directory with other programs, one of which might be called
// zr; the build directory has no such place.
std::vector<std::string> NativeRuntimePlaces(const std::string& directory) {
  return {directory + ExecutableName(ZR_INSTALLED_RUNTIME), directory + ExecutableName("zr")};
}

}  // namespace

std::string RuntimePath() {
  if (const char* runtime = std::getenv("ZR_RUNTIME"); runtime != nullptr && *runtime != '\0')
    return runtime;
  const std::string directory = ToolDirectory();
  std::vector<std::string> places = NativeRuntimePlaces(directory);
#ifdef _WIN32
  // The zip for Windows holds the runtimes by architecture only.
  for (const std::string& place : TargetRuntimePlaces("windows")) places.push_back(place);
#endif
  for (const std::string& place : places)
    if (IsFile(place)) return place;
  return directory + ExecutableName("zr");
}

std::vector<std::string> TargetRuntimePlaces(std::string_view target) {
  const std::string directory = ToolDirectory();
  if (target == "linux") {
    std::vector<std::string> places;
    // zrtool.exe has no Linux runtime of its own.
#ifndef _WIN32
    places = NativeRuntimePlaces(directory);
#endif
    return places;
  }
  const std::string arch = target == "windows" ? "i686" : "x86_64";
  std::vector<std::string> places = {
      directory + "windows/" + arch + "/zr.exe",
      directory + ZR_INSTALLED_WINDOWS_RUNTIMES + "/" + arch + "/zr.exe"};
#ifdef _WIN32
#ifdef _WIN64
  if (arch == "x86_64") places.push_back(directory + "zr.exe");
#else
  if (arch == "i686") places.push_back(directory + "zr.exe");
#endif
#endif
  return places;
}

bool IsRuntimeImage(std::string_view image, std::string& problem) {
  const bool windows = IsWindowsImage(image);
  if (!windows && !IsElfImage(image)) {
    problem = "it is no program (neither an ELF nor a Windows executable)";
    return false;
  }
  if (image.find(RuntimeMark()) == std::string_view::npos) {
    problem = std::string("it is ") + (windows ? "a Windows" : "an ELF") +
              " program without the mark of a zr runtime";
    return false;
  }
  return true;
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

namespace {

// The directory part of [path], without its last delimiter: "." when there is none.
std::string DirectoryOf(const std::string& path) {
  const size_t cut = path.find_last_of(HostPathDelimiters());
  return cut == std::string::npos ? "." : path.substr(0, cut);
}

// Whether [a] and [b] name one existing file.
bool SameFile(const std::string& a, const std::string& b) {
  const std::optional<std::string> first = FullPath(a);
  return first && first == FullPath(b);
}

// What a package holds, made from the plain script: the runtime's image and the stored
// script file.
struct PackageBytes {
  std::string image;
  std::string scriptFile;
};

// Reads the plain [script] and the runtime and makes the package's bytes; the script is
// checked first unless [options] say not. Problems go to [err] after [command]; nothing
// comes back then, with the exit status in [status].
std::optional<PackageBytes> MakePackage(const std::string& script, const PackOptions& options,
                                        std::ostream& err, int& status) {
  const std::string& command = options.command;
  status = 2;
  std::string problem;
  const std::optional<std::string> plain = ReadHostFile(script, problem);
  if (!plain) {
    err << command << ": cannot read the script " << script << ": " << problem << "\n";
    return std::nullopt;
  }
  if (options.check) {
    NativeFiles files;
    const std::vector<Diagnostic> diagnostics = CheckScript(*plain, DirectoryOf(script), files);
    for (const Diagnostic& diagnostic : diagnostics)
      err << FormatDiagnostic(script, diagnostic) << "\n";
    if (HasError(diagnostics) && !options.force) {
      err << command << ": " << script
          << " has errors, so nothing is packed (--force packs it all the same)\n";
      status = 1;
      return std::nullopt;
    }
  }
  std::string runtime = options.runtime;
  if (runtime.empty() && !options.target.empty()) {
    const std::vector<std::string> places = TargetRuntimePlaces(options.target);
    for (const std::string& place : places) {
      if (IsFile(place)) {
        runtime = place;
        break;
      }
    }
    if (runtime.empty()) {
      err << command << ": there is no runtime for --target " << options.target;
      if (places.empty()) {
        err << " beside this zrtool; give its file with --runtime\n";
      } else {
        err << ": looked for";
        for (const std::string& place : places) err << " " << place;
        err << (options.target == "linux" ? ""
                                          : " (install the package zr-windows, or build zr with "
                                            "-DZR_WINDOWS_RUNTIMES=ON)")
            << "\n";
      }
      return std::nullopt;
    }
  }
  if (runtime.empty()) runtime = RuntimePath();
  std::optional<std::string> image = ReadHostFile(runtime, problem);
  if (!image) {
    err << command << ": cannot read the runtime " << runtime << ": " << problem << "\n";
    return std::nullopt;
  }
  if (!IsRuntimeImage(*image, problem)) {
    err << command << ": " << runtime << " is no zr runtime: " << problem << "\n";
    return std::nullopt;
  }
  // The flag is looked for in the runtime's own bytes, before any script is appended.
  if (options.noRelaunch && !ClearRelaunchFlag(*image)) {
    err << command << ": " << runtime << " carries no relaunch flag that can be switched off\n";
    return std::nullopt;
  }
  const std::string stored = StoredScript(*plain);
  if (options.embed) *image += SectionStartMarker("ZR") + stored + SectionEndMarker("ZR");
  status = 0;
  return PackageBytes{std::move(*image), stored};
}

// Writes the package [bytes] as [output] and its script file, making the directories that
// are missing; each file goes to a temporary file renamed into place. Never over [script].
int WritePackage(const std::string& script, const std::string& output, const PackageBytes& bytes,
                 const std::string& command, std::ostream& err) {
  const std::string scriptFile = PackedScriptPath(output);
  for (const std::string& target : {output, scriptFile}) {
    if (SameFile(script, target)) {
      err << command << ": " << target << " is the script " << script
          << " itself, so nothing is packed\n";
      return 2;
    }
  }
  std::string problem;
  if (!MakeDirectories(DirectoryOf(output), problem)) {
    err << command << ": cannot create the directory " << problem << "\n";
    return 2;
  }
  if (!WriteFileByRename(output, bytes.image, true, problem)) {
    err << command << ": cannot write " << output << ": " << problem << "\n";
    return 2;
  }
  if (!WriteFileByRename(scriptFile, bytes.scriptFile, false, problem)) {
    err << command << ": cannot write " << scriptFile << ": " << problem << "\n";
    return 2;
  }
  return 0;
}

}  // namespace

int Pack(const std::string& script, const std::string& output, const PackOptions& options,
         std::ostream& err) {
  int status = 0;
  const std::optional<PackageBytes> bytes = MakePackage(script, options, err, status);
  if (!bytes) return status;
  status = WritePackage(script, output, *bytes, options.command, err);
  if (status != 0) return status;
  // Windows starts a program only by a name that ends in ".exe"; on Linux such a name only
  // misleads. The script file's name is the same either way.
  const size_t cut = output.find_last_of(HostPathDelimiters());
  const std::string name = cut == std::string::npos ? output : output.substr(cut + 1);
  const bool exe = name.size() > 4 && LowerAscii(name.substr(name.size() - 4)) == ".exe";
  if (IsWindowsImage(bytes->image) && !exe) {
    err << options.command << ": warning: " << output
        << " is a Windows program, which Windows starts only by a name ending in .exe: pack it as "
        << output << ".exe\n";
  } else if (!IsWindowsImage(bytes->image) && exe) {
    err << options.command << ": warning: " << output
        << " is a Linux program with a Windows program's name: pack it as "
        << output.substr(0, output.size() - 4) << " (for a Windows program: --target windows)\n";
  }
  return 0;
}

int Unpack(const std::string& file, std::ostream& out, std::ostream& err) {
  std::string problem;
  const std::optional<std::string> read = ReadHostFile(file, problem);
  if (!read) {
    err << "zrtool unpack: cannot read " << file << ": " << problem << "\n";
    return 2;
  }
  const std::string& bytes = *read;
  // An executable holds its script as a section; anything else is a script file.
  const bool executable = IsElfImage(bytes) || IsWindowsImage(bytes);
  const std::string text = executable ? ExtractSection(bytes, "ZR") : bytes;
  for (const std::string& line : SplitTextLines(text)) out << UnscrambleLine(line) << "\n";
  return 0;
}

std::string PackageName(const std::string& script) {
  const size_t cut = script.find_last_of(HostPathDelimiters());
  std::string name = cut == std::string::npos ? script : script.substr(cut + 1);
  if (const size_t point = name.rfind('.'); point != std::string::npos) name.resize(point);
  return name.empty() ? "script" : name;
}

namespace {

// Eight hexadecimal digits that no other run is likely to pick.
std::string RandomSuffix() {
  std::random_device random;
  std::ostringstream text;
  text << std::hex << std::setw(8) << std::setfill('0') << random();
  return text.str();
}

// A package of [script] beside it that no other file bears, with its script file: a hidden
// name of its own that keeps an extension, so that its script file's name is its own too.
std::string UnusedPackageBeside(const std::string& script) {
  const size_t cut = script.find_last_of(HostPathDelimiters());
  const std::string directory = cut == std::string::npos ? "" : script.substr(0, cut + 1);
  NativeFiles files;
  std::string package;
  do {
    std::string name = ".";
    name += PackageName(script);
    name += "-zrtool-run-";
    name += RandomSuffix();
    name += ".run";
    package = directory + ExecutableName(name);
  } while (files.Exists(package) || files.Exists(PackedScriptPath(package)));
  return package;
}

// Starts [package], waits for it and tells its exit status; 2 when it cannot be started. The
// program shows the name of [script] in its boxes and window class, as its package would,
// not the hidden package's.
int RunPackage(const std::string& package, const std::string& script, std::ostream& err) {
  std::string problem;
  const std::optional<int> status = RunAndWait(
      package, {}, problem, {std::string(kProgramNameVariable) + "=" + PackageName(script)});
  if (!status) {
    err << "zrtool run: cannot start " << package << ": " << problem << "\n";
    return 2;
  }
  return *status;
}

}  // namespace

int RunScript(const std::string& script, std::ostream& err) {
  PackOptions options;
  options.noRelaunch = true;
  options.check = false;
  options.command = "zrtool run";
  int status = 0;
  const std::optional<PackageBytes> bytes = MakePackage(script, options, err, status);
  if (!bytes) return status;

  // The package stands beside the script, so that its directory, which the runtime makes
  // the current one, is the script's: files named by relative paths are found as the
  // headless runner finds them. Both files go again when the program has ended.
  const std::string beside = UnusedPackageBeside(script);
  std::ostringstream problem;
  if (WritePackage(script, beside, *bytes, options.command, problem) == 0) {
    status = RunPackage(beside, script, err);
    RemoveTree(beside);
    RemoveTree(PackedScriptPath(beside));
    return status;
  }
  RemoveTree(beside);
  RemoveTree(PackedScriptPath(beside));

  // A directory that takes no new file: the package runs from a temporary directory.
  const std::optional<std::string> directory = MakeTemporaryDirectory("zrtool-run-");
  if (!directory) {
    err << problem.str() << "zrtool run: cannot create a temporary directory either\n";
    return 2;
  }
  err << problem.str()
      << "zrtool run: the package runs from a temporary directory instead, where the files "
         "that the script names by relative paths are not found\n";
  const std::string package =
      *directory + HostPathDelimiters().front() + ExecutableName(PackageName(script));
  status = WritePackage(script, package, *bytes, options.command, err);
  if (status == 0) status = RunPackage(package, script, err);
  RemoveTree(*directory);
  return status;
}

}  // namespace zr
