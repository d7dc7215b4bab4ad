// The real zrtool executable: usage errors, help, and the pack/unpack round trip.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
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

// The packed program may be executed, its script file may not; both less the umask.
TEST(ZrtoolCli, PackMakesAProgramAndAPlainScriptFile) {
  test::TempDir dir;
  const std::string script = dir.Write("plain.zr", "info x\r\n");
  ASSERT_EQ(Tool("pack " + script + " " + dir.File("setup.exe")).status, 0);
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

}  // namespace
}  // namespace zr
