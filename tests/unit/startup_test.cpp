// The start-up sequence and packaging with real processes and real files: the built runtime
// packed by the built zrtool, started from read-only media, replacing itself through
// "temp0a0.exe", and the section that `zrtool pack --embed` adds.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "interpreter/state.h"
#include "interpreter/text.h"
#include "platform/common/io_errors.h"
#include "platform/headless/fixed_clock.h"
#include "platform/headless/headless_toolkit.h"
#include "platform/platform_error.h"
#include "platform/posix/posix_platform.h"
#include "run/program.h"
#include "startup/script.h"
#include "startup/startup.h"
#include "tests/common/read_only_medium_files.h"
#include "tests/unit/harness.h"
#include "tools/zrtool/pack.h"

extern char** environ;

namespace zr {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// How long a test waits for a started program to show its effect.
constexpr auto kPatience = 20s;

std::string ReadBytes(const std::string& path) {
  PosixFiles files;
  return files.ReadFile(path);
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

size_t Occurrences(const std::string& haystack, const std::string& needle) {
  size_t count = 0;
  for (size_t at = haystack.find(needle); at != std::string::npos;
       at = haystack.find(needle, at + 1))
    ++count;
  return count;
}

// The argument vector of [program] and [arguments] for posix_spawn; [storage] keeps the
// texts it points into.
std::vector<char*> ArgumentVector(const std::string& program,
                                  const std::vector<std::string>& arguments,
                                  std::vector<std::string>& storage) {
  storage = {program};
  storage.insert(storage.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& text : storage) argv.push_back(text.data());
  argv.push_back(nullptr);
  return argv;
}

// Starts [program] with [arguments]; [extra] entries are added to (or replace those of) the
// test's own environment. Every runtime is started without a display.
pid_t Launch(const std::string& program, const std::vector<std::string>& arguments,
             const std::map<std::string, std::string>& extra = {}) {
  std::map<std::string, std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const size_t eq = text.find('=');
    if (eq != std::string::npos) environment[text.substr(0, eq)] = text.substr(eq + 1);
  }
  environment["QT_QPA_PLATFORM"] = "offscreen";
  environment["ZR_RUNTIME"] = ZR_RUNTIME_PATH;
  for (const auto& [name, value] : extra) environment[name] = value;
  std::vector<std::string> envText;
  for (const auto& [name, value] : environment) envText.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& text : envText) envp.push_back(text.data());
  envp.push_back(nullptr);
  std::vector<std::string> argText;
  std::vector<char*> argv = ArgumentVector(program, arguments, argText);
  pid_t pid = 0;
  if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
    return -1;
  return pid;
}

// The exit status of [pid], or nothing when it has not ended within the patience (it is
// then killed).
std::optional<int> ExitStatus(pid_t pid) {
  if (pid <= 0) return std::nullopt;
  const auto deadline = Clock::now() + kPatience;
  int status = 0;
  while (Clock::now() < deadline) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (done < 0) return std::nullopt;
    std::this_thread::sleep_for(5ms);
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  return std::nullopt;
}

// Runs [program] to its end; its exit status.
std::optional<int> RunToEnd(const std::string& program, const std::vector<std::string>& arguments,
                            const std::map<std::string, std::string>& extra = {}) {
  return ExitStatus(Launch(program, arguments, extra));
}

