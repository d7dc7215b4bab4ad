// The observed file services: each call goes to the host's service, and a change that
// succeeded is told to the observer with the paths as the script gave them.
#include "tools/zrtool/observed_files.h"

#include "platform/headless/headless_toolkit.h"

namespace zr {

namespace {

// Joins a label and the escaped path with one space, so callers pass [what] without a trailing
// one.
std::string Told(std::string_view what, const std::string& path) {
  std::string change(what);
  return change.append(" ").append(EscapeTranscript(path));
}

}  // namespace

// The inner call must stay first: an exception from it leaves before FileChanged, so a failed
// change is not reported. The other methods here keep this order.
void ObservedFiles::WriteFile(const std::string& path, std::string_view bytes) {
  inner_.WriteFile(path, bytes);
  observer_.FileChanged(Told("file written", path));
}

void ObservedFiles::WriteExecutable(const std::string& path, std::string_view bytes) {
  inner_.WriteExecutable(path, bytes);
  observer_.FileChanged(Told("file written", path));
}

void ObservedFiles::DeleteFile(const std::string& path) {
  inner_.DeleteFile(path);
  observer_.FileChanged(Told("file deleted", path));
}

void ObservedFiles::RenameFile(const std::string& from, const std::string& to) {
  inner_.RenameFile(from, to);
  // Told escapes only [from], so [to] is escaped separately and the arrow between them stays
  // literal.
  observer_.FileChanged(Told("file renamed", from) + " -> " + EscapeTranscript(to));
}

void ObservedFiles::CopyFile(const std::string& source, const std::string& target) {
  inner_.CopyFile(source, target);
  // Only the target changes, so a copy is reported like a write and the source goes unnamed.
  observer_.FileChanged(Told("file written", target));
}

void ObservedFiles::ChangeDirectory(const std::string& path) {
  inner_.ChangeDirectory(path);
  // Reports carry paths as given, so a relative path in a later one can only be placed by this
  // one.
  observer_.FileChanged(Told("current directory", path));
}

void ObservedFiles::CreateDirectory(const std::string& path) {
  inner_.CreateDirectory(path);
  observer_.FileChanged(Told("directory created", path));
}

void ObservedFiles::RemoveDirectory(const std::string& path) {
  inner_.RemoveDirectory(path);
  observer_.FileChanged(Told("directory removed", path));
}

// Section, key and value are not reported: two writes to one file give two equal reports.
void ObservedIniFiles::Write(const std::string& file, const std::string& section,
                             const std::string& key, const std::string& value) {
  inner_.Write(file, section, key, value);
  observer_.FileChanged(Told("file written", file));
}

}  // namespace zr
