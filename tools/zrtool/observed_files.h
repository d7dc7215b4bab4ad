// File services that tell an observer of every file and directory they change, around the
// services of the host: what the trace of zrtool test shows of what a line did to the disk.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/inifiles.h"

namespace zr {

// Told of each change once it has been made.
class FileObserver {
 public:
  virtual ~FileObserver() = default;
  // [change] has been made: "file written PATH", "file deleted PATH", "file renamed FROM ->
  // TO", "directory created PATH", "directory removed PATH" or "current directory PATH",
  // the paths as the script gave them, escaped as the transcript writes texts.
  virtual void FileChanged(std::string change) = 0;
};

// The services of [inner]; each change that succeeds is told to [observer].
class ObservedFiles final : public Files {
 public:
  ObservedFiles(Files& inner, FileObserver& observer) : inner_(inner), observer_(observer) {}

  std::string_view PathDelimiters() const override { return inner_.PathDelimiters(); }
  std::string ReadFile(const std::string& path) override { return inner_.ReadFile(path); }
  void WriteFile(const std::string& path, std::string_view bytes) override;
  void WriteExecutable(const std::string& path, std::string_view bytes) override;
  bool Exists(const std::string& path) override { return inner_.Exists(path); }
  std::optional<FoundEntry> FindFirst(const std::string& pattern) override {
    return inner_.FindFirst(pattern);
  }
  bool IsReadOnly(const std::string& path) override { return inner_.IsReadOnly(path); }
  void SetReadOnly(const std::string& path, bool readOnly) override {
    inner_.SetReadOnly(path, readOnly);
  }
  void DeleteFile(const std::string& path) override;
  void RenameFile(const std::string& from, const std::string& to) override;
  void CopyFile(const std::string& source, const std::string& target) override;
  void ChangeDirectory(const std::string& path) override;
  void CreateDirectory(const std::string& path) override;
  void RemoveDirectory(const std::string& path) override;
  std::string CurrentDirectory() override { return inner_.CurrentDirectory(); }
  std::string SystemDirectory() override { return inner_.SystemDirectory(); }
  RelaunchPlace RelaunchPlaceFor(const std::string& name) override {
    return inner_.RelaunchPlaceFor(name);
  }

 private:
  Files& inner_;
  FileObserver& observer_;
};

// The ini-file service of [inner]; each write that succeeds is told to [observer] as
// "file written FILE", FILE as the script opened it.
class ObservedIniFiles final : public IniFiles {
 public:
  ObservedIniFiles(IniFiles& inner, FileObserver& observer) : inner_(inner), observer_(observer) {}
  std::string Read(const std::string& file, const std::string& section, const std::string& key,
                   const std::string& fallback) override {
    return inner_.Read(file, section, key, fallback);
  }
  void Write(const std::string& file, const std::string& section, const std::string& key,
             const std::string& value) override;

 private:
  IniFiles& inner_;
  FileObserver& observer_;
};

}  // namespace zr
