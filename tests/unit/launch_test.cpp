// Program launch: the splitting of parameter texts, the choice of what the shell's "open"
// starts, real processes started through "run" (their arguments, working directory, no
// waiting, no zombies), and the length limits of the shell's texts.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "commands/system.h"
#include "platform/headless/headless_toolkit.h"
#include "platform/platform_error.h"
#include "platform/posix/posix_launch.h"
#include "platform/posix/posix_platform.h"
#include "tests/unit/harness.h"

namespace zr {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using Args = std::vector<std::string>;

TEST(SplitCommandLine, WindowsRules) {
  struct Case {
    std::string text;
    Args arguments;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {"   \t ", {}},
      {"a b\tc", {"a", "b", "c"}},
      {"  lead  trail  ", {"lead", "trail"}},
      {"\"two words\" x", {"two words", "x"}},
      {"a\"b c\"d", {"ab cd"}},
      {"\"\"", {""}},
      {"x \"\" y", {"x", "", "y"}},
      {"\"open", {"open"}},
      {"\"open two  ", {"open two  "}},
      // Backslashes count only before a quote.
      {"C:\\dir\\file", {"C:\\dir\\file"}},
      {"a\\\\b", {"a\\\\b"}},
      {"\"C:\\dir\\\\\"", {"C:\\dir\\"}},
      {"\\\"", {"\""}},
      {"\\\\\"", {"\\"}},
      {"\\\\\\\"x", {"\\\"x"}},
      {"\\\\\\\\\"a b\"", {"\\\\a b"}},
      {"\"a \\\" b\"", {"a \" b"}},
      {"trail\\", {"trail\\"}},
      // Inside quotes a doubled quote is a literal quote, and the quoting goes on.
      {"\"a\"\"b\"", {"a\"b"}},
      {"\"a\"\" b\"", {"a\" b"}},
      {"a\"b\"\" c d", {"ab\" c d"}},
      {"\"\"\"\"", {"\""}},
      {"\"\"\"\"\"\" x", {"\"\"", "x"}},
      {"\"a\\\\\"\"b\"", {"a\\\"b"}},
      // Outside quotes two quotes open and close an empty stretch.
      {"a\"\"b", {"ab"}},
      // Nothing else has a meaning.
      {"; $(rm -rf /) `id` | & > < * ' %PATH% $HOME",
       {";", "$(rm", "-rf", "/)", "`id`", "|", "&", ">", "<", "*", "'", "%PATH%", "$HOME"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SplitCommandLine(c.text), c.arguments) << "[" << c.text << "]";
}

// An executable file at [path] (a shell script: only its execute bit matters to the plan).
std::string MakeProgram(const std::string& path) {
  std::ofstream(path) << "#!/bin/sh\nexit 0\n";
  fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
  return path;
}

// A directory with a program "tool" and an opener on it, to serve as the search path.
struct Tree {
  TempDir dir;
  std::string bin = dir.File("bin");
  Tree() {
    fs::create_directory(bin);
    MakeProgram(bin + "/tool");
    MakeProgram(bin + "/xdg-open");
    fs::create_directory(dir.File("docs"));
    dir.Write("docs/report.txt", "text");
    dir.Write("docs/marked.txt", "a document marked executable");
    fs::permissions(dir.File("docs/marked.txt"), fs::perms::owner_all);
    MakeProgram(dir.File("docs/setup"));
  }
  std::optional<LaunchPlan> Plan(const std::string& file, const std::string& parameters,
                                 const std::string& directory) const {
    return PlanLaunch(file, parameters, directory, "/nonexistent::" + bin, dir.path());
  }
};

TEST(PlanLaunch, ProgramsStartDirectly) {
  const Tree t;
  // A bare name is found on the search path and starts in the current directory.
  auto plan = t.Plan("tool", "-v \"a b\"", "");
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->command.program, t.bin + "/tool");
  EXPECT_EQ(plan->command.arguments, (Args{t.bin + "/tool", "-v", "a b"}));
  EXPECT_EQ(plan->directory, "");

  // A program in a directory starts there, whatever way the directory was written.
  for (const std::string& directory :
       {t.dir.File("docs/"), std::string("docs/"), std::string("docs\\")}) {
    plan = t.Plan("setup", "x", directory);
    ASSERT_TRUE(plan) << directory;
    EXPECT_EQ(plan->command.program, t.dir.File("docs/setup"));
    EXPECT_EQ(plan->command.arguments, (Args{t.dir.File("docs/setup"), "x"}));
    EXPECT_EQ(plan->directory, t.dir.File("docs/"));
    ASSERT_TRUE(plan->fallback);
    EXPECT_EQ(plan->fallback->arguments, (Args{"xdg-open", t.dir.File("docs/setup")}));
  }

  // A bare name that is not on the search path is taken in the current directory.
  plan = t.Plan("docs/setup", "", "");
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->command.program, t.dir.File("docs/setup"));
}

TEST(PlanLaunch, DocumentsDirectoriesAndUrlsGoToTheOpener) {
  const Tree t;
  struct Case {
    std::string file, parameters, directory;
    std::string argument, workingDirectory;
  };
  const std::vector<Case> cases = {
      {"report.txt", "ignored", "docs/", t.dir.File("docs/report.txt"), t.dir.File("docs/")},
      {"report.txt", "", "docs\\", t.dir.File("docs/report.txt"), t.dir.File("docs/")},
      {"docs/report.txt", "", "", t.dir.File("docs/report.txt"), ""},
      {"", "", "docs/", t.dir.File("docs/"), t.dir.File("docs/")},
      {"docs", "", "", t.dir.File("docs"), ""},
      // The command splits a URL at its last "/"; the shell joins it again.
      {"page.html", "", "https://example.com/a/", "https://example.com/a/page.html", ""},
      {"mailto:ann@example.com", "", "", "mailto:ann@example.com", ""},
  };
  for (const Case& c : cases) {
    const auto plan = t.Plan(c.file, c.parameters, c.directory);
    ASSERT_TRUE(plan) << c.file;
    EXPECT_EQ(plan->command.program, t.bin + "/xdg-open") << c.file;
    EXPECT_EQ(plan->command.arguments, (Args{"xdg-open", c.argument})) << c.file;
    EXPECT_EQ(plan->directory, c.workingDirectory) << c.file;
    EXPECT_FALSE(plan->fallback) << c.file;
  }
  // A document marked executable is tried as a program; the opener stands by.
  const auto marked = t.Plan("marked.txt", "", "docs/");
  ASSERT_TRUE(marked && marked->fallback);
  EXPECT_EQ(marked->fallback->arguments, (Args{"xdg-open", t.dir.File("docs/marked.txt")}));
}

TEST(PlanLaunch, NothingStarts) {
  const Tree t;
  EXPECT_FALSE(t.Plan("", "", ""));
  EXPECT_FALSE(t.Plan("missing.txt", "", ""));
  EXPECT_FALSE(t.Plan("missing.txt", "", "docs/"));
  EXPECT_FALSE(t.Plan("C:\\missing.txt", "", ""));  // one letter before ":" is no URL scheme
  EXPECT_FALSE(t.Plan(std::string("tool\0x", 6), "", ""));
  EXPECT_FALSE(t.Plan("report.txt", "", std::string("docs/\0", 6)));
  // Without an opener, documents stay closed.
  EXPECT_FALSE(PlanLaunch("report.txt", "", "docs/", "/nonexistent", t.dir.path()));
  // The parameter text ends at a NUL byte.
  const auto plan = t.Plan("tool", std::string("a b\0c d", 7), "");
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->command.arguments, (Args{t.bin + "/tool", "a", "b"}));
}