// Whether [condition] became true within the patience.
bool Eventually(const std::function<bool()>& condition) {
  const auto deadline = Clock::now() + kPatience;
  while (Clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return condition();
}

// A plain script that leaves the directory [marker] behind and ends: what every started
// runtime here runs, so that its run can be seen and no window waits.
std::string MarkingScript(const std::string& marker) {
  return "directory create, " + marker + "\r\nexit\r\n";
}

// Packs the plain [script] into [output] with the built zrtool.
void Pack(const test::TempDir& dir, const std::string& script, const std::string& output,
          const std::vector<std::string>& options = {}) {
  const std::string source = dir.Write("source-" + std::to_string(::getpid()) + ".zr", script);
  std::vector<std::string> arguments{"pack", source, output};
  arguments.insert(arguments.end(), options.begin(), options.end());
  ASSERT_EQ(RunToEnd(ZR_TOOL_PATH, arguments), 0) << "zrtool pack " << output;
  std::filesystem::remove(source);
}

// Writes the script file that a runtime at [executable] reads, from the plain [script].
void WriteScriptFileFor(const std::string& executable, const std::string& script) {
  PosixFiles files;
  files.WriteFile(PackedScriptPath(executable), StoredScript(script));
}

using test::ReadOnlyMediumFiles;

// The process of a runtime installed at [path] and started with [arguments], whose image
// carries [relaunchFlag].
class InstalledProcess : public Process {
 public:
  InstalledProcess(std::string path, std::vector<std::string> arguments,
                   unsigned char relaunchFlag = 1)
      : path_(std::move(path)), arguments_(std::move(arguments)), relaunchFlag_(relaunchFlag) {}
  std::string ExecutablePath() override { return path_; }
  std::vector<std::string> Arguments() override { return arguments_; }
  unsigned char RelaunchFlag() override { return relaunchFlag_; }

 private:
  std::string path_;
  std::vector<std::string> arguments_;
  unsigned char relaunchFlag_;
};

// Sets environment variables for as long as it lives.
class EnvironmentScope {
 public:
  explicit EnvironmentScope(const std::map<std::string, std::string>& values) {
    for (const auto& [name, value] : values) {
      const char* old = std::getenv(name.c_str());
      old_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
      ::setenv(name.c_str(), value.c_str(), 1);
    }
  }
  ~EnvironmentScope() {
    for (const auto& [name, value] : old_) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
  }
  EnvironmentScope(const EnvironmentScope&) = delete;
  EnvironmentScope& operator=(const EnvironmentScope&) = delete;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> old_;
};

// How a test stands on a read-only medium.
enum class MediumKind {
  // A tmpfs remounted read-only, from which the built runtime is started: only where the
  // test may mount file systems (as root, in a mount namespace of its own).
  Mounted,
  // The start-up sequence of the package run in this process on files that
  // ReadOnlyMediumFiles shows as a read-only medium's; the programs it starts are real.
  SeenThroughFiles,
};

void PrintTo(MediumKind kind, std::ostream* out) {
  *out << (kind == MediumKind::Mounted ? "Mounted" : "SeenThroughFiles");
}

// A directory on a read-only medium of [kind].
class ReadOnlyMedium {
 public:
  ReadOnlyMedium(const std::string& path, MediumKind kind) : path_(path), kind_(kind) {
    std::filesystem::create_directories(path_);
    if (kind_ != MediumKind::Mounted) return;
    static const bool ownNamespace =
        ::unshare(CLONE_NEWNS) == 0 &&
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    (void)ownNamespace;
    mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=64m") == 0;
  }
  ~ReadOnlyMedium() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  }
  ReadOnlyMedium(const ReadOnlyMedium&) = delete;
  ReadOnlyMedium& operator=(const ReadOnlyMedium&) = delete;

  // Whether the medium can be had here.
  bool Available() const { return kind_ != MediumKind::Mounted || mounted_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  // Makes the medium read-only: a real remount when it is mounted.
  void Seal() {
    if (!mounted_) return;
    ASSERT_EQ(::mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
        << "remounting " << path_ << " read-only";
    // A real read-only medium refuses every write, root's included.
    ASSERT_LT(::open((path_ + "/probe").c_str(), O_WRONLY | O_CREAT, 0644), 0);
    ASSERT_FALSE(Exists(path_ + "/probe"));
  }
  // Starts the package [name] on the medium with no arguments, with [system] as the system
  // directory and the [extra] environment; its exit status.
  std::optional<int> Start(const std::string& name, const std::string& system,
                           std::map<std::string, std::string> extra = {}) const {
    const std::string package = File(name);
    extra["ZR_SYSTEM_DIR"] = system;
    if (kind_ == MediumKind::Mounted) return RunToEnd(package, {}, extra);
    // Programs that the start-up sequence starts inherit the environment.
    extra["QT_QPA_PLATFORM"] = "offscreen";
    extra["ZR_RUNTIME"] = ZR_RUNTIME_PATH;
    const EnvironmentScope environment(extra);
    const std::filesystem::path directory = std::filesystem::current_path();
    PosixFiles posix;
    ReadOnlyMediumFiles files(posix, path_);
    PosixIniFiles ini(files);
    const std::string image = ReadBytes(package);
    const std::string marker = RelaunchMarker();
    const size_t flag = image.find(marker) + marker.size();
    InstalledProcess process(package, {}, flag < image.size() ? image[flag] : 1);
    PosixClock clock;
    std::ostringstream out;
    HeadlessToolkit toolkit(out, out, files);
    PosixShell shell;
    Platform platform{files, ini, shell, process, clock, toolkit};
    Interpreter in(platform,
                   ScriptSource{ScriptFileFor(package, files.PathDelimiters()), true, true});
    std::optional<int> status = StartProgram(in, StartupKind::Runtime);
    if (!status) status = toolkit.RunEventLoop();
    std::filesystem::current_path(directory);
    return status;
  }

 private:
  std::string path_;
  MediumKind kind_;
  bool mounted_ = false;
};

// --- the relaunch flag ---

TEST(RelaunchFlag, TheRuntimeCarriesItOnceSwitchedOnAndPackCanSwitchItOff) {
  const std::string marker = RelaunchMarker();
  const std::string runtime = ReadBytes(ZR_RUNTIME_PATH);
  ASSERT_EQ(Occurrences(runtime, marker), 1u);
  EXPECT_NE(runtime[runtime.find(marker) + marker.size()], '\0');
  PosixProcess self(0, nullptr);
  EXPECT_NE(self.RelaunchFlag(), 0);

  test::TempDir dir;
  Pack(dir, "exit\r\n", dir.File("on"));
  Pack(dir, "exit\r\n", dir.File("off"), {"--no-relaunch", "--embed"});
  const std::string on = ReadBytes(dir.File("on"));
  const std::string off = ReadBytes(dir.File("off"));
  EXPECT_EQ(on, runtime);
  ASSERT_EQ(Occurrences(off, marker), 1u);
  const size_t flag = off.find(marker) + marker.size();
  EXPECT_EQ(off[flag], '\0');
  // Nothing but the flag byte differs in the copied runtime.
  std::string restored = off.substr(0, runtime.size());
  restored[flag] = runtime[flag];
  EXPECT_EQ(restored, runtime);
}

TEST(RelaunchFlag, AnImageWithoutExactlyOneMarkerIsLeftAlone) {
  const std::string marker = RelaunchMarker();
  for (std::string image : {std::string("no marker"), marker + "\x01" + marker + "\x01", marker}) {
    const std::string before = image;
    EXPECT_FALSE(ClearRelaunchFlag(image));
    EXPECT_EQ(image, before);
  }
}

// --- the read-only relaunch ---

class RelaunchTest : public ::testing::TestWithParam<MediumKind> {
 protected:
  RelaunchTest() : medium_(dir_.File("medium"), GetParam()), system_(dir_.File("system")) {}
  void SetUp() override {
    if (!medium_.Available()) GTEST_SKIP() << "no file system can be mounted here";
  }

  test::TempDir dir_;
  ReadOnlyMedium medium_;
  std::string system_;
};

TEST_P(RelaunchTest, APackageOnAReadOnlyMediumRunsItsCopyInTheSystemDirectory) {
  const std::string inPlace = dir_.File("ran-in-place");
  const std::string copyRan = dir_.File("copy-ran");
  Pack(dir_, MarkingScript(inPlace), medium_.File("setup"));
  medium_.Seal();
  // The relaunch copies only the executable: its script file waits in setup/ of the system
  // directory, put there by the package's installer.
  std::filesystem::create_directories(system_ + "/setup");
  WriteScriptFileFor(system_ + "/setup/setup", MarkingScript(copyRan));
  const std::string target = system_ + "/setup/setup";

  ASSERT_EQ(medium_.Start("setup", system_), 0);
  ASSERT_TRUE(Eventually([&] { return Exists(copyRan); })) << "the copy did not run";
  EXPECT_FALSE(Exists(inPlace));
  EXPECT_EQ(ReadBytes(target), ReadBytes(medium_.File("setup")));

  // Started again, the package starts the copy that is there without writing it again.
  std::filesystem::remove(copyRan);
  const timespec old[2] = {{978307200, 0}, {978307200, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, target.c_str(), old, 0), 0);
  ASSERT_EQ(medium_.Start("setup", system_), 0);
  ASSERT_TRUE(Eventually([&] { return Exists(copyRan); })) << "the copy did not run again";
  EXPECT_FALSE(Exists(inPlace));
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 978307200);
}

TEST_P(RelaunchTest, WithTheFlagOffThePackageRunsInPlace) {
  const std::string inPlace = dir_.File("ran-in-place");
  Pack(dir_, MarkingScript(inPlace), medium_.File("setup"), {"--no-relaunch"});
  medium_.Seal();
  ASSERT_EQ(medium_.Start("setup", system_), 0);
  EXPECT_TRUE(Exists(inPlace));
  EXPECT_FALSE(Exists(system_ + "/setup/setup"));
}

// Whether a process runs the executable [path].
bool Running(const std::string& path) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    std::error_code unreadable;
    if (std::filesystem::read_symlink(entry.path() / "exe", unreadable) == path) return true;
  }
  return false;
}

