// The file and path functions. Only @file and @curdir ask the system anything; @path,
// @name and @ext take the text apart at the platform's path delimiters.
#include "functions/paths.h"

#include "interpreter/errors.h"
#include "interpreter/text.h"
#include "platform/platform_error.h"

namespace zr::paths {

namespace {

// The index of the last character of [text] that is one of [set], or npos.
size_t LastOf(std::string_view text, std::string_view set) {
  return set.empty() ? std::string_view::npos : text.find_last_of(set);
}

std::string Cut(std::string_view part) { return std::string(part.substr(0, kMaxNamePart)); }

}  // namespace

// The directory part ends with the last delimiter, which it keeps.
std::string PathPart(std::string_view text, std::string_view delimiters) {
  const size_t last = LastOf(text, delimiters);
  if (last == std::string_view::npos) return {};
  return std::string(text.substr(0, last + 1));
}

// The name part follows the last delimiter, or is the whole text without one.
std::string NamePart(std::string_view text, std::string_view delimiters) {
  const size_t last = LastOf(text, delimiters);
  return Cut(last == std::string_view::npos ? text : text.substr(last + 1));
}

// The extension starts at a point only when that point comes after every delimiter.
std::string ExtPart(std::string_view text, std::string_view delimiters) {
  const size_t point = text.rfind('.');
  if (point == std::string_view::npos) return {};
  const size_t last = LastOf(text, delimiters);
  if (last != std::string_view::npos && last > point) return {};
  return Cut(text.substr(point));
}

// A name the system cannot search (a missing drive, an invalid name) simply finds nothing.
std::int32_t File(Interpreter& in, std::string_view name) {
  const std::string_view trimmed = TrimSpaces(name);
  if (trimmed.empty()) ReportError(in, "ERROR - @FILE requires filename parameter");
  bool isFile = false;
  try {
    const auto found = in.platform.files.FindFirst(std::string(trimmed));
    isFile = found.has_value() && !found->isDirectory;
  } catch (const PlatformError&) {
    isFile = false;
  }
  return isFile ? kTrue : kFalse;
}

std::string Path(Interpreter& in, std::string_view name) {
  const std::string_view trimmed = TrimSpaces(name);
  if (trimmed.empty()) ReportError(in, "ERROR - @PATH requires string parameter");
  return PathPart(trimmed, in.platform.files.PathDelimiters());
}

std::string Name(Interpreter& in, std::string_view name) {
  if (name.empty()) ReportError(in, "ERROR - @NAME requires string parameter");
  return NamePart(name, in.platform.files.PathDelimiters());
}

std::string Ext(Interpreter& in, std::string_view name) {
  const std::string_view trimmed = TrimSpaces(name);
  if (trimmed.empty()) ReportError(in, "ERROR - @EXT requires string parameter");
  return ExtPart(trimmed, in.platform.files.PathDelimiters());
}

// The current directory as the system reports it, a full path.
std::string Curdir(Interpreter& in) { return in.platform.files.CurrentDirectory(); }

}  // namespace zr::paths
