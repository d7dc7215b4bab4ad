// The dialog window on Windows: its first look, "create" on the outer frame, captions as
// bytes, the wait cursor over the client area only, and how the program ends.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/platform_error.h"
#include "tests/win32_toolkit/harness.h"

namespace zr::win32test {
namespace {

// Start is not called here, so this checks the window as the runtime's construction leaves it,
// before a script has run.
TEST(Win32Window, StartsHiddenWithItsStoredLook) {
  Runtime runtime;
  HWND window = runtime.Window();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(ClassOf(window), "Tzr");
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_EQ(TextOf(window), " ");
  EXPECT_EQ(ClientSize(window).cx, 104);
  EXPECT_EQ(ClientSize(window).cy, 1);
  RECT outer{};
  GetWindowRect(window, &outer);
  EXPECT_EQ(outer.left, 207);
  EXPECT_EQ(outer.top, 152);
  // A dialog frame: a caption bar with a close box, no sizing border, no other buttons.
  const LONG_PTR style = GetWindowLongPtrA(window, GWL_STYLE);
  // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so the whole mask is compared; a
  // test for non-zero would pass with a border alone.
  EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
  EXPECT_NE(style & WS_SYSMENU, 0);
  EXPECT_EQ(style & (WS_THICKFRAME | WS_MAXIMIZEBOX | WS_MINIMIZEBOX), 0);
  EXPECT_NE(GetWindowLongPtrA(window, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME, 0);
  LOGFONTA font{};
  GetObjectA(reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0)), sizeof font, &font);
  // A negative height is that of the characters; a positive one would be that of the whole cell.
  EXPECT_EQ(font.lfHeight, -11);
  EXPECT_STREQ(font.lfFaceName, "MS Sans Serif");
}

TEST(Win32Window, FirstRunEndsWithTheWindowShownEvenAfterClose) {
  Runtime runtime;
  // The title comes after the close, so the caption "Setup" proves that the script ran on, and the
  // missing status that the program has not ended.
  ASSERT_EQ(runtime.Start("dialog close\r\ndialog title,Setup\r\n"), std::nullopt);
  EXPECT_TRUE(IsWindowVisible(runtime.Window()));
  EXPECT_EQ(TextOf(runtime.Window()), "Setup");
}

TEST(Win32Window, CreateSetsTheOuterFrame) {
  Runtime runtime;
  ASSERT_EQ(runtime.Start("dialog create,x,100,50,300,200\n"), std::nullopt);
  HWND window = runtime.Window();
  RECT outer{};
  GetWindowRect(window, &outer);
  // The script gives top before left: 100 is the top and 50 the left edge.
  EXPECT_EQ(outer.left, 50);
  EXPECT_EQ(outer.top, 100);
  EXPECT_EQ(outer.right - outer.left, 300);
  EXPECT_EQ(outer.bottom - outer.top, 200);
  // The client area is the outer size less the frame that the system draws.
  RECT frame{0, 0, 0, 0};
  // An empty rectangle grows outwards by the frame: left and top become negative, so right - left
  // is the width of both sides together. FALSE stands for no menu bar.
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrA(window, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrA(window, GWL_EXSTYLE)));
  EXPECT_EQ(ClientSize(window).cx, 300 - (frame.right - frame.left));
  EXPECT_EQ(ClientSize(window).cy, 200 - (frame.bottom - frame.top));
  const Bounds b = runtime.toolkit().Window().bounds;
  EXPECT_EQ(b.left, 50);
  EXPECT_EQ(b.top, 100);
  EXPECT_EQ(b.width, 300);
  EXPECT_EQ(b.height, 200);
}

TEST(Win32Window, ExtremeGeometryStaysWithinTheScreen) {
  for (const char* line : {"dialog create,x,2147483647,2147483647,2147483647,2147483647\n",
                           "dialog create,x,-2147483648,-2147483648,-2147483648,-2147483648\n",
                           "dialog create,x,0,0,0,0\n"}) {
    SCOPED_TRACE(line);
    Runtime runtime;
    ASSERT_EQ(runtime.Start(line), std::nullopt);
    const SIZE client = ClientSize(runtime.Window());
    EXPECT_GE(client.cx, 0);
    EXPECT_LE(client.cx, GetSystemMetrics(SM_CXVIRTUALSCREEN) + 100);
    EXPECT_LE(client.cy, GetSystemMetrics(SM_CYVIRTUALSCREEN) + 100);
  }
}