// Ends every process that runs the executable [path].
void EndAll(const std::string& path) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    std::error_code unreadable;
    if (std::filesystem::read_symlink(entry.path() / "exe", unreadable) != path) continue;
    const std::string pid = entry.path().filename().string();
    if (pid.find_first_not_of("0123456789") == std::string::npos) ::kill(std::stoi(pid), SIGKILL);
  }
}

// Sends standard error of this process, and of every process started meanwhile, to [file]
// for as long as it lives.
class StandardErrorTo {
 public:
  explicit StandardErrorTo(const std::string& file)
      : saved_(::dup(2)), file_(::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644)) {
    if (file_ >= 0) ::dup2(file_, 2);
  }
  ~StandardErrorTo() {
    ::dup2(saved_, 2);
    ::close(saved_);
    if (file_ >= 0) ::close(file_);
  }
  StandardErrorTo(const StandardErrorTo&) = delete;
  StandardErrorTo& operator=(const StandardErrorTo&) = delete;

 private:
  int saved_;
  int file_;
};

// Unattended (ZR_EXIT_AFTER_SHOW=1), the copy that finds no script file beside it reports
// that on standard error and ends by itself, instead of waiting in its error box.
TEST_P(RelaunchTest, UnattendedACopyWithoutItsScriptFileEndsByItself) {
  Pack(dir_, MarkingScript(dir_.File("ran-in-place")), medium_.File("setup"));
  medium_.Seal();
  const std::string target = system_ + "/setup/setup";
  const std::string errors = dir_.File("errors.txt");
  {
    const StandardErrorTo redirect(errors);
    ASSERT_EQ(medium_.Start("setup", system_, {{"ZR_EXIT_AFTER_SHOW", "1"}}), 0);
  }
  const std::string expected = "setup: Application Error: Cannot open file " + target + ".dll";
  EXPECT_TRUE(Eventually([&] {
    return Exists(errors) && ReadBytes(errors).find(expected) != std::string::npos;
  })) << (Exists(errors) ? ReadBytes(errors) : "");
  EXPECT_TRUE(Eventually([&] { return !Running(target); })) << "the copy still runs";
  EndAll(target);
}

