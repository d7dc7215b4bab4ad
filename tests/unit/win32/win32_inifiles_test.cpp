// The ini-file service on Windows is the system's own: what the language relies on (a write
// creates what is missing and replaces a value, reads fall back, names without a directory
// go to the Windows directory, values at most 1023 characters) holds through it, and a
// refused write is "Unable to write to {file}".
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/platform_error.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/windows_api.h"
#include "tests/common/temp_dir.h"

namespace zr {
namespace {

using test::TempDir;

std::string FailureOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const PlatformError& e) {
    return e.Message();
  }
  return "(no error)";
}

TEST(Win32IniFiles, WritesCreateAndReplaceAndReadsFallBack) {
  TempDir dir;
  Win32Files files;
  Win32IniFiles ini(files);
  const std::string file = dir.File("app.ini");
  EXPECT_EQ(ini.Read(file, "Main", "Name", "none"), "none");
  ini.Write(file, "Main", "Name", "first");
  ini.Write(file, "main", "NAME", "second");
  ini.Write(file, "Other", "Key", "5");
  EXPECT_EQ(ini.Read(file, "MAIN", "name", "x"), "second");
  EXPECT_EQ(ini.Read(file, "Other", "Key", "x"), "5");
  EXPECT_EQ(ini.Read(file, "Other", "Missing", "fallback"), "fallback");
  EXPECT_EQ(ini.Read(file, "Missing", "Key", "fallback"), "fallback");
  // The service's own layout: CR LF line ends, no blanks around "=".
  EXPECT_EQ(dir.Read("app.ini"), "[Main]\r\nName=second\r\n[Other]\r\nKey=5\r\n");
}

TEST(Win32IniFiles, ValuesAsTheServiceReadsThem) {
  TempDir dir;
  Win32Files files;
  Win32IniFiles ini(files);
  dir.Write("app.ini", "[S]\r\nquoted=\"in quotes\"\r\nsingle='single'\r\nlong=" +
                           std::string(2000, 'v') + "\r\n");
  const std::string file = dir.File("app.ini");
  EXPECT_EQ(ini.Read(file, "S", "quoted", ""), "in quotes");
  EXPECT_EQ(ini.Read(file, "S", "single", ""), "single");
  EXPECT_EQ(ini.Read(file, "S", "long", ""), std::string(1023, 'v'));
  // A value is one line: it ends at its first line break.
  ini.Write(file, "S", "broken", "one\r\n[Injected]\r\nkey=two");
  EXPECT_EQ(ini.Read(file, "S", "broken", ""), "one");
  EXPECT_EQ(ini.Read(file, "Injected", "key", "absent"), "absent");
}

TEST(Win32IniFiles, ANameWithoutADirectoryIsAFileInTheWindowsDirectory) {
  Win32Files files;
  Win32IniFiles ini(files);
  const std::string name = "zr-test-" + std::to_string(::GetCurrentProcessId()) + ".ini";
  const std::string inWindows = files.SystemDirectory() + "\\" + name;
  ini.Write(name, "Section", "Key", "value");
  EXPECT_TRUE(files.Exists(inWindows));
  EXPECT_EQ(ini.Read(name, "Section", "Key", ""), "value");
  files.DeleteFile(inWindows);
}

TEST(Win32IniFiles, ARefusedWriteIsReported) {
  TempDir dir;
  Win32Files files;
  Win32IniFiles ini(files);
  const std::string missing = dir.File("none\\app.ini");
  EXPECT_EQ(FailureOf([&] { ini.Write(missing, "S", "K", "v"); }), "Unable to write to " + missing);
  EXPECT_EQ(FailureOf([&] { ini.Write("", "S", "K", "v"); }), "Unable to write to ");
  EXPECT_EQ(FailureOf([&] { ini.Write(dir.File("a.ini"), " ", "K", "v"); }),
            "Unable to write to " + dir.File("a.ini"));
  const std::string file = dir.Write("app.ini", "[S]\r\nK=value\r\n");
  EXPECT_EQ(ini.Read(file, "", "K", "fallback"), "fallback");
  EXPECT_EQ(ini.Read(file, "S", " ", "fallback"), "fallback");
}

}  // namespace
}  // namespace zr
