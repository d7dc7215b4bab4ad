// The shell's "open" on Windows, with real processes: "run" and its three siblings start the
// program through ShellExecuteExA with the parameters, the working directory and the window
// mode the program is asked to show first; nothing that cannot be started is reported.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "commands/system.h"
#include "platform/headless/headless_toolkit.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/windows_api.h"
#include "tests/common/temp_dir.h"
#include "tests/unit/harness.h"

namespace zr {
namespace {

using test::TempDir;
using Args = std::vector<std::string>;

// Sets an environment variable of this process, which started programs inherit, for the
// life of the guard.
class EnvGuard {
 public:
  EnvGuard(const char* name, const std::string& value) : name_(name) {
    char old[32768];
    const DWORD n = ::GetEnvironmentVariableA(name, old, sizeof old);
    if (n > 0 && n < sizeof old) old_ = std::string(old, n);
    ::SetEnvironmentVariableA(name, value.c_str());
  }
  ~EnvGuard() { ::SetEnvironmentVariableA(name_, old_ ? old_->c_str() : nullptr); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// What the helper program recorded: its working directory, its arguments and the window
// mode it was asked to show.
struct Record {
  std::string directory;
  Args arguments;
  std::string show;
};

// The record in [file], once it appears whole (at most a minute: a loaded machine starts
// wine's programs slowly). A record that cannot be opened or read whole yet, while the
// system still finishes its renaming, is read again.
std::optional<Record> AwaitRecord(const std::string& file) {
  for (int i = 0; i < 6000; ++i, std::this_thread::sleep_for(std::chrono::milliseconds(10))) {
    if (::GetFileAttributesA(file.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
    std::ifstream in(file, std::ios::binary);
    if (!in) continue;
    std::vector<std::string> texts;
    for (std::string text; std::getline(in, text, '\0');) texts.push_back(text);
    if (texts.size() < 4 || !texts.back().starts_with("show=")) continue;
    return Record{texts[2], Args(texts.begin() + 3, texts.end() - 1), texts.back().substr(5)};
  }
  ADD_FAILURE() << "no whole record in " << file;
  return std::nullopt;
}

// An interpreter whose shell is the real Windows shell; its boxes go to a transcript.
struct Launcher {
  std::ostringstream out, err;
  Win32Files files;
  Win32IniFiles ini{files};
  HeadlessToolkit toolkit{out, err, files};
  Win32Shell shell;
  Win32Process process{0, nullptr};
  Win32Clock clock;
  Platform platform{files, ini, shell, process, clock, toolkit};
  Interpreter in{platform, ScriptSource{}};
};

std::string PlaceHelper(const std::string& path) {
  EXPECT_TRUE(::CopyFileA(ZR_RECORD_ARGS_PATH, path.c_str(), TRUE)) << path;
  return path;
}

TEST(Win32Shell, ParametersAndTheWorkingDirectoryReachTheProgram) {
  TempDir dir;
  ASSERT_TRUE(::CreateDirectoryA(dir.File("app dir").c_str(), nullptr));
  const std::string program = PlaceHelper(dir.File("app dir\\record.exe"));
  const std::string record = dir.File("record.out");
  const EnvGuard recordTo("ZR_RECORD_FILE", record);
  Launcher l;
  LaunchProgram(l.in, "", program, "plain \"two words\" a;b \\\"quoted\\\" %PATH% & x");
  const auto got = AwaitRecord(record);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->arguments, (Args{"plain", "two words", "a;b", "\"quoted\"", "%PATH%", "&", "x"}));
  // The path's directory part is the working directory, where the shell finds the file.
  EXPECT_EQ(got->directory, dir.File("app dir"));
  EXPECT_EQ(l.out.str(), "");
}

TEST(Win32Shell, EachCommandAsksForItsWindowMode) {
  TempDir dir;
  const std::string program = PlaceHelper(dir.File("record.exe"));
  const struct {
    const char* mode;
    int show;
  } cases[] = {
      {"", SW_SHOWNORMAL},
      {"h", SW_HIDE},
      {"m", SW_SHOWMAXIMIZED},
      {"z", SW_SHOWMINIMIZED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("mode \"") + c.mode + "\"");
    const std::string record = dir.File(std::string("record-") + c.mode + ".out");
    const EnvGuard recordTo("ZR_RECORD_FILE", record);
    Launcher l;
    LaunchProgram(l.in, c.mode, program, "");
    const auto got = AwaitRecord(record);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->show, std::to_string(c.show));
  }
}

TEST(Win32Shell, ReturnsAtOnceAndReportsNothing) {
  TempDir dir;
  const std::string program = PlaceHelper(dir.File("record.exe"));
  const std::string record = dir.File("record.out");
  const EnvGuard recordTo("ZR_RECORD_FILE", record);
  const EnvGuard linger("ZR_RECORD_LINGER", "3");
  Launcher l;
  const auto start = std::chrono::steady_clock::now();
  LaunchProgram(l.in, "h", program, "x");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_TRUE(AwaitRecord(record));
  // A program that is not there, and a name the system cannot take, start nothing and ask
  // nothing of the user.
  const auto again = std::chrono::steady_clock::now();
  LaunchProgram(l.in, "", dir.File("missing.exe"), "");
  l.shell.Open(std::string("record\0.exe", 11), "", dir.path(), WindowMode::Normal);
  EXPECT_LT(std::chrono::steady_clock::now() - again, std::chrono::seconds(5));
  EXPECT_EQ(l.out.str(), "");
}

TEST(Win32Shell, LengthLimitsOfTheShellsTexts) {
  const std::string name255(255, 'n');
  const std::string dir255 = std::string(254, 'd') + "\\";
  struct Case {
    std::string line;
    std::string transcript;
  };
  const std::vector<Case> cases = {
      {"run " + name255 + ", " + std::string(255, 'p'),
       "run normal: " + name255 + " [" + std::string(255, 'p') + "] []\n"},
      {"run " + dir255 + "x, ", "run normal: x [] [" + dir255 + "]\n"},
      {"run C:" + name255 + ", ", "run normal: " + name255 + " [] [C:]\n"},
      {"run " + name255 + "n, ",
       "error: ERROR - Run file name longer than 255 characters\\r\\nLine: 1\n"},
      {"run d" + dir255 + "x, ",
       "error: ERROR - Run directory longer than 255 characters\\r\\nLine: 1\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(test::Transcript(c.line + "\r\n"), c.transcript + "exit: 0\n")
        << c.line.substr(0, 12);
}

}  // namespace
}  // namespace zr