INSTANTIATE_TEST_SUITE_P(Media, RelaunchTest,
                         ::testing::Values(MediumKind::Mounted, MediumKind::SeenThroughFiles),
                         [](const ::testing::TestParamInfo<MediumKind>& info) {
                           return ::testing::PrintToString(info.param);
                         });

TEST(Relaunch, OnAWritableMediumTheReadOnlyAttributeIsClearedAndThePackageRunsInPlace) {
  test::TempDir dir;
  const std::string system = dir.File("system");
  const std::string inPlace = dir.File("ran-in-place");
  const std::string package = dir.File("setup");
  Pack(dir, MarkingScript(inPlace), package);
  ASSERT_EQ(::chmod(package.c_str(), 0555), 0);
  ASSERT_EQ(RunToEnd(package, {}, {{"ZR_SYSTEM_DIR", system}}), 0);
  EXPECT_TRUE(Exists(inPlace));
  struct stat st {};
  ASSERT_EQ(::stat(package.c_str(), &st), 0);
  EXPECT_NE(st.st_mode & S_IWUSR, 0u);
  EXPECT_FALSE(Exists(system + "/setup/setup"));
}

// --- the self-replacement protocol ---

TEST(SelfReplacement, TheTemporaryCopyReplacesARunningTargetAndTheTargetDeletesIt) {
  const struct {
    const char* case_;
    const char* temporaryName;
    mode_t targetMode;
  } cases[] = {
      {"lower case", "temp0a0.exe", 0755},
      {"mixed case", "Temp0a0.Exe", 0755},
      {"read-only target", "temp0a0.exe", 0555},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.case_);
    test::TempDir dir;
    const std::string target = dir.File("app");
    const std::string replaced = dir.File("replaced");
    // The program to be replaced still runs from its file.
    std::filesystem::copy_file("/bin/sleep", target);
    ASSERT_EQ(::chmod(target.c_str(), c.targetMode), 0);
    const pid_t old = Launch(target, {"60"});
    ASSERT_GT(old, 0);
    WriteScriptFileFor(target, MarkingScript(replaced));
    const std::string temporary = dir.File(c.temporaryName);
    Pack(dir, "info the temporary copy must not run its script\r\n", temporary);
    const std::string newer = ReadBytes(temporary);

    EXPECT_EQ(RunToEnd(temporary, {target}, {{"ZR_SYSTEM_DIR", dir.File("system")}}), 0);
    EXPECT_TRUE(Eventually([&] { return Exists(replaced); })) << "the replaced program did not run";
    EXPECT_EQ(ReadBytes(target), newer);
    if (std::string(c.temporaryName) == "temp0a0.exe") {
      EXPECT_TRUE(Eventually([&] { return !Exists(temporary); }))
          << "the temporary copy is still there";
    }
    EXPECT_EQ(::waitpid(old, nullptr, WNOHANG), 0) << "the old program should still run";
    ::kill(old, SIGKILL);
    ::waitpid(old, nullptr, 0);
  }
}