TEST(Win32Window, CaptionsAreTheirBytes) {
  Runtime runtime;
  // The bytes \xe9 and \x80 are no valid UTF-8 here, so a conversion that took the caption for
  // UTF-8 would change them.
  for (const std::string caption : {"Setup [*] done", "caf\xe9 \x80", "A&B", ""}) {
    runtime.toolkit().SetWindowCaption(caption);
    EXPECT_EQ(TextOf(runtime.Window()), caption);
    EXPECT_EQ(runtime.toolkit().Window().caption, caption);
  }
}

TEST(Win32Window, WaitCursorCoversTheClientAreaOnly) {
  Runtime runtime;
  ASSERT_EQ(runtime.Start("button ok;1;1;40;20;OK\ndialog cursor,wait\n"), std::nullopt);
  HWND window = runtime.Window();
  HCURSOR wait = LoadCursorA(nullptr, IDC_WAIT);
  HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  // The arrow is set first, so a wait cursor seen afterwards can only come from the message below.
  SetCursor(arrow);
  EXPECT_TRUE(SendMessageA(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window),
                           MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
  EXPECT_EQ(GetCursor(), wait);
  // Over the button the window leaves the cursor to the button.
  SetCursor(arrow);
  HWND button = runtime.ControlWindow("ok");
  // The default handling of a child window offers WM_SETCURSOR to its parent first, with wParam
  // still naming the child. A parent that ignored wParam would show the wait cursor here too.
  SendMessageA(button, WM_SETCURSOR, reinterpret_cast<WPARAM>(button),
               MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(GetCursor(), arrow);
  runtime.toolkit().SetWaitCursor(false);
  SendMessageA(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window),
               MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(GetCursor(), arrow);
}

TEST(Win32Window, ClosingTheWindowEndsTheEventLoopWithStatusZero) {
  Runtime runtime;
  ASSERT_EQ(runtime.Start("dialog title,x\n"), std::nullopt);
  // The message is posted, not sent, so it is still in the queue when the event loop starts and
  // the loop itself has to handle it.
  PostMessageA(runtime.Window(), WM_CLOSE, 0, 0);
  EXPECT_EQ(runtime.toolkit().RunEventLoop(), 0);
  EXPECT_FALSE(IsWindowVisible(runtime.Window()));
}

TEST(Win32Window, EndProgramEndsTheEventLoopWithItsStatus) {
  Runtime runtime;
  ASSERT_EQ(runtime.Start("dialog title,x\n"), std::nullopt);
  // The end comes before the loop is entered, so the status must be kept until the loop asks for
  // it, and kept again for the second call.
  runtime.toolkit().EndProgram(3);
  EXPECT_EQ(runtime.toolkit().RunEventLoop(), 3);
  EXPECT_EQ(runtime.toolkit().RunEventLoop(), 3) << "an ended program does not wait again";
}

TEST(Win32Window, ClosingWhileEventsAreHandledEndsTheRun) {
  Runtime runtime;
  ASSERT_EQ(runtime.Start("dialog title,x\n"), std::nullopt);
  PostMessageA(runtime.Window(), WM_CLOSE, 0, 0);
  try {
    // The waiting WM_CLOSE is handled inside this call, which leaves by throwing ProgramEnd; the
    // line after it is reached only when nothing was thrown.
    runtime.toolkit().ProcessPendingEvents();
    ADD_FAILURE() << "the run went on";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, 0);
  }
}

// The toolkit that a test's watchdog ends, and the watchdog itself.
Toolkit* watched = nullptr;
// Runs from the message loop of the thread that set the timer. Status 99 differs from the expected
// 0, so a loop that would wait for ever becomes a failed check.
void CALLBACK EndWatched(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  if (watched != nullptr) watched->EndProgram(99);
}

TEST(Win32Window, ExitAfterShowEndsOnceTheWindowIsShown) {
  // A window with no client area ends all the same.
  for (const char* line : {"dialog create,x,10,10,200,100\n", "dialog create,x,10,10,0,0\n"}) {
    SCOPED_TRACE(line);
    // The variable is set only while the runtime is constructed, so it has to be picked up there.
    // An empty value removes it again, which keeps it from ending the programs of later tests.
    _putenv("ZR_EXIT_AFTER_SHOW=1");
    Runtime runtime;
    _putenv("ZR_EXIT_AFTER_SHOW=");
    ASSERT_EQ(runtime.Start(line), std::nullopt);
    watched = &runtime.toolkit();
    // Without a window the system ignores the given id 0 and returns a new one, which is needed to
    // stop the timer.
    const UINT_PTR watchdog = SetTimer(nullptr, 0, 5000, EndWatched);
    EXPECT_EQ(runtime.toolkit().RunEventLoop(), 0);
    KillTimer(nullptr, watchdog);
    // The runtime is destroyed at the end of each round, so the pointer is cleared before it would
    // dangle.
    watched = nullptr;
  }
}

}  // namespace
}  // namespace zr::win32test
