// The real zrtool executable: usage errors, help, and the pack/unpack round trip.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "startup/script.h"
#include "tests/unit/harness.h"

namespace zr {
namespace {

struct Result {
  int status;
  std::string out;
};

// Runs zrtool with [args] (already shell-quoted), standard error folded into the output
// only when [withErrors].
Result Tool(const std::string& args, bool withErrors = false) {
  const std::string command =
      std::string(ZR_TOOL_PATH) + " " + args + (withErrors ? " 2>&1" : " 2>/dev/null");
  FILE* pipe = ::popen(command.c_str(), "r");
  std::string out;
  std::array<char, 4096> buffer;
  size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
  const int status = ::pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(ZrtoolCli, UsageErrorsExitWithTwoAndPrintNoTranscript) {
  test::TempDir dir;
  const std::string script = dir.Write("ok.zr", "info hi\n");
  for (const std::string& args :
       {std::string(""), std::string("frobnicate"), std::string("test"),
        "test " + dir.File("missing.zr"), "test " + dir.path(), "test " + script + " --bogus",
        "test " + script + " --click", "test " + script + " --answer maybe",
        "test " + script + " --check a=2", "test " + script + " --select a=x", "pack " + script,
        std::string("unpack"), "unpack " + dir.File("missing.dll")}) {
    const Result r = Tool(args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_EQ(r.out, "") << args;
  }
  EXPECT_NE(Tool("test " + dir.File("missing.zr"), true).out.find("cannot read script"),
            std::string::npos);
}

TEST(ZrtoolCli, VersionIsTheProjectsOwn) {
  const Result r = Tool("--version");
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
  const fs::path runtime = (bin / ZR_INSTALLED_RUNTIME).lexically_normal();
  fs::create_directories(bin);
  fs::create_directories(runtime.parent_path());
  fs::copy_file(ZR_TOOL_PATH, bin / "zrtool");
  fs::copy_file(ZR_RUNTIME_PATH, runtime);
  const std::string other = dir.Write("prefix/bin/zr", "another program called zr");
  const std::string script = dir.Write("demo.zr", "info hi\n");
  const auto pack = [&](const std::string& environment, const std::string& output) {
    const std::string command = environment + (bin / "zrtool").string() + " pack " + script + " " +
                                dir.File(output) + " 2>/dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };

  ASSERT_EQ(pack("", "installed"), 0);
  EXPECT_EQ(dir.Read("installed"), dir.Read(fs::relative(runtime, dir.path()).string()));
  fs::remove(runtime);
  ASSERT_EQ(pack("", "beside"), 0);
  EXPECT_EQ(dir.Read("beside"), "another program called zr");
  const std::string chosen = dir.Write("chosen", "the runtime named by ZR_RUNTIME");
  ASSERT_EQ(pack("ZR_RUNTIME=" + chosen + " ", "from-environment"), 0);
  EXPECT_EQ(dir.Read("from-environment"), "the runtime named by ZR_RUNTIME");
}

TEST(ZrtoolCli, HelpIsGivenForEachCommand) {
  for (const char* args : {"--help", "test --help", "pack --help", "unpack --help"}) {
    const Result r = Tool(args);
    EXPECT_EQ(r.status, 0) << args;
    EXPECT_NE(r.out.find("usage: zrtool"), std::string::npos) << args;
  }
}

TEST(ZrtoolCli, TheTranscriptEndsWithTheExitStatus) {
  test::TempDir dir;
  const Result ok = Tool("test " + dir.Write("a.zr", "info one\r\nexit\r\ninfo two\r\n"));
  EXPECT_EQ(ok.status, 0);
  EXPECT_EQ(ok.out, "info: one\nexit: 0\n");
  const Result failed = Tool("test " + dir.Write("b.zr", "%A = @div(1,0)\n"));
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.out, "application-error: Division by zero\nexit: 1\n");
}

TEST(ZrtoolCli, PackScramblesAndUnpackRestores) {
  test::TempDir dir;
  std::string plain = "info caf\xE9\r\n\r\n%A = \"x,y\"\r\nrem \x01\x7F\xFF\r\n";
  const std::string script = dir.Write("plain.zr", plain);
  ASSERT_EQ(Tool("pack " + script + " " + dir.File("setup.exe")).status, 0);
  const std::string stored = dir.Read("setup.dll");
  EXPECT_NE(stored.find("\r\n"), std::string::npos);
  EXPECT_EQ(stored.find("info"), std::string::npos);
  EXPECT_EQ(stored.size(), plain.size());
  EXPECT_EQ(dir.Read("setup.exe").substr(0, 4),
            "\x7F"
            "ELF");
  const Result unpacked = Tool("unpack " + dir.File("setup.dll"));
  EXPECT_EQ(unpacked.status, 0);
  EXPECT_EQ(unpacked.out, "info caf\xE9\n\n%A = \"x,y\"\nrem \x01\x7F\xFF\n");
}

// zrtool check writes FILE:LINE: error or warning lines, one script after the other, and
// ends with 1 only when an error was found.
TEST(ZrtoolCli, CheckTellsErrorsAndWarningsInTheCompilersForm) {
  test::TempDir dir;
  const std::string good = dir.Write("good.zr", "button ok;1;1;75;25;OK\n:ok\nexit\n");
  const std::string odd = dir.Write("odd.zr", "%A = @sum(1, 2, 3)\n");
  const std::string bad = dir.Write("bad.zr", "info hi\n\tinfo there\n");
  const Result silent = Tool("check " + good);
  EXPECT_EQ(silent.status, 0);
  EXPECT_EQ(silent.out, "");
  const Result warned = Tool("check " + odd);
  EXPECT_EQ(warned.status, 0);
  EXPECT_EQ(warned.out,
            odd + ":1: warning: @sum uses 2 arguments; the text after its 2nd comma is ignored\n");
  const Result failed = Tool("check " + bad + " " + odd);
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.out, bad +
                            ":2: error: unknown command \"\\tinfo\": the line starts with a tab, "
                            "and only spaces are blanks\n" +
                            warned.out);
  EXPECT_EQ(Tool("check").status, 2);
  EXPECT_EQ(Tool("check " + dir.File("missing.zr")).status, 2);
  EXPECT_EQ(Tool("check --help").status, 0);
}

}  // namespace
}  // namespace zr