TEST(SelfReplacement, DeltempIsComparedExactly) {
  const struct {
    const char* argument;
    bool temporaryThere;
    bool deleted;
  } cases[] = {
      {"deltemp", true, true},
      {"DELTEMP", true, false},
      {"Deltemp", true, false},
      {"deltemp", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.argument) + (c.temporaryThere ? "" : ", no temporary copy"));
    test::TempDir dir;
    const std::string ran = dir.File("ran");
    Pack(dir, MarkingScript(ran), dir.File("app"));
    if (c.temporaryThere) dir.Write("temp0a0.exe", "an older runtime");
    const auto begin = Clock::now();
    ASSERT_EQ(RunToEnd(dir.File("app"), {c.argument}, {{"ZR_SYSTEM_DIR", dir.File("system")}}), 0);
    EXPECT_LT(Clock::now() - begin, std::chrono::milliseconds(kDeletionGiveUpMilliseconds));
    EXPECT_TRUE(Exists(ran));
    EXPECT_EQ(Exists(dir.File("temp0a0.exe")), c.temporaryThere && !c.deleted);
  }
}

TEST(SelfReplacement, AMissingTargetIsWrittenAtOnce) {
  test::TempDir dir;
  const std::string target = dir.File("new-app");
  const std::string ran = dir.File("ran");
  WriteScriptFileFor(target, MarkingScript(ran));
  Pack(dir, "exit\r\n", dir.File("temp0a0.exe"));
  const auto begin = Clock::now();
  ASSERT_EQ(RunToEnd(dir.File("temp0a0.exe"), {target}, {{"ZR_SYSTEM_DIR", dir.File("system")}}),
            0);
  EXPECT_LT(Clock::now() - begin, std::chrono::milliseconds(kDeletionGiveUpMilliseconds));
  EXPECT_TRUE(Eventually([&] { return Exists(ran); }));
  EXPECT_TRUE(Eventually([&] { return !Exists(dir.File("temp0a0.exe")); }));
}

