// The dialog window on Qt: its first look, "create" on the outer frame, captions, the wait
// cursor, and how the program ends.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <cstdlib>

#include "platform/platform_error.h"
#include "platform/qt/qt_toolkit.h"
#include "tests/qt/qt_harness.h"

namespace zr::qttest {
namespace {

// Constructing the Runtime is enough to make the window: no script is started here, so these
// values are the ones a script's first line finds.
TEST(QtWindow, StartsHiddenWithItsStoredLook) {
  Runtime runtime;
  QWidget* window = ZrWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->inherits("zr::Tzr"));
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(window->windowTitle(), QStringLiteral(" "));
  EXPECT_EQ(window->size(), QSize(104, 1));
  EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "the user cannot resize it";
  // frameGeometry() is asked, not geometry(), so 207,152 is the corner of the outer frame, not of
  // the client area.
  EXPECT_EQ(window->frameGeometry().topLeft(), QPoint(207, 152));
  EXPECT_EQ(window->font().pixelSize(), 11);
  // font() holds only what was asked for; QFontInfo tells which font the platform really matched
  // to it.
  EXPECT_EQ(QFontInfo(window->font()).styleHint(), QFont::SansSerif);
  EXPECT_FALSE(QFontInfo(window->font()).fixedPitch());
}

// The title line stands after "dialog close" and still takes effect, so close neither stops the
// run nor keeps the window hidden once it ends.
TEST(QtWindow, FirstRunEndsWithTheWindowShownEvenAfterClose) {
  Runtime runtime;
  ASSERT_EQ(runtime.Start("dialog close\r\ndialog title,Setup\r\n"), std::nullopt);
  QWidget* window = ZrWindow();
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Setup"));
}

// The script gives top before left: 100,50,300,200 becomes QRect(50, 100, 300, 200), since QRect
// takes left first.
TEST(QtWindow, CreateSetsTheOuterFrame) {
  Runtime runtime;
  ASSERT_EQ(runtime.Start("dialog create,x,100,50,300,200\n"), std::nullopt);
  // The platform may report its frame only after the window is shown, so the margins are read
  // after the pending events.
  Settle();
  QWidget* window = ZrWindow();
  const QMargins frame = window->windowHandle()->frameMargins();
  EXPECT_EQ(window->frameGeometry(), QRect(50, 100, 300, 200));
  // The client area is the outer size less the margins: with 2 pixels left and right, 300 would
  // leave a width of 296.
  EXPECT_EQ(window->size(),
            QSize(300 - frame.left() - frame.right(), 200 - frame.top() - frame.bottom()));
  EXPECT_EQ(window->minimumSize(), window->maximumSize());
  const Bounds b = runtime.toolkit().Window().bounds;
  EXPECT_EQ(b.left, 50);
  EXPECT_EQ(b.top, 100);
  EXPECT_EQ(b.width, 300);
  EXPECT_EQ(b.height, 200);
}

// The cases are the largest and the smallest 32-bit integers and zero. None may fail the script,
// and the size must stay within the desktop.
TEST(QtWindow, ExtremeGeometryStaysWithinTheScreen) {
  struct Case {
    const char* line;
  } cases[] = {
      {"dialog create,x,2147483647,2147483647,2147483647,2147483647\n"},
      {"dialog create,x,-2147483648,-2147483648,-2147483648,-2147483648\n"},
      {"dialog create,x,0,0,0,0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Runtime runtime;
    ASSERT_EQ(runtime.Start(c.line), std::nullopt);
    Settle();
    QWidget* window = ZrWindow();
    // virtualSize() spans the whole virtual desktop, so a window wider than one of several
    // monitors still passes.
    const QSize screen = window->screen()->virtualSize();
    EXPECT_GE(window->width(), 0);
    EXPECT_LE(window->width(), screen.width());
    EXPECT_LE(window->height(), screen.height());
  }
}

// Qt treats "[*]" in a window title as the place of its modified mark, so the title is read from
// the QWindow, as the platform gets it. Bytes that are no valid UTF-8 are read as Windows-1252:
// \xe9 before a blank gives é, and \x80 gives the euro sign.
TEST(QtWindow, CaptionsAreShownLiterally) {
  struct Case {
    std::string caption;
    QString shown;
  } cases[] = {
      {"Setup [*] done", QStringLiteral("Setup [*] done")},
      {"caf\xc3\xa9", QStringLiteral("caf\u00e9")},          // UTF-8
      {"caf\xe9 \x80", QStringLiteral("caf\u00e9 \u20ac")},  // Windows-1252
      {"", QString()},
  };
  Runtime runtime;
  for (const Case& c : cases) {
    runtime.toolkit().SetWindowCaption(c.caption);
    EXPECT_EQ(ZrWindow()->windowHandle()->title(), c.shown);
    // The toolkit gives back the script's own bytes, not the text decoded for display.
    EXPECT_EQ(runtime.toolkit().Window().caption, c.caption);
  }
}

// A Qt child without a cursor of its own takes its parent's, so the button shows the arrow only if
// it has one set itself.
TEST(QtWindow, WaitCursorCoversTheClientAreaOnly) {
  Runtime runtime;
  ASSERT_EQ(runtime.Start("button ok;1;1;40;20;OK\ndialog cursor,wait\n"), std::nullopt);
  QWidget* window = ZrWindow();
  EXPECT_EQ(window->cursor().shape(), Qt::WaitCursor);
  EXPECT_EQ(Widget<QPushButton>("ok")->cursor().shape(), Qt::ArrowCursor);
  runtime.toolkit().SetWaitCursor(false);
  EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
}

// The timer is set before the loop starts and fires inside it; RunEventLoop() then returns because
// of the close.
TEST(QtWindow, ClosingTheWindowEndsTheEventLoopWithStatusZero) {
  Runtime runtime;
  ASSERT_EQ(runtime.Start("dialog title,x\n"), std::nullopt);
  QTimer::singleShot(0, ZrWindow(), [] { ZrWindow()->close(); });
  EXPECT_EQ(runtime.toolkit().RunEventLoop(), 0);
}

TEST(QtWindow, EndProgramEndsTheEventLoopWithItsStatus) {
  Runtime runtime;
  ASSERT_EQ(runtime.Start("dialog title,x\n"), std::nullopt);
  QTimer::singleShot(0, ZrWindow(), [&runtime] { runtime.toolkit().EndProgram(3); });
  EXPECT_EQ(runtime.toolkit().RunEventLoop(), 3);
  EXPECT_FALSE(ZrWindow()->isVisible());
  // The timer has fired already, so a second loop that waited would hang here.
  EXPECT_EQ(runtime.toolkit().RunEventLoop(), 3) << "an ended program does not wait again";
}

// Here no event loop runs: the close comes to the caller as a ProgramEnd exception out of
// ProcessPendingEvents(). The bound of 100 rounds turns a missing exception into a failure.
TEST(QtWindow, ClosingWhileEventsAreHandledEndsTheRun) {
  Runtime runtime;
  ASSERT_EQ(runtime.Start("dialog title,x\n"), std::nullopt);
  QTimer::singleShot(0, ZrWindow(), [] { ZrWindow()->close(); });
  bool ended = false;
  for (int i = 0; i < 100 && !ended; ++i) {
    try {
      runtime.toolkit().ProcessPendingEvents();
    } catch (const ProgramEnd& end) {
      ended = true;
      EXPECT_EQ(end.status, 0);
    }
  }
  EXPECT_TRUE(ended);
}

TEST(QtWindow, ExitAfterShowEndsOnceTheWindowIsPainted) {
  // The variable is set only while the Runtime is constructed, so it must be read there. Taking it
  // away before Start() also keeps it from later tests in this process.
  setenv("ZR_EXIT_AFTER_SHOW", "1", 1);
  Runtime runtime;
  unsetenv("ZR_EXIT_AFTER_SHOW");
  ASSERT_EQ(runtime.Start("dialog create,x,10,10,200,100\n"), std::nullopt);
  // A window that never ends the loop by itself is ended after five seconds with 99, which fails
  // the check below instead of hanging.
  QTimer::singleShot(5000, ZrWindow(), [&runtime] { runtime.toolkit().EndProgram(99); });
  EXPECT_EQ(runtime.toolkit().RunEventLoop(), 0);
}

}  // namespace
}  // namespace zr::qttest
