// The real zrtool executable: usage errors, help, and the pack/unpack round trip.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cstdlib>
#include <filesystem>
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
           {"unpack"},
           {"unpack", dir.File("missing.dll")},
       }) {
    std::string shown;
    for (const std::string& arg : args) shown += " " + arg;
    const Result r = Tool(args);
    EXPECT_EQ(r.status, 2) << shown;
    EXPECT_EQ(r.out, "") << shown;
  }
  EXPECT_NE(Tool({"test", dir.File("missing.zr")}, true).out.find("cannot read script"),
            std::string::npos);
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
  dir.Write("prefix/bin/" + ExecutableName("zr"), "another program called zr");
  const std::string script = dir.Write("demo.zr", "info hi\n");
  const auto pack = [&](const test::Environment& environment, const std::string& output) {
    return test::Capture(tool.string(), {"pack", script, dir.File(output)}, false, environment)
        .status;
  };

  ASSERT_EQ(pack({}, "installed"), 0);
  EXPECT_EQ(dir.Read("installed"), dir.Read(fs::relative(runtime, dir.path()).string()));
  fs::remove(runtime);
  ASSERT_EQ(pack({}, "beside"), 0);
  EXPECT_EQ(dir.Read("beside"), "another program called zr");
  const std::string chosen = dir.Write("chosen", "the runtime named by ZR_RUNTIME");
  ASSERT_EQ(pack({{"ZR_RUNTIME", chosen}}, "from-environment"), 0);
  EXPECT_EQ(dir.Read("from-environment"), "the runtime named by ZR_RUNTIME");
}

TEST(ZrtoolCli, HelpIsGivenForEachCommand) {
  using Args = std::vector<std::string>;
  for (const Args& args : std::vector<Args>{
           {"--help"}, {"test", "--help"}, {"pack", "--help"}, {"unpack", "--help"}}) {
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
std::string WindowsImage(char flag) {
  std::string image(0x40, '\0');
  image[0] = 'M';
  image[1] = 'Z';
  image[2] = flag;
  image[0x3C] = 0x40;
  return image + std::string("PE\0\0", 4) + " a Windows runtime";
}

TEST(ZrtoolCli, PackTakesTheRuntimeOfEitherKindAndClearsItsFlag) {
  test::TempDir dir;
  const std::string script = dir.Write("plain.zr", "info packed\r\n");
  const std::string windows = dir.Write("zr.exe", WindowsImage('\x90'));
  const std::string linux =
      dir.Write("zr",
                "\x7f"
                "ELF a Linux runtime \xA7zr relaunch flag follows\xA7\x01 and more");
  // An "MZ" alone makes no Windows image: it has no flag that could be switched off.
  const std::string dos = dir.Write("dos.exe", "MZ\x90 no PE header follows");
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
                std::string(1, '\0') + " and more"},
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