// The give-up time is counted on a clock whose tick moves on by the retry pause at every
// reading, so the five seconds pass in a few hundred readings and no time at all.
TEST(SelfReplacement, AFileThatCannotBeDeletedEndsTheStartWithAnApplicationError) {
  test::TempDir dir;
  // A directory where temp0a0.exe is expected is never deleted as a file.
  std::filesystem::create_directory(dir.File("temp0a0.exe"));
  dir.Write("app", "a runtime");
  dir.Write("app.dll", StoredScript("info must not run"));
  PosixFiles files;
  PosixIniFiles ini(files);
  InstalledProcess process(dir.File("app"), {"deltemp"});
  FixedClock clock(LocalTime{}, kDeletionRetryMilliseconds);
  std::ostringstream out;
  HeadlessToolkit toolkit(out, out, files);
  HeadlessShell shell(toolkit);
  Platform platform{files, ini, shell, process, clock, toolkit};
  Interpreter in(platform, ScriptSource{dir.File("app.dll"), true, true});

  const std::uint64_t begin = clock.TickMilliseconds();
  EXPECT_EQ(StartProgram(in, StartupKind::Runtime), 1);
  const std::uint64_t waited = clock.TickMilliseconds() - begin;
  EXPECT_EQ(out.str(), "application-error: Cannot delete temp0a0.exe: File access denied\n");
  // It gives up at the first look at the tick past the give-up time, not before.
  EXPECT_GE(waited, kDeletionGiveUpMilliseconds);
  EXPECT_LT(waited, kDeletionGiveUpMilliseconds + 10 * kDeletionRetryMilliseconds);
}

// --- the section and the script file ---

TEST(Section, ThePackedSectionIsFoundAndTheScriptFileStillWins) {
  test::TempDir dir;
  const std::string script = "info embedded\r\n\r\nexit";
  Pack(dir, script, dir.File("app"), {"--embed"});
  const std::string image = ReadBytes(dir.File("app"));
  EXPECT_EQ(ExtractSection(ReadBytes(ZR_RUNTIME_PATH), "ZR"), "");
  const std::string section = ExtractSection(image, "ZR");
  EXPECT_EQ(section, StoredScript(script));
  std::vector<std::string> lines;
  for (const std::string& line : SplitTextLines(section)) lines.push_back(UnscrambleLine(line));
  EXPECT_EQ(lines, (std::vector<std::string>{"info embedded", "", "exit"}));

  PosixFiles files;
  PosixIniFiles ini(files);
  InstalledProcess process(dir.File("app"), {});
  PosixClock clock;
  std::ostringstream out;
  HeadlessToolkit toolkit(out, out, files);
  HeadlessShell shell(toolkit);
  Platform platform{files, ini, shell, process, clock, toolkit};
  Interpreter in(platform, ScriptSource{dir.File("app.dll"), true, true});
  for (const std::string& replacement : {std::string("info from the file\r\n"), std::string()}) {
    dir.Write("app.dll", StoredScript(replacement));
    in.state.ScriptLines.clear();
    LoadScript(in);
    EXPECT_EQ(in.state.ScriptLines, SplitTextLines(replacement));
  }
}

