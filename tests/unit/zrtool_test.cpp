// The real zrtool executable: usage errors, help, and the pack/unpack round trip.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/host.h"
#include "startup/script.h"
#include "tests/common/processes.h"
#include "tests/unit/harness.h"
#include "tools/zrtool/pack.h"

namespace zr {
namespace {

struct Result {
  int status;
  std::string out;
};

// Runs zrtool with [args], standard error folded into the output only when [withErrors].
Result Tool(const std::vector<std::string>& args, bool withErrors = false) {
  const test::Captured run = test::Capture(ZR_TOOL_PATH, args, withErrors);
  return {run.status, run.out};
}

TEST(ZrtoolCli, UsageErrorsExitWithTwoAndPrintNoTranscript) {
  test::TempDir dir;
  const std::string script = dir.Write("ok.zr", "info hi\n");
  using Args = std::vector<std::string>;
  for (const Args& args : std::vector<Args>{
           {},
           {"frobnicate"},
           {"test"},
           {"test", dir.File("missing.zr")},
           {"test", dir.path()},
           {"test", script, "--bogus"},
           {"test", script, "--click"},
           {"test", script, "--answer", "maybe"},
           {"test", script, "--check", "a=2"},
           {"test", script, "--select", "a=x"},
           {"pack", script},
           {"pack", script, dir.File("out"), "--runtime"},
           {"pack", script, dir.File("out"), "--runtime", dir.File("no-runtime")},
           {"pack", script, dir.File("out"), "--target"},
           {"pack", script, dir.File("out"), "--target", "macos"},
           {"pack", script, dir.File("out"), "--target", "windows", "--runtime", script},
           {"unpack"},
           {"unpack", dir.File("missing.dll")},
           {"debug", script},
           {"test", script, "--screenshot"},
           {"test", script, "--screenshot", "--dump"},
           {"test", script, "--screenshot", dir.File("a.png"), "--screenshot", dir.File("b.png")},
           {"test", script, "--screenshot", dir.File("no-such-directory/a.png")},
           {"test", script, "--screenshot", dir.path()},
           {"test", script, "--bogus", "--screenshot", dir.File("a.png")},
           {"preview"},
           {"preview", script, script},
           {"preview", dir.File("missing.zr")},
           {"lsp", script},
       }) {
    std::string shown;
    for (const std::string& arg : args) shown += " " + arg;
    const Result r = Tool(args);
    EXPECT_EQ(r.status, 2) << shown;
    EXPECT_EQ(r.out, "") << shown;
  }
  EXPECT_NE(Tool({"test", dir.File("missing.zr")}, true).out.find("cannot read script"),
            std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir.File("a.png"))) << "no picture after a usage error";
}

TEST(ZrtoolCli, VersionIsTheProjectsOwn) {
  const Result r = Tool({"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, std::string("zrtool ") + ZR_VERSION + "\n");
}

// An installed zrtool copies the runtime from the place the install rules give it relative
// to zrtool's own directory, even when a program called zr stands beside zrtool; with no
// installed runtime it takes the zr beside itself, and $ZR_RUNTIME wins over both.
TEST(ZrtoolCli, PackFindsTheInstalledRuntimeRelativeToItself) {
  namespace fs = std::filesystem;
  test::TempDir dir;
  const fs::path bin = fs::path(dir.path()) / "prefix" / "bin";
  const fs::path runtime = (bin / ExecutableName(ZR_INSTALLED_RUNTIME)).lexically_normal();
  const fs::path tool = bin / ExecutableName("zrtool");
  fs::create_directories(bin);
  fs::create_directories(runtime.parent_path());
  fs::copy_file(ZR_TOOL_PATH, tool);
  fs::copy_file(ZR_RUNTIME_PATH, runtime);
  const std::string beside =
      "\x7f"
      "ELF another runtime called zr " +
      RuntimeMark();
  dir.Write("prefix/bin/" + ExecutableName("zr"), beside);
  const std::string script = dir.Write("demo.zr", "info hi\n");
  const auto pack = [&](const test::Environment& environment, const std::string& output) {
    return test::Capture(tool.string(), {"pack", script, dir.File(output)}, false, environment)
        .status;
  };

  ASSERT_EQ(pack({}, "installed"), 0);
  EXPECT_EQ(dir.Read("installed"), dir.Read(fs::relative(runtime, dir.path()).string()));
  fs::remove(runtime);
  ASSERT_EQ(pack({}, "beside"), 0);
  EXPECT_EQ(dir.Read("beside"), beside);
  const std::string named =
      "\x7f"
      "ELF the runtime named by ZR_RUNTIME " +
      RuntimeMark();
  const std::string chosen = dir.Write("chosen", named);
  ASSERT_EQ(pack({{"ZR_RUNTIME", chosen}}, "from-environment"), 0);
  EXPECT_EQ(dir.Read("from-environment"), named);
}

TEST(ZrtoolCli, HelpIsGivenForEachCommand) {
  using Args = std::vector<std::string>;
  for (const Args& args : std::vector<Args>{{"--help"},
                                            {"test", "--help"},
                                            {"pack", "--help"},
                                            {"unpack", "--help"},
                                            {"debug", "--help"},
                                            {"preview", "--help"},
                                            {"lsp", "--help"}}) {
    const Result r = Tool(args);
    EXPECT_EQ(r.status, 0) << args[0];
    EXPECT_NE(r.out.find("usage: zrtool"), std::string::npos) << args[0];
  }
}

TEST(ZrtoolCli, TheTranscriptEndsWithTheExitStatus) {
  test::TempDir dir;
  const Result ok = Tool({"test", dir.Write("a.zr", "info one\r\nexit\r\ninfo two\r\n")});
  EXPECT_EQ(ok.status, 0);
  EXPECT_EQ(ok.out, "info: one\nexit: 0\n");
  const Result failed = Tool({"test", dir.Write("b.zr", "%A = @div(1,0)\n")});
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.out, "application-error: Division by zero\nexit: 1\n");
}

TEST(ZrtoolCli, PackScramblesAndUnpackRestores) {
  test::TempDir dir;
  std::string plain = "info caf\xE9\r\n\r\n%A = \"x,y\"\r\nrem \x01\x7F\xFF\r\n";
  const std::string script = dir.Write("plain.zr", plain);
  ASSERT_EQ(Tool({"pack", script, dir.File("setup.exe")}).status, 0);
  const std::string stored = dir.Read("setup.dll");
  EXPECT_NE(stored.find("\r\n"), std::string::npos);
  EXPECT_EQ(stored.find("info"), std::string::npos);
  EXPECT_EQ(stored.size(), plain.size());
  // The package is a copy of the runtime built beside zrtool.
  const std::string image = dir.Read("setup.exe");
  EXPECT_TRUE(IsElfImage(image) || IsWindowsImage(image));
  const Result unpacked = Tool({"unpack", dir.File("setup.dll")});
  EXPECT_EQ(unpacked.status, 0);
  EXPECT_EQ(unpacked.out, "info caf\xE9\n\n%A = \"x,y\"\nrem \x01\x7F\xFF\n");
}

// A runtime of either kind packs: a Linux zrtool packs for Windows with --runtime, and the
// relaunch flag is cleared where the image's kind keeps it.
// The headers of a Windows image as far as the packer reads them: a DOS header with [flag]
// at byte 2 whose field at 0x3C leads to a PE signature right after it.
std::string WindowsImage(char flag, bool marked = true) {
  std::string image(0x40, '\0');
  image[0] = 'M';
  image[1] = 'Z';
  image[2] = flag;
  image[0x3C] = 0x40;
  return image + std::string("PE\0\0", 4) + " a Windows program " +
         (marked ? RuntimeMark() : std::string());
}

TEST(ZrtoolCli, PackTakesTheRuntimeOfEitherKindAndClearsItsFlag) {
  test::TempDir dir;
  const std::string script = dir.Write("plain.zr", "info packed\r\n");
  const std::string windows = dir.Write("zr.exe", WindowsImage('\x90'));
  const std::string linux =
      dir.Write("zr",
                "\x7f"
                "ELF a Linux runtime \xA7zr relaunch flag follows\xA7\x01 and more" +
                    RuntimeMark());
  // An "MZ" alone makes no Windows image: it has no flag that could be switched off.
  const std::string dos = dir.Write("dos.exe", "MZ\x90 no PE header follows" + RuntimeMark());
  EXPECT_TRUE(IsWindowsImage(WindowsImage('\x90')));
  EXPECT_FALSE(IsWindowsImage(dir.Read("dos.exe")));
  struct Case {
    std::string runtime, output;
    std::vector<std::string> options;
    std::string image;
  };
  for (const Case& c : std::vector<Case>{
           {windows, "on.exe", {}, WindowsImage('\x90')},
           {windows, "off.exe", {"--no-relaunch"}, WindowsImage('\0')},
           {linux,
            "off",
            {"--no-relaunch"},
            "\x7f"
            "ELF a Linux runtime \xA7zr relaunch flag follows\xA7" +
                std::string(1, '\0') + " and more" + RuntimeMark()},
       }) {
    std::vector<std::string> args{"pack", script, dir.File(c.output), "--runtime", c.runtime};
    args.insert(args.end(), c.options.begin(), c.options.end());
    ASSERT_EQ(Tool(args).status, 0) << c.output;
    EXPECT_EQ(dir.Read(c.output), c.image) << c.output;
  }
  EXPECT_EQ(Tool({"pack", script, dir.File("no.exe"), "--runtime", dos, "--no-relaunch"}).status,
            2);
  // With --embed the section follows the image; unpack finds it in either kind.
  ASSERT_EQ(
      Tool({"pack", script, dir.File("embedded.exe"), "--runtime", windows, "--embed"}).status, 0);
  const Result unpacked = Tool({"unpack", dir.File("embedded.exe")});
  EXPECT_EQ(unpacked.status, 0);
  EXPECT_EQ(unpacked.out, "info packed\n");
}

// The whole content of the file at [path].
std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The runtime as built carries its mark once; zrtool, which looks for it, carries none, so
// that zrtool is no runtime that pack would copy.
TEST(ZrtoolCli, OnlyTheRuntimeCarriesTheRuntimesMark) {
  const std::string runtime = ReadWhole(ZR_RUNTIME_PATH);
  const size_t at = runtime.find(RuntimeMark());
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(runtime.find(RuntimeMark(), at + 1), std::string::npos);
  EXPECT_EQ(ReadWhole(ZR_TOOL_PATH).find(RuntimeMark()), std::string::npos);
}

// zrtool pack copies only a zr runtime: a file that is no program, and a program without the
// runtime's mark (zrtool itself, a Windows program), are refused with the reason, and
// nothing is written.
TEST(ZrtoolCli, PackRefusesWhatIsNoRuntime) {
  test::TempDir dir;
  const std::string script = dir.Write("setup.zr", "info hi\n");
  const std::string tool = IsWindowsImage(ReadWhole(ZR_TOOL_PATH)) ? "a Windows" : "an ELF";
  struct Case {
    std::string runtime, reason;
  };
  const Case cases[] = {
      {dir.Write("passwd", "root:x:0:0:root:/root:/bin/bash\n"),
       "it is no program (neither an ELF nor a Windows executable)"},
      {ZR_TOOL_PATH, "it is " + tool + " program without the mark of a zr runtime"},
      {dir.Write("other.exe", WindowsImage('\x90', false)),
       "it is a Windows program without the mark of a zr runtime"},
  };
  for (const Case& c : cases) {
    const Result r = Tool({"pack", script, dir.File("out/setup"), "--runtime", c.runtime}, true);
    EXPECT_EQ(r.status, 2) << c.runtime;
    EXPECT_EQ(r.out, "zrtool pack: " + c.runtime + " is no zr runtime: " + c.reason + "\n");
  }
  EXPECT_FALSE(std::filesystem::exists(dir.File("out")));
}

// A Windows program needs a name ending in .exe, and a Linux program with such a name
// misleads: either is told, with the name to give it, and packed all the same.
TEST(ZrtoolCli, PackWarnsWhenTheNameDoesNotFitTheProgram) {
  test::TempDir dir;
  const std::string script = dir.Write("setup.zr", "info hi\n");
  const std::string windows = dir.Write("zr.exe", WindowsImage('\x90'));
  const std::string linux = dir.Write("zr",
                                      "\x7f"
                                      "ELF a Linux runtime " +
                                          RuntimeMark());
  struct Case {
    std::string runtime, output, told;
  };
  const Case cases[] = {
      {windows, dir.File("win/setup"),
       "zrtool pack: warning: " + dir.File("win/setup") +
           " is a Windows program, which Windows starts only by a name ending in .exe: pack it "
           "as " +
           dir.File("win/setup") + ".exe\n"},
      {linux, dir.File("lin/setup.exe"),
       "zrtool pack: warning: " + dir.File("lin/setup.exe") +
           " is a Linux program with a Windows program's name: pack it as " +
           dir.File("lin/setup") + " (for a Windows program: --target windows)\n"},
      {windows, dir.File("win/Setup.EXE"), ""},
      {linux, dir.File("lin/setup"), ""},
  };
  for (const Case& c : cases) {
    const Result r = Tool({"pack", script, c.output, "--runtime", c.runtime}, true);
    EXPECT_EQ(r.status, 0) << c.output;
    EXPECT_EQ(r.out, c.told);
    EXPECT_EQ(ReadWhole(c.output), ReadWhole(c.runtime)) << c.output;
  }
}

// --target takes the runtime of that system: for Windows the one under windows/ARCH beside
// zrtool (a build folder, the zip for Windows) before the installed one; for Linux the
// installed runtime. A target without a runtime says where it was looked for.
TEST(ZrtoolCli, PackTargetTakesTheRuntimeOfThatSystem) {
  namespace fs = std::filesystem;
  test::TempDir dir;
  const fs::path bin = fs::path(dir.path()) / "prefix" / "bin";
  fs::create_directories(bin);
  const fs::path tool = bin / ExecutableName("zrtool");
  fs::copy_file(ZR_TOOL_PATH, tool);
  const auto place = [&](const std::string& relative, const std::string& bytes) {
    const fs::path path = (bin / relative).lexically_normal();
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  };
  const std::string i686 = WindowsImage('\x90') + " i686";
  const std::string x86_64 = WindowsImage('\x90') + " x86_64";
  place("windows/i686/zr.exe", i686);
  place(std::string(ZR_INSTALLED_WINDOWS_RUNTIMES) + "/i686/zr.exe", "not this one");
  const std::string installed64 =
      place(std::string(ZR_INSTALLED_WINDOWS_RUNTIMES) + "/x86_64/zr.exe", x86_64);
  const std::string script = dir.Write("setup.zr", "info hi\n");
  const auto pack = [&](const std::string& target, const std::string& output) {
    return test::Capture(tool.string(), {"pack", script, dir.File(output), "--target", target},
                         true);
  };

  ASSERT_EQ(pack("windows", "a.exe").status, 0);
  EXPECT_EQ(dir.Read("a.exe"), i686);
  ASSERT_EQ(pack("windows-x86_64", "b.exe").status, 0);
  EXPECT_EQ(dir.Read("b.exe"), x86_64);
#ifndef _WIN32
  const std::string linux =
      "\x7f"
      "ELF the installed runtime " +
      RuntimeMark();
  place(ZR_INSTALLED_RUNTIME, linux);
  ASSERT_EQ(pack("linux", "c").status, 0);
  EXPECT_EQ(dir.Read("c"), linux);
#endif
  fs::remove(installed64);
  const test::Captured missing = pack("windows-x86_64", "d.exe");
  EXPECT_EQ(missing.status, 2);
  EXPECT_TRUE(missing.out.starts_with(
      "zrtool pack: there is no runtime for --target windows-x86_64: looked for "))
      << missing.out;
  EXPECT_NE(missing.out.find("x86_64" + std::string(1, '/') + "zr.exe"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir.File("d.exe")));
}

// The names of the entries of [directory].
std::set<std::string> Entries(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    names.insert(entry.path().filename().string());
  return names;
}

// zrtool pack makes the directories its output lacks, and writes each file beside its place
// and renames it in: a package that is running is replaced whole, and nothing else stays.
TEST(ZrtoolCli, PackMakesMissingDirectoriesAndReplacesARunningPackage) {
  test::TempDir dir;
  const std::string endless = dir.Write("endless.zr", "repeat\nuntil -1\n");
  const std::string output = dir.File("dist/new/setup");
  ASSERT_EQ(Tool({"pack", endless, output}).status, 0);
  EXPECT_EQ(Entries(dir.File("dist/new")), (std::set<std::string>{"setup", "setup.dll"}));

  test::Started running = test::Launch(output, {}, {{"QT_QPA_PLATFORM", "offscreen"}});
  ASSERT_TRUE(running.valid());
  ASSERT_TRUE(running.Running());
  const std::string next = dir.Write("next.zr", "info the next version\n");
  const Result repacked = Tool({"pack", next, output}, true);
  running.Kill();
  EXPECT_EQ(repacked.status, 0) << repacked.out;
  // Once the old program has ended, a pack leaves no old file behind on any platform.
  ASSERT_EQ(Tool({"pack", next, output}).status, 0);
  EXPECT_EQ(Tool({"unpack", dir.File("dist/new/setup.dll")}).out, "info the next version\n");
  std::ifstream runtime(ZR_RUNTIME_PATH, std::ios::binary);
  const std::string image((std::istreambuf_iterator<char>(runtime)), {});
  EXPECT_TRUE(dir.Read("dist/new/setup") == image) << "the whole runtime";
  EXPECT_EQ(Entries(dir.File("dist/new")), (std::set<std::string>{"setup", "setup.dll"}));
}

// Every problem of zrtool pack names the path and the reason, and nothing is written then;
// the script itself is never written over.
TEST(ZrtoolCli, PackTellsThePathAndTheReasonOfEveryProblem) {
  test::TempDir dir;
  const std::string script = dir.Write("setup.zr", "info hi\n");
  const std::string file = dir.Write("file", "not a directory");
  struct Case {
    std::vector<std::string> args;
    std::string told;  // what the message starts with, before the reason
  };
  const Case cases[] = {
      {{"pack", dir.File("missing.zr"), dir.File("out")},
       "zrtool pack: cannot read the script " + dir.File("missing.zr") + ": "},
      {{"pack", script, dir.File("out"), "--runtime", dir.File("no-zr")},
       "zrtool pack: cannot read the runtime " + dir.File("no-zr") + ": "},
      {{"pack", script, dir.File("file/inside/setup")},
       "zrtool pack: cannot create the directory " + file + ": "},
      {{"pack", script, script}, "zrtool pack: " + script + " is the script " + script},
      {{"pack", dir.Write("plain.dll", "info hi\n"), dir.File("plain")},
       "zrtool pack: " + dir.File("plain.dll") + " is the script " + dir.File("plain.dll")},
  };
  for (const Case& c : cases) {
    const Result r = Tool(c.args, true);
    EXPECT_EQ(r.status, 2) << c.told;
    EXPECT_TRUE(r.out.starts_with(c.told)) << r.out;
    EXPECT_GT(r.out.size(), c.told.size() + 2) << "a reason follows: " << r.out;
  }
  EXPECT_EQ(dir.Read("setup.zr"), "info hi\n");
  EXPECT_EQ(dir.Read("plain.dll"), "info hi\n");
  EXPECT_EQ(Entries(dir.path()), (std::set<std::string>{"file", "plain.dll", "setup.zr"}));
}

// zrtool pack checks the script first: an error stops it unless forced, a warning is told and
// the pack goes on.
TEST(ZrtoolCli, PackChecksTheScriptFirst) {
  test::TempDir dir;
  const std::string wrong = dir.Write("wrong.zr", "\tinfo hi\n");
  const std::string odd = dir.Write("odd.zr", "%A = @sum(1, 2, 3)\n");
  const std::string wrongProgram = dir.File(ExecutableName("wrong"));
  const std::string oddProgram = dir.File(ExecutableName("odd"));
  const Result refused = Tool({"pack", wrong, wrongProgram}, true);
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.out.find(wrong + ":1:1: error: unknown command"), std::string::npos)
      << refused.out;
  EXPECT_NE(refused.out.find("--force"), std::string::npos) << refused.out;
  EXPECT_EQ(Entries(dir.path()), (std::set<std::string>{"odd.zr", "wrong.zr"}));
  const Result forced = Tool({"pack", wrong, wrongProgram, "--force"}, true);
  EXPECT_EQ(forced.status, 0);
  EXPECT_NE(forced.out.find(wrong + ":1:1: error: unknown command"), std::string::npos);
  const Result warned = Tool({"pack", odd, oddProgram}, true);
  EXPECT_EQ(warned.status, 0);
  EXPECT_EQ(
      warned.out,
      odd + ":1:6: warning: @sum uses 2 arguments; the text after its 2nd comma is ignored\n");
  EXPECT_EQ(Entries(dir.path()),
            (std::set<std::string>{ExecutableName("odd"), "odd.dll", "odd.zr",
                                   ExecutableName("wrong"), "wrong.dll", "wrong.zr"}));
}

// zrtool check writes FILE:LINE:COLUMN: error or warning lines, one script after the other,
// and ends with 1 only when an error was found.
TEST(ZrtoolCli, CheckTellsErrorsAndWarningsInTheCompilersForm) {
  test::TempDir dir;
  const std::string good = dir.Write("good.zr", "button ok;1;1;75;25;OK\n:ok\nexit\n");
  const std::string odd = dir.Write("odd.zr", "%A = @sum(1, 2, 3)\n");
  const std::string bad = dir.Write("bad.zr", "info hi\n\tinfo there\n");
  const Result silent = Tool({"check", good});
  EXPECT_EQ(silent.status, 0);
  EXPECT_EQ(silent.out, "");
  const Result warned = Tool({"check", odd});
  EXPECT_EQ(warned.status, 0);
  EXPECT_EQ(
      warned.out,
      odd + ":1:6: warning: @sum uses 2 arguments; the text after its 2nd comma is ignored\n");
  const Result failed = Tool({"check", bad, odd});
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.out, bad +
                            ":2:1: error: unknown command \"\\tinfo\": the line starts with a tab, "
                            "and only spaces are blanks\n" +
                            warned.out);
  EXPECT_EQ(Tool({"check"}).status, 2);
  EXPECT_EQ(Tool({"check", dir.File("missing.zr")}).status, 2);
  EXPECT_EQ(Tool({"check", "--help"}).status, 0);
}

#ifndef _WIN32
// The packed program may be executed, its script file may not; both less the umask.
TEST(ZrtoolCli, PackMakesAProgramAndAPlainScriptFile) {
  test::TempDir dir;
  const std::string script = dir.Write("plain.zr", "info x\r\n");
  ASSERT_EQ(Tool({"pack", script, dir.File("setup.exe")}).status, 0);
  const std::string underMask =
      "umask 077; " + std::string(ZR_TOOL_PATH) + " pack " + script + " " + dir.File("own.exe");
  ASSERT_EQ(std::system(underMask.c_str()), 0);
  const auto mode = [&](const std::string& name) {
    struct stat st {};
    EXPECT_EQ(::stat(dir.File(name).c_str(), &st), 0) << name;
    return st.st_mode & 07777;
  };
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(mode("setup.exe"), 0777u & ~mask);
  EXPECT_EQ(mode("setup.dll"), 0666u & ~mask);
  EXPECT_EQ(mode("own.exe"), 0700u);
  EXPECT_EQ(mode("own.dll"), 0600u);
}
#endif

}  // namespace
}  // namespace zr
