// The decisions of the shell's "open" on POSIX: command-line splitting, the search on PATH,
// the choice between a direct start and the desktop's opener, and the argument vector of
// exec.
#include "platform/posix/posix_launch.h"

#include <sys/stat.h>

#include "platform/posix/posix_platform.h"

namespace zr {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Whether [text] begins with a URL scheme: a letter, then at least one more letter, digit,
// "+", "." or "-", then ":". One letter before the colon is a drive, not a scheme.
bool HasUrlScheme(std::string_view text) {
  if (text.empty() || !IsAsciiLetter(text[0])) return false;
  size_t at = 1;
  while (at < text.size() && (IsAsciiLetter(text[at]) || (text[at] >= '0' && text[at] <= '9') ||
                              text[at] == '+' || text[at] == '.' || text[at] == '-'))
    ++at;
  return at >= 2 && at < text.size() && text[at] == ':';
}

// [name] inside [directory]; [name] itself when it is absolute or [directory] is empty.
std::string Join(const std::string& directory, const std::string& name) {
  if (directory.empty() || name.starts_with('/')) return name;
  if (name.empty()) return directory;
  return directory.ends_with('/') ? directory + name : directory + "/" + name;
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ExistsAt(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// The opener with [target] as its one argument, or nothing when no opener is on the path.
std::optional<LaunchCommand> Opener(const std::string& target, std::string_view searchPath) {
  const std::optional<std::string> opener = FindOnPath(kOpenerName, searchPath);
  if (!opener) return std::nullopt;
  return LaunchCommand{*opener, {std::string(kOpenerName), target}};
}

// [program] with the arguments of [parameters], its full path as its own name.
LaunchCommand Direct(const std::string& program, const std::string& parameters) {
  LaunchCommand command{program, {program}};
  for (std::string& argument : SplitCommandLine(parameters))
    command.arguments.push_back(std::move(argument));
  return command;
}

// An unescaped quote at [at]: inside a quoted argument a doubled quote is one literal
// quote and the argument stays quoted; any other quote opens or closes the quoting. The
// position after what was taken.
size_t AtQuote(std::string_view parameters, size_t at, bool& quoted, std::string& argument) {
  if (quoted && at + 1 < parameters.size() && parameters[at + 1] == '"') {
    argument += '"';
    return at + 2;
  }
  quoted = !quoted;
  return at + 1;
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view parameters) {
  std::vector<std::string> arguments;
  size_t at = 0;
  const size_t end = parameters.size();
  while (true) {
    while (at < end && IsBlank(parameters[at])) ++at;
    if (at == end) break;
    std::string argument;
    bool quoted = false;
    while (at < end) {
      if (parameters[at] == '\\') {
        size_t backslashes = 0;
        while (at < end && parameters[at] == '\\') {
          ++backslashes;
          ++at;
        }
        if (at < end && parameters[at] == '"') {
          argument.append(backslashes / 2, '\\');
          if (backslashes % 2 == 1) {
            argument += '"';
            ++at;
          } else {
            at = AtQuote(parameters, at, quoted, argument);
          }
        } else {
          argument.append(backslashes, '\\');
        }
        continue;
      }
      const char c = parameters[at];
      if (c == '"') {
        at = AtQuote(parameters, at, quoted, argument);
      } else if (IsBlank(c) && !quoted) {
        break;
      } else {
        argument += c;
        ++at;
      }
    }
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0111) != 0;
}

std::optional<std::string> FindOnPath(std::string_view name, std::string_view searchPath) {
  if (name.empty() || name.find('/') != std::string_view::npos) return std::nullopt;
  size_t start = 0;
  while (start <= searchPath.size()) {
    size_t colon = searchPath.find(':', start);
    if (colon == std::string_view::npos) colon = searchPath.size();
    const std::string entry(searchPath.substr(start, colon - start));
    start = colon + 1;
    if (entry.empty()) continue;
    const std::string candidate = Join(entry, std::string(name));
    if (IsExecutableFile(candidate)) return candidate;
  }
  return std::nullopt;
}

std::optional<LaunchPlan> PlanLaunch(const std::string& file, const std::string& parameters,
                                     const std::string& directory, std::string_view searchPath,
                                     const std::string& currentDirectory) {
  if (file.find('\0') != std::string::npos || directory.find('\0') != std::string::npos)
    return std::nullopt;
  const std::string arguments = parameters.substr(0, parameters.find('\0'));
  const std::string name = SystemName(file);
  const std::string place = SystemName(directory);
  if (name.empty() && place.empty()) return std::nullopt;

  // A bare program name is looked for on the search path first, as a command line would.
  if (place.empty() && name.find('/') == std::string::npos) {
    if (const std::optional<std::string> program = FindOnPath(name, searchPath))
      return LaunchPlan{Direct(*program, arguments), {}, std::nullopt};
  }

  const std::string target = Join(place, name);
  const std::string full = target.starts_with('/') ? target : Join(currentDirectory, target);
  if (!ExistsAt(full)) {
    if (!HasUrlScheme(target)) return std::nullopt;
    std::optional<LaunchCommand> opener = Opener(target, searchPath);
    if (!opener) return std::nullopt;
    return LaunchPlan{std::move(*opener), {}, std::nullopt};
  }
  // The directory given becomes the working directory, as a full path, when it is one.
  const std::string entered = place.empty() ? std::string() : Join(currentDirectory, place);
  const std::string workingDirectory = IsDirectory(entered) ? entered : std::string();
  if (IsExecutableFile(full))
    return LaunchPlan{Direct(full, arguments), workingDirectory, Opener(full, searchPath)};
  std::optional<LaunchCommand> opener = Opener(full, searchPath);
  if (!opener) return std::nullopt;
  return LaunchPlan{std::move(*opener), workingDirectory, std::nullopt};
}

std::vector<char*> ArgumentVector(const LaunchCommand& command) {
  std::vector<char*> vector;
  for (const std::string& argument : command.arguments)
    vector.push_back(const_cast<char*>(argument.c_str()));
  vector.push_back(nullptr);
  return vector;
}

}  // namespace zr