TEST(Section, MarkersAreFoundExactlyAndTheEndMustFollowTheStart) {
  const std::string start = SectionStartMarker("zr");
  const std::string end = SectionEndMarker("zr");
  EXPECT_EQ(start, "SO!#ZR\xB6");
  EXPECT_EQ(end, "EO!#ZR");
  const struct {
    const char* case_;
    std::string image;
    std::string text;
  } cases[] = {
      {"a section", "head" + start + "text" + end + "tail", "text"},
      {"the first start and the first end", start + "a" + end + start + "b" + end, "a"},
      {"end marker first", "head" + end + "x" + start + "text", ""},
      {"end marker first, another after", end + start + "text" + end, ""},
      {"no end marker", start + "text", ""},
      {"no start marker", "text" + end, ""},
      {"empty section", start + end, ""},
      {"lower-case markers",
       "so!#zr\xB6text"
       "eo!#zr",
       ""},
      {"start marker without 0xB6", "SO!#ZRtext" + end, ""},
      {"empty image", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ExtractSection(c.image, "ZR"), c.text) << c.case_;
}

// --- zrtool unpack and run ---

std::string ToolOutput(const std::vector<std::string>& arguments, int& status) {
  test::TempDir dir;
  const std::string output = dir.File("out");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> argText;
  std::vector<char*> argv = ArgumentVector(ZR_TOOL_PATH, arguments, argText);
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, ZR_TOOL_PATH, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  status = spawned == 0 ? ExitStatus(pid).value_or(-1) : -1;
  return dir.Read("out");
}

TEST(Zrtool, UnpackPrintsTheLinesOfAScriptFileOrOfASection) {
  test::TempDir dir;
  Pack(dir, "info one\r\n%A = 1\n", dir.File("app"), {"--embed"});
  dir.Write("app.dll", StoredScript("info from the file\r\n"));
  int status = 0;
  EXPECT_EQ(ToolOutput({"unpack", dir.File("app")}, status), "info one\n%A = 1\n");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ToolOutput({"unpack", dir.File("app.dll")}, status), "info from the file\n");
  EXPECT_EQ(status, 0);
  ToolOutput({"unpack", dir.File("missing")}, status);
  EXPECT_EQ(status, 2);
}

// Whether [directory] holds a package directory that zrtool run left behind (the toolkit
// may keep files of its own there).
bool HoldsPackages(const std::string& directory) {
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    if (entry.path().filename().string().starts_with("zrtool-run-")) return true;
  return false;
}

// The package runs beside the script, so that a relative name of the script is the
// script's directory's; both its files go again, and nothing reaches the temporary
// directory.
TEST(Zrtool, RunRunsAPlainScriptBesideItselfAndCleansUp) {
  test::TempDir dir;
  test::TempDir elsewhere;
  const std::string temporary = elsewhere.File("tmp");
  std::filesystem::create_directory(temporary);
  const std::string script = dir.Write("hello.zr", MarkingScript("ran"));
  EXPECT_EQ(RunToEnd(ZR_TOOL_PATH, {"run", script},
                     {{"TMPDIR", temporary}, {"ZR_SYSTEM_DIR", elsewhere.File("system")}}),
            0);
  std::set<std::string> entries;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    entries.insert(entry.path().filename().string());
  EXPECT_EQ(entries, (std::set<std::string>{"hello.zr", "ran"}));
  EXPECT_FALSE(HoldsPackages(temporary));

  EXPECT_EQ(RunToEnd(ZR_TOOL_PATH, {"run", dir.File("missing.zr")}, {{"TMPDIR", temporary}}), 2);
  EXPECT_FALSE(HoldsPackages(temporary));
}

}  // namespace
}  // namespace zr
