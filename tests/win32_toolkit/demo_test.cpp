// The demo script in the real window, clicked through as a user would: Install without a
// part warns; with a part chosen the gauge fills while the run goes on, the choice is kept
// in the ini file of the Windows directory, and Quit ends the program.
#include <gtest/gtest.h>

#include "tests/win32_toolkit/harness.h"

namespace zr::win32test {
namespace {

TEST(Win32Demo, InstallFillsTheGaugeAndKeepsTheChoice) {
  Runtime runtime;
  const std::string examples = SystemPath(ZR_SOURCE_DIR "/examples/");
  runtime.dir().Write("logo.bmp", FileContent(examples + "logo.bmp"));
  ASSERT_EQ(runtime.Start(FileContent(examples + "demo.zr")), std::nullopt);
  HWND install = runtime.ControlWindow("install");
  HWND parts = runtime.ControlWindow("parts");
  HWND gauge = runtime.ControlWindow("done");
  ASSERT_EQ(SendMessageA(parts, LB_GETCOUNT, 0, 0), 3);

  std::string title;
  WhenModal([&title](HWND box) {
    title = TextOf(box);
    SendMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
  });
  SendMessageA(install, BM_CLICK, 0, 0);
  EXPECT_EQ(title, "Warning") << "no part was chosen";

  // The user picks the second part and presses Install; while the run waits in its last box,
  // the gauge shows how far it came.
  SendMessageA(parts, LB_SETCURSEL, 1, 0);
  SendMessageA(GetParent(parts), WM_COMMAND,
               MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(parts)), LBN_SELCHANGE),
               reinterpret_cast<LPARAM>(parts));
  COLORREF barEnd = CLR_INVALID;
  WhenModal([&](HWND box) {
    title = TextOf(box);
    barEnd = PixelOf(gauge, 325, 3);
    SendMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
  });
  SendMessageA(install, BM_CLICK, 0, 0);
  EXPECT_EQ(title, "Information");
  EXPECT_EQ(barEnd, RGB(0, 0, 0)) << "the bar is full";
  EXPECT_EQ(runtime.ControlNamed("done")->Progress(), 100);

  char windows[MAX_PATH] = {};
  GetWindowsDirectoryA(windows, sizeof windows);
  const std::string ini = std::string(windows) + "\\zr-demo.ini";
  char part[64] = {};
  GetPrivateProfileStringA("setup", "part", "", part, sizeof part, ini.c_str());
  EXPECT_STREQ(part, "Help and examples");
  DeleteFileA(ini.c_str());

  SendMessageA(runtime.ControlWindow("quit"), BM_CLICK, 0, 0);
  EXPECT_EQ(runtime.toolkit().RunEventLoop(), 0);
}

}  // namespace
}  // namespace zr::win32test
