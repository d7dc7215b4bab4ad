// The file services: whole-file reads and writes, attributes, the file and directory
// operations of scripts, the current directory and the system directory.
// Every failure is a PlatformError worded as the platform words it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zr {

// The longest text there can be: the largest position a script can name (2^31-1).
inline constexpr std::size_t kLongestText = 0x7FFFFFFF;

// What a directory search found for a name or pattern.
struct FoundEntry {
  std::string name;
  bool isDirectory = false;
};

// Where an executable found on a read-only medium puts its copy: the directory that holds
// the copy, and the copy's full path.
struct RelaunchPlace {
  std::string directory;
  std::string target;
};

class Files {
 public:
  virtual ~Files() = default;

  // The characters that end a directory part in a file name on this platform.
  virtual std::string_view PathDelimiters() const = 0;

  // The whole content of [path], read to its end whatever size the system reports for it.
  // "Cannot open file {path}" when it cannot be opened or is no regular file (a FIFO, a
  // device, a directory), which is refused without waiting for it; "Stream read error" when
  // reading fails; "Text too long" for a file longer than kLongestText.
  virtual std::string ReadFile(const std::string& path) = 0;
  // Creates or truncates [path] and writes [bytes]; a new file is a plain file (no one may
  // execute it). "Cannot create file {path}" on failure.
  virtual void WriteFile(const std::string& path, std::string_view bytes) = 0;
  // WriteFile for a program: the file may be executed by whoever may read it.
  virtual void WriteExecutable(const std::string& path, std::string_view bytes) = 0;
  // Whether a file or directory exists at [path].
  virtual bool Exists(const std::string& path) = 0;
  // The first directory entry matching [pattern] (wildcards "*" and "?" in its last part).
  virtual std::optional<FoundEntry> FindFirst(const std::string& pattern) = 0;

  // Whether [path] has the read-only attribute.
  virtual bool IsReadOnly(const std::string& path) = 0;
  // Sets or clears the read-only attribute of [path]; failures are not reported.
  virtual void SetReadOnly(const std::string& path, bool readOnly) = 0;

  // Deletes the file [path]; an I/O error on failure (a read-only file is refused).
  virtual void DeleteFile(const std::string& path) = 0;
  // Renames [from] to [to], never replacing an existing [to]; an I/O error on failure.
  virtual void RenameFile(const std::string& from, const std::string& to) = 0;
  // Copies the bytes of [source] into [target], which then holds exactly those bytes;
  // a failed copy leaves the target as it was. An I/O error on failure.
  virtual void CopyFile(const std::string& source, const std::string& target) = 0;

  // Makes [path] the current directory; an I/O error on failure.
  virtual void ChangeDirectory(const std::string& path) = 0;
  // Creates the directory [path] (its parent must exist); an I/O error on failure.
  virtual void CreateDirectory(const std::string& path) = 0;
  // Removes the empty directory [path]; an I/O error on failure.
  virtual void RemoveDirectory(const std::string& path) = 0;
  // The current directory as a full path.
  virtual std::string CurrentDirectory() = 0;
  // The system directory (the language's Windows directory), created on first use.
  virtual std::string SystemDirectory() = 0;
  // The relaunch place of an executable named [name] (its file name with extension).
  virtual RelaunchPlace RelaunchPlaceFor(const std::string& name) = 0;
};

}  // namespace zr
