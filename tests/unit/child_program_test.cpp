// Programs started beside the tool (the preview's window program): their exit statuses,
// their input, a program that cannot be started, and one that is ended, also when it
// ignores the request.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/child_program.h"

namespace zr {
namespace {

// The status of [child] once it has ended by itself, or nothing after a few seconds.
std::optional<int> EndOf(ChildProgram& child) {
  for (int i = 0; i < 1000; ++i) {
    if (const std::optional<int> status = child.Ended()) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return std::nullopt;
}

TEST(ChildProgram, TellsTheStatusItEndedWith) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
  };
  for (const Case& c : std::vector<Case>{
           {{"-c", "exit 0"}, 0}, {{"-c", "exit 7"}, 7}, {{"-c", "kill -HUP $$"}, 128 + 1}}) {
    std::string problem;
    const std::unique_ptr<ChildProgram> child =
        ChildProgram::Start("/bin/sh", c.arguments, problem);
    ASSERT_NE(child, nullptr) << problem;
    EXPECT_EQ(EndOf(*child), c.status) << c.arguments[1];
    EXPECT_EQ(child->Ended(), c.status) << "the status stays";
  }
}

// What is sent reaches the program's standard input; a program that has ended reads
// nothing more, and sending to it fails without ending this one.
TEST(ChildProgram, SendWritesToItsStandardInput) {
  std::string problem;
  const std::unique_ptr<ChildProgram> child =
      ChildProgram::Start("/bin/sh", {"-c", "read line; exit ${#line}"}, problem);
  ASSERT_NE(child, nullptr) << problem;
  EXPECT_TRUE(child->Send("hello\n"));
  EXPECT_EQ(EndOf(*child), 5);
  EXPECT_FALSE(child->Send("more\n"));
}

TEST(ChildProgram, AProgramThatCannotStartGivesTheReason) {
  std::string problem;
  EXPECT_EQ(ChildProgram::Start("/no/such/program", {}, problem), nullptr);
  EXPECT_EQ(problem, "No such file or directory");
}

// A program that ignores the request to end is ended for good a second later.
TEST(ChildProgram, StopEndsAProgramThatIsStillRunning) {
  struct Case {
    std::string script;
    int status;
  };
  for (const Case& c :
       std::vector<Case>{{"exec sleep 30", 128 + 15}, {"trap '' TERM; exec sleep 30", 128 + 9}}) {
    std::string problem;
    std::unique_ptr<ChildProgram> child = ChildProgram::Start("/bin/sh", {"-c", c.script}, problem);
    ASSERT_NE(child, nullptr) << problem;
    // The shell has set its trap once it has replaced itself by sleep.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(child->Ended(), std::nullopt);
    child->Stop();
    EXPECT_EQ(child->Ended(), c.status) << c.script;
  }
}

}  // namespace
}  // namespace zr