// Real processes.

// Sets an environment variable for the life of the guard.
class EnvGuard {
 public:
  EnvGuard(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~EnvGuard() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// What the helper program recorded: its process id, parent, working directory, arguments.
struct Record {
  int pid = 0;
  std::string directory;
  Args arguments;
};

// The record in [file], once it appears (at most ten seconds).
std::optional<Record> AwaitRecord(const std::string& file) {
  for (int i = 0; i < 1000 && !fs::exists(file); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::string> texts;
  for (std::string text; std::getline(in, text, '\0');) texts.push_back(text);
  if (texts.size() < 3) return std::nullopt;
  return Record{std::stoi(texts[0]), texts[2], Args(texts.begin() + 3, texts.end())};
}

// The state letter and parent of process [pid] from /proc, when it exists.
std::optional<std::pair<char, int>> ProcessState(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if (!std::getline(in, stat)) return std::nullopt;
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream rest(stat.substr(close + 1));
  char state = '?';
  int parent = 0;
  rest >> state >> parent;
  return std::make_pair(state, parent);
}

// The processes whose parent is this one and which are zombies.
std::vector<int> OwnZombies() {
  std::vector<int> zombies;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const auto state = ProcessState(std::stoi(name));
    if (state && state->first == 'Z' && state->second == ::getpid())
      zombies.push_back(std::stoi(name));
  }
  return zombies;
}

// An interpreter whose shell is the real POSIX shell; its boxes go to a transcript.
struct Launcher {
  std::ostringstream out, err;
  PosixFiles files;
  PosixIniFiles ini{files};
  HeadlessToolkit toolkit{out, err, files};
  PosixShell shell;
  PosixProcess process{0, nullptr};
  PosixClock clock;
  Platform platform{files, ini, shell, process, clock, toolkit};
  Interpreter in{platform, ScriptSource{}};
};

// A copy of the helper program at [path].
std::string PlaceHelper(const std::string& path) {
  fs::copy_file(ZR_RECORD_ARGS_PATH, path);
  return path;
}

TEST(Launch, ParametersArriveAsLiteralArgumentsInTheProgramsDirectory) {
  TempDir dir;
  fs::create_directory(dir.File("app dir"));
  const std::string program = PlaceHelper(dir.File("app dir/record"));
  const std::string record = dir.File("record.out");
  const EnvGuard recordTo("ZR_RECORD_FILE", record);
  const std::string witness = dir.File("witness");
  const std::string parameters = "plain \"two words\" a;b \"$(touch " + witness + ")\" `touch " +
                                 witness + "` 'single' \\\"quoted\\\" > out.txt | cat && x";
  Launcher l;
  LaunchProgram(l.in, "", program, parameters);
  const auto got = AwaitRecord(record);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->arguments,
            (Args{"plain", "two words", "a;b", "$(touch " + witness + ")", "`touch", witness + "`",
                  "'single'", "\"quoted\"", ">", "out.txt", "|", "cat", "&&", "x"}));
  EXPECT_EQ(got->directory, dir.File("app dir"));
  EXPECT_FALSE(fs::exists(witness));
  EXPECT_FALSE(fs::exists(dir.File("app dir/out.txt")));
  EXPECT_EQ(l.out.str(), "");
}

TEST(Launch, BareNameIsFoundOnThePathAndKeepsTheCurrentDirectory) {
  TempDir dir;
  fs::create_directory(dir.File("bin"));
  PlaceHelper(dir.File("bin/zr-recorder"));
  const std::string record = dir.File("record.out");
  const EnvGuard recordTo("ZR_RECORD_FILE", record);
  const EnvGuard path("PATH", dir.File("bin") + ":/usr/bin:/bin");
  fs::current_path(dir.path());
  Launcher l;
  LaunchProgram(l.in, "h", "zr-recorder", "");
  const auto got = AwaitRecord(record);
  fs::current_path("/");
  ASSERT_TRUE(got);
  EXPECT_EQ(got->arguments, Args{});
  EXPECT_EQ(got->directory, dir.path());
}

TEST(Launch, DocumentsGoToTheOpenerAsOneArgument) {
  TempDir dir;
  fs::create_directory(dir.File("bin"));
  PlaceHelper(dir.File("bin/xdg-open"));
  fs::create_directory(dir.File("docs"));
  dir.Write("docs/report.txt", "text");
  const EnvGuard path("PATH", dir.File("bin"));
  for (const std::string& name : {std::string("report.txt"), std::string("marked.txt")}) {
    SCOPED_TRACE(name);
    // A document marked executable is no program: the opener takes it all the same.
    if (name == "marked.txt") {
      dir.Write("docs/marked.txt", "not a program");
      fs::permissions(dir.File("docs/marked.txt"), fs::perms::owner_all);
    }
    const std::string record = dir.File(name + ".out");
    const EnvGuard recordTo("ZR_RECORD_FILE", record);
    Launcher l;
    LaunchProgram(l.in, "m", dir.File("docs/" + name), "-p ignored");
    const auto got = AwaitRecord(record);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->arguments, Args{dir.File("docs/" + name)});
    EXPECT_EQ(got->directory, dir.File("docs"));
  }
}

