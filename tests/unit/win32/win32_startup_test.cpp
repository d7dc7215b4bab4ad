// The start-up sequence on Windows with real processes and real files: the built zr.exe
// packed by the built zrtool.exe, the relaunch flag in the DOS header, the read-only
// attribute flipped off on a writable disk, the flag switched off, the temporary copy
// "temp0a0.exe" replacing a program while it still runs, and "deltemp" compared exactly.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/headless/headless_toolkit.h"
#include "platform/host.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/windows_api.h"
#include "run/program.h"
#include "startup/script.h"
#include "startup/startup.h"
#include "tests/common/processes.h"
#include "tests/common/read_only_medium_files.h"
#include "tests/common/temp_dir.h"
#include "tools/zrtool/pack.h"

namespace zr {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test::TempDir;

std::string ReadBytes(const std::string& path) { return Win32Files().ReadFile(path); }

bool Exists(const std::string& path) {
  return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsReadOnly(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

void MakeReadOnly(const std::string& path) {
  ASSERT_TRUE(::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY)) << path;
}

// Whether [condition] became true within the patience.
bool Eventually(const std::function<bool()>& condition) {
  const auto deadline = Clock::now() + test::kPatience;
  while (Clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return condition();
}

// A plain script that leaves the directory [marker] behind and ends.
std::string MarkingScript(const std::string& marker) {
  return "directory create, " + marker + "\r\nexit\r\n";
}

// Packs the plain [script] into [output] with the built zrtool.exe.
void Pack(const TempDir& dir, const std::string& script, const std::string& output,
          const std::vector<std::string>& options = {}) {
  const std::string source =
      dir.Write("source-" + std::to_string(::GetCurrentProcessId()) + ".zr", script);
  std::vector<std::string> arguments{"pack", source, output};
  arguments.insert(arguments.end(), options.begin(), options.end());
  ASSERT_EQ(test::RunToEnd(ZR_TOOL_PATH, arguments), 0) << "zrtool pack " << output;
  ::DeleteFileA(source.c_str());
}

void WriteScriptFileFor(const std::string& executable, const std::string& script) {
  Win32Files().WriteFile(PackedScriptPath(executable), StoredScript(script));
}

// Runs the runtime [program] to its end, its transcript set aside; its exit status.
std::optional<int> RunRuntime(const std::string& program,
                              const std::vector<std::string>& arguments) {
  const test::Captured run = test::Capture(program, arguments);
  if (run.status < 0) return std::nullopt;
  return run.status;
}

// A name no other test run uses, for packages whose relaunch place is on drive C.
std::string UniqueName(const std::string& stem) {
  return stem + "-" + std::to_string(::GetCurrentProcessId()) + "-" +
         std::to_string(::GetTickCount()) + ".exe";
}

TEST(Win32RelaunchFlag, ItIsByteTwoOfTheDosHeaderAndPackCanZeroIt) {
  const std::string runtime = ReadBytes(ZR_RUNTIME_PATH);
  ASSERT_TRUE(IsWindowsImage(runtime));
  EXPECT_NE(runtime[2], '\0');
  // The flag is read from the image as loaded: this test program's own header.
  Win32Process self(0, nullptr);
  EXPECT_NE(self.RelaunchFlag(), 0);

  TempDir dir;
  Pack(dir, "exit\r\n", dir.File("on.exe"));
  Pack(dir, "exit\r\n", dir.File("off.exe"), {"--no-relaunch", "--embed"});
  EXPECT_EQ(ReadBytes(dir.File("on.exe")), runtime);
  std::string off = ReadBytes(dir.File("off.exe"));
  EXPECT_EQ(off[2], '\0');
  // Nothing but the flag byte differs in the copied runtime.
  off[2] = runtime[2];
  EXPECT_EQ(off.substr(0, runtime.size()), runtime);
}

class Win32RelaunchTest : public ::testing::Test {
 protected:
  Win32RelaunchTest() : name_(UniqueName("setup")), package_(dir_.File(name_)) {
    place_ = Win32Files().RelaunchPlaceFor(name_);
  }
  ~Win32RelaunchTest() override {
    if (Exists(place_.directory)) RemoveTree(place_.directory);
  }

  TempDir dir_;
  std::string name_;
  std::string package_;
  RelaunchPlace place_;
};

// The process of a runtime installed at [path], whose image carries [relaunchFlag].
class InstalledProcess : public Process {
 public:
  InstalledProcess(std::string path, unsigned char relaunchFlag)
      : path_(std::move(path)), relaunchFlag_(relaunchFlag) {}
  std::string ExecutablePath() override { return path_; }
  std::vector<std::string> Arguments() override { return {}; }
  unsigned char RelaunchFlag() override { return relaunchFlag_; }

 private:
  std::string path_;
  unsigned char relaunchFlag_;
};

// The start-up sequence of [package] run in this process on files that show [medium] as a
// read-only medium (wine has none to offer); the programs it starts are real.
std::optional<int> StartOnMedium(const std::string& package, const std::string& medium) {
  char before[MAX_PATH + 1];
  ::GetCurrentDirectoryA(sizeof before, before);
  Win32Files windows;
  test::ReadOnlyMediumFiles files(windows, medium);
  Win32IniFiles ini(files);
  InstalledProcess process(package, static_cast<unsigned char>(ReadBytes(package)[2]));
  Win32Clock clock;
  std::ostringstream out;
  HeadlessToolkit toolkit(out, out, files);
  Win32Shell shell;
  Platform platform{files, ini, shell, process, clock, toolkit};
  Interpreter in(platform,
                 ScriptSource{ScriptFileFor(package, files.PathDelimiters()), true, true});
  std::optional<int> status = StartProgram(in, StartupKind::Runtime);
  if (!status) status = toolkit.RunEventLoop();
  ::SetCurrentDirectoryA(before);
  return status;
}

FILETIME LastWrite(const std::string& path) {
  FILETIME written{};
  const HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ::GetFileTime(file, nullptr, nullptr, &written);
  ::CloseHandle(file);
  return written;
}

TEST_F(Win32RelaunchTest, OnAReadOnlyMediumThePackageRunsItsCopyOnTheWindowsDrive) {
  const std::string medium = dir_.File("medium");
  ASSERT_TRUE(::CreateDirectoryA(medium.c_str(), nullptr));
  const std::string package = medium + "\\" + name_;
  const std::string inPlace = dir_.File("ran-in-place");
  const std::string copyRan = dir_.File("copy-ran");
  Pack(dir_, MarkingScript(inPlace), package);
  // The relaunch copies only the executable: its script file waits in the relaunch
  // directory, put there by the package's installer.
  ASSERT_TRUE(::CreateDirectoryA(place_.directory.c_str(), nullptr));
  WriteScriptFileFor(place_.target, MarkingScript(copyRan));

  ASSERT_EQ(StartOnMedium(package, medium), 0);
  ASSERT_TRUE(Eventually([&] { return Exists(copyRan); })) << "the copy did not run";
  EXPECT_FALSE(Exists(inPlace));
  EXPECT_EQ(ReadBytes(place_.target), ReadBytes(package));

  // Started again, the package starts the copy that is there without writing it again.
  ASSERT_TRUE(::RemoveDirectoryA(copyRan.c_str()));
  const FILETIME written = LastWrite(place_.target);
  std::this_thread::sleep_for(50ms);
  ASSERT_EQ(StartOnMedium(package, medium), 0);
  ASSERT_TRUE(Eventually([&] { return Exists(copyRan); })) << "the copy did not run again";
  EXPECT_FALSE(Exists(inPlace));
  const FILETIME again = LastWrite(place_.target);
  EXPECT_EQ(::CompareFileTime(&written, &again), 0);
}

TEST_F(Win32RelaunchTest, OnAWritableDiskTheReadOnlyAttributeIsClearedAndThePackageRunsInPlace) {
  const std::string inPlace = dir_.File("ran-in-place");
  Pack(dir_, MarkingScript(inPlace), package_);
  MakeReadOnly(package_);
  ASSERT_EQ(RunRuntime(package_, {}), 0);
  EXPECT_TRUE(Exists(inPlace));
  EXPECT_FALSE(IsReadOnly(package_));
  EXPECT_FALSE(Exists(place_.target));
}

TEST_F(Win32RelaunchTest, WithTheFlagZeroAReadOnlyPackageRunsInPlaceAndDoesNothingElse) {
  const std::string inPlace = dir_.File("ran-in-place");
  Pack(dir_, MarkingScript(inPlace), package_, {"--no-relaunch"});
  MakeReadOnly(package_);
  // "deltemp" is ignored then.
  dir_.Write("temp0a0.exe", "an older runtime");
  ASSERT_EQ(RunRuntime(package_, {"deltemp"}), 0);
  EXPECT_TRUE(Exists(inPlace));
  EXPECT_TRUE(IsReadOnly(package_));
  EXPECT_TRUE(Exists(dir_.File("temp0a0.exe")));
  EXPECT_FALSE(Exists(place_.target));

  // And so is the rule of the temporary copy.
  TempDir other;
  const std::string temporary = other.File("temp0a0.exe");
  const std::string target = other.Write("target.exe", "the program to replace");
  const std::string ranAsCopy = other.File("ran-as-copy");
  Pack(other, MarkingScript(ranAsCopy), temporary, {"--no-relaunch"});
  MakeReadOnly(temporary);
  ASSERT_EQ(RunRuntime(temporary, {target}), 0);
  EXPECT_TRUE(Exists(ranAsCopy));
  EXPECT_EQ(other.Read("target.exe"), "the program to replace");
}

TEST(Win32SelfReplacement, TheTemporaryCopyRetriesUntilTheRunningTargetEndsThenReplacesIt) {
  const struct {
    const char* case_;
    const char* temporaryName;
    bool readOnlyTarget;
  } cases[] = {
      {"lower case", "temp0a0.exe", false},
      {"mixed case", "Temp0a0.Exe", false},
      {"read-only target", "temp0a0.exe", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.case_);
    TempDir dir;
    const std::string target = dir.File("app.exe");
    const std::string replaced = dir.File("replaced");
    const std::string temporary = dir.File(c.temporaryName);
    Pack(dir, "info the temporary copy must not run its script\r\n", temporary);
    const std::string newer = ReadBytes(temporary);
    // The program to be replaced still runs from its file, which the system keeps from
    // being deleted meanwhile. It lingers long enough to outlast the first second of the
    // copy, and ends well within the 5 seconds the copy tries for.
    ASSERT_TRUE(::CopyFileA(ZR_RECORD_ARGS_PATH, target.c_str(), TRUE));
    test::Started old = test::Launch(
        target, {}, {{"ZR_RECORD_FILE", dir.File("record")}, {"ZR_RECORD_LINGER", "3"}});
    ASSERT_TRUE(old.valid());
    ASSERT_TRUE(Eventually([&] { return Exists(dir.File("record")); }));
    if (c.readOnlyTarget) MakeReadOnly(target);
    WriteScriptFileFor(target, MarkingScript(replaced));

    test::Started copy = test::Launch(temporary, {target});
    std::this_thread::sleep_for(1s);
    EXPECT_TRUE(copy.Running()) << "the temporary copy should still wait for the target";
    EXPECT_TRUE(old.Running()) << "the old program should still run";
    EXPECT_EQ(old.Wait(), 0);
    EXPECT_EQ(copy.Wait(), 0);
    EXPECT_TRUE(Eventually([&] { return Exists(replaced); })) << "the replaced program did not run";
    EXPECT_EQ(ReadBytes(target), newer);
    // The restarted program deletes temp0a0.exe in its directory, which names the copy in
    // any letter case: Windows compares file names without regard to case.
    EXPECT_TRUE(Eventually([&] { return !Exists(temporary); }))
        << "the temporary copy is still there";
  }
}

TEST(Win32SelfReplacement, DeltempIsComparedExactly) {
  const struct {
    const char* argument;
    bool readOnly;
    bool deleted;
  } cases[] = {
      {"deltemp", false, true},
      {"deltemp", true, true},
      {"DELTEMP", false, false},
      {"Deltemp", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.argument) + (c.readOnly ? ", read-only temporary copy" : ""));
    TempDir dir;
    const std::string ran = dir.File("ran");
    Pack(dir, MarkingScript(ran), dir.File("app.exe"));
    const std::string temporary = dir.Write("temp0a0.exe", "an older runtime");
    if (c.readOnly) MakeReadOnly(temporary);
    const auto begin = Clock::now();
    ASSERT_EQ(RunRuntime(dir.File("app.exe"), {c.argument}), 0);
    EXPECT_LT(Clock::now() - begin, std::chrono::milliseconds(kDeletionGiveUpMilliseconds));
    EXPECT_TRUE(Exists(ran));
    EXPECT_EQ(Exists(temporary), !c.deleted);
  }
}

TEST(Win32Zrtool, RunRunsAPlainScriptFromATemporaryPackageAndCleansUp) {
  TempDir dir;
  const std::string ran = dir.File("ran");
  ASSERT_TRUE(::CreateDirectoryA(dir.File("tmp").c_str(), nullptr));
  const std::string script = dir.Write("hello.zr", MarkingScript(ran));
  const test::Environment temporary{{"TMP", dir.File("tmp")}, {"TEMP", dir.File("tmp")}};
  EXPECT_EQ(test::RunToEnd(ZR_TOOL_PATH, {"run", script}, temporary), 0);
  EXPECT_TRUE(Exists(ran));
  WIN32_FIND_DATAA entry{};
  const auto holdsPackages = [&] {
    const HANDLE search = ::FindFirstFileA(dir.File("tmp\\zrtool-run-*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return false;
    ::FindClose(search);
    return true;
  };
  EXPECT_FALSE(holdsPackages());
  EXPECT_EQ(test::RunToEnd(ZR_TOOL_PATH, {"run", dir.File("missing.zr")}, temporary), 2);
  EXPECT_FALSE(holdsPackages());
}

}  // namespace
}  // namespace zr
