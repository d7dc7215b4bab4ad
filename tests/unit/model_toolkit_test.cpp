// The protocol that every toolkit shares through its base: a click while a run goes on or
// after the end runs nothing, nothing thrown leaves a click, the first end counts, a
// program that ended makes a waiting run end, and the name a program shows for itself.
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "platform/common/desktop_toolkit.h"
#include "platform/headless/headless_toolkit.h"
#include "platform/native/native.h"
#include "platform/platform_error.h"

namespace zr {
namespace {

// Drives a headless toolkit through clicks, program ends and event processing, and checks what
// state each leaves. Every test gets a fresh toolkit with one button already made; a handler set
// on it runs inside Click, and Running, Clicking and EndStatus tell what happened. The streams and
// the files must stay declared above the toolkit, and the toolkit above the button, since members
// are initialised in that order and each needs the ones before it.
class ModelToolkitTest : public ::testing::Test {
 protected:
  std::ostringstream out, err;
  NativeFiles files;
  HeadlessToolkit toolkit{out, err, files};
  Control& button = toolkit.CreateControl(ControlKind::Button);
};

TEST_F(ModelToolkitTest, AClickDuringARunOrAfterTheEndRunsNothing) {
  int runs = 0;
  toolkit.SetClickHandler([&](Control& clicked) {
    ++runs;
    EXPECT_TRUE(toolkit.Running());
    EXPECT_EQ(toolkit.Clicking(), &clicked);
    // Were this nested click let through, the handler would call itself without end; it must
    // return with runs still at 1.
    toolkit.Click(clicked);  // the user clicks again while the run goes on
  });
  toolkit.Click(button);
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(toolkit.Running());
  EXPECT_EQ(toolkit.Clicking(), nullptr);

  toolkit.EndProgram(4);
  toolkit.EndProgram(5);
  toolkit.Click(button);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(toolkit.EndStatus(), 4) << "the first end counts";
  EXPECT_EQ(toolkit.RunEventLoop(), 4);
}

TEST_F(ModelToolkitTest, NothingThrownLeavesAClick) {
  struct Case {
    const char* what;
    std::function<void()> thrown;
    int status;
  } cases[] = {
      {"the end of the program", [] { throw ProgramEnd{3}; }, 3},
      {"a failure of the standard library", [] { throw std::runtime_error("x"); }, 1},
      {"anything else", [] { throw 42; }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ostringstream o, e;
    // Each case needs its own toolkit: as the first end counts, a shared one would keep status 3
    // from the first case.
    HeadlessToolkit own(o, e, files);
    Control& b = own.CreateControl(ControlKind::Button);
    own.SetClickHandler([&](Control&) { c.thrown(); });
    EXPECT_NO_THROW(own.Click(b));
    EXPECT_EQ(own.EndStatus(), c.status);
    EXPECT_FALSE(own.Running());
  }
}

TEST_F(ModelToolkitTest, AWaitingRunEndsOnceTheProgramHasEnded) {
  EXPECT_NO_THROW(toolkit.ProcessPendingEvents());
  toolkit.EndProgram(0);
  // A plain catch lets the status be checked too. Status 0 is used because a successful end must
  // stop the run as well.
  try {
    toolkit.ProcessPendingEvents();
    ADD_FAILURE() << "the run goes on";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, 0);
  }
}

TEST_F(ModelToolkitTest, ControlsAreNamedByTheModelsRules) {
  toolkit.SetControlName(button, "go");
  Control& other = toolkit.CreateControl(ControlKind::Edit);
  EXPECT_THROW(toolkit.SetControlName(other, "GO"), PlatformError);
  EXPECT_THROW(toolkit.SetControlName(other, "a b"), PlatformError);
  EXPECT_EQ(button.Name(), "go");
  EXPECT_EQ(toolkit.Controls().size(), 2u);
}

// A dot counts only in the last path part and not as its first character, so my.app/tool gives
// tool and .hidden stays whole.
TEST(ProgramTitle, IsTheExecutablesNameWithoutItsExtension) {
  struct Case {
    const char* path;
    const char* delimiters;
    const char* title;
  } cases[] = {
      {"/opt/setup/setup", "/", "setup"},  {"/opt/setup/setup.run", "/", "setup"},
      {"/opt/my.app/tool", "/", "tool"},   {"/opt/archive.tar.gz", "/", "archive.tar"},
      {"/home/u/.hidden", "/", ".hidden"}, {"C:\\Programs\\Setup.EXE", "\\:", "Setup"},
      {"C:Setup.exe", "\\:", "Setup"},     {"plain", "/", "plain"},
  };
  for (const Case& c : cases) EXPECT_EQ(ProgramTitleOf(c.path, c.delimiters), c.title) << c.path;
}

}  // namespace
}  // namespace zr