TEST(Launch, ReturnsAtOnceAndLeavesNoZombie) {
  TempDir dir;
  const std::string program = PlaceHelper(dir.File("record"));
  const std::string record = dir.File("record.out");
  const EnvGuard recordTo("ZR_RECORD_FILE", record);
  const EnvGuard linger("ZR_RECORD_LINGER", "2");
  Launcher l;
  const auto start = std::chrono::steady_clock::now();
  LaunchProgram(l.in, "z", program, "x");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  const auto got = AwaitRecord(record);
  ASSERT_TRUE(got);
  // The program runs on, and it is not this process's child.
  const auto state = ProcessState(got->pid);
  ASSERT_TRUE(state);
  EXPECT_NE(state->second, ::getpid());
  EXPECT_EQ(OwnZombies(), std::vector<int>{});
  // Launches that start nothing leave nothing behind either.
  LaunchProgram(l.in, "", dir.File("missing"), "");
  EXPECT_EQ(OwnZombies(), std::vector<int>{});
}

TEST(Launch, LengthLimitsOfTheShellsTexts) {
  const std::string name255(255, 'n');
  const std::string dir255 = std::string(254, 'd') + "/";
  struct Case {
    std::string line;
    std::string transcript;
  };
  const std::vector<Case> cases = {
      {"run " + name255 + ", " + std::string(255, 'p'),
       "run normal: " + name255 + " [" + std::string(255, 'p') + "] []\n"},
      {"run " + dir255 + "x, ", "run normal: x [] [" + dir255 + "]\n"},
      {"run " + name255 + "n, ",
       "error: ERROR - Run file name longer than 255 characters\\r\\nLine: 1\n"},
      {"run x, " + std::string(256, 'p'),
       "error: ERROR - Run parameters longer than 255 characters\\r\\nLine: 1\n"},
      {"run d" + dir255 + "x, ",
       "error: ERROR - Run directory longer than 255 characters\\r\\nLine: 1\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(test::Transcript(c.line + "\r\n"), c.transcript + "exit: 0\n")
        << c.line.substr(0, 12);
}

TEST(Launch, UnknownModeStartsNothing) {
  std::ostringstream out, err;
  PosixFiles files;
  HeadlessToolkit toolkit(out, err, files);
  HeadlessShell shell(toolkit);
  PosixIniFiles ini(files);
  PosixProcess process(0, nullptr);
  PosixClock clock;
  Platform platform{files, ini, shell, process, clock, toolkit};
  Interpreter in(platform, ScriptSource{});
  LaunchProgram(in, "x", "tool", "a");
  LaunchProgram(in, " H ", "tool", "a");
  EXPECT_EQ(out.str(), "run hidden: tool [a] []\n");
}

}  // namespace
}  // namespace zr
