// The real zr.exe, packed with the demo script by the real zrtool.exe, shows its window and
// writes what it shows to a PNG file: the picture has the size the script asked for less the
// system's frame, and shows the controls and the logo. An error at start-up, unattended,
// goes to the standard error and ends the program at once with status 1. zrtool.exe test
// --screenshot draws every example through the same toolkit.
#include <gtest/gtest.h>

#include <objidl.h>
// The picture library's declarations need the COM streams first.
#include <gdiplus.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <vector>

#include "tests/common/processes.h"
#include "tests/win32_toolkit/harness.h"

namespace zr::win32test {
namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Runs [command] with [environment] added to this program's (NAME=VALUE each); its exit
// status, or -1 when it did not end within the time allowed. What it writes to its standard
// error goes to [errors].
int RunProgram(const std::string& command, const std::vector<std::string>& environment,
               std::string* errors = nullptr, const std::string& errorFile = {}) {
  for (const std::string& setting : environment) _putenv(setting.c_str());
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE errorHandle = INVALID_HANDLE_VALUE;
  STARTUPINFOA start{};
  start.cb = sizeof start;
  if (!errorFile.empty()) {
    errorHandle = CreateFileA(errorFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    start.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    start.hStdError = errorHandle;
  }
  PROCESS_INFORMATION process{};
  std::string line = command;
  const BOOL started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      nullptr, &start, &process);
  for (const std::string& setting : environment)
    _putenv((setting.substr(0, setting.find('=') + 1)).c_str());
  if (errorHandle != INVALID_HANDLE_VALUE) CloseHandle(errorHandle);
  if (!started) return -1;
  DWORD status = static_cast<DWORD>(-1);
  if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) {
    TerminateProcess(process.hProcess, 99);
  } else {
    GetExitCodeProcess(process.hProcess, &status);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  if (errors != nullptr && !errorFile.empty()) *errors = FileContent(errorFile);
  return static_cast<int>(status);
}

// Packs [script] with zrtool.exe and zr.exe into [dir] as demo.exe (all the same when the
// check finds its errors); its path.
std::string Pack(const TempDir& dir, const std::string& script) {
  const std::string packed = dir.File("demo.exe");
  const int status = RunProgram(Quoted(SystemPath(ZR_TOOL_PATH)) + " pack " + Quoted(script) + " " +
                                    Quoted(packed) + " --no-relaunch --force --runtime " +
                                    Quoted(SystemPath(ZR_RUNTIME_PATH)),
                                {});
  EXPECT_EQ(status, 0) << "zrtool pack";
  return packed;
}

// The frame that the system draws around the dialog window.
SIZE FrameOfTheWindow() {
  Runtime runtime;
  EXPECT_EQ(runtime.Start("dialog create,x,0,0,300,200\n"), std::nullopt);
  const SIZE client = ClientSize(runtime.Window());
  return SIZE{300 - client.cx, 200 - client.cy};
}

class Picture {
 public:
  explicit Picture(const std::string& path) {
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token_, &input, nullptr);
    const std::wstring wide(path.begin(), path.end());
    bitmap_ = new Gdiplus::Bitmap(wide.c_str());
  }
  ~Picture() {
    delete bitmap_;
    Gdiplus::GdiplusShutdown(token_);
  }
  bool Loaded() const { return bitmap_->GetLastStatus() == Gdiplus::Ok; }
  int Width() const { return static_cast<int>(bitmap_->GetWidth()); }
  int Height() const { return static_cast<int>(bitmap_->GetHeight()); }
  COLORREF At(int x, int y) const {
    Gdiplus::Color colour;
    bitmap_->GetPixel(x, y, &colour);
    return RGB(colour.GetR(), colour.GetG(), colour.GetB());
  }

 private:
  ULONG_PTR token_ = 0;
  Gdiplus::Bitmap* bitmap_ = nullptr;
};

TEST(Win32Screenshot, PackedDemoShowsItsWindow) {
  TempDir dir;
  const std::string source = SystemPath(ZR_SOURCE_DIR "/examples/");
  const std::string packed = Pack(dir, source + "demo.zr");
  ASSERT_TRUE(CopyFileA((source + "logo.bmp").c_str(), dir.File("logo.bmp").c_str(), FALSE));
  // The picture stays in the build folder, to be looked at.
  const std::string shot = SystemPath(ZR_BINARY_DIR "/demo-screenshot-windows.png");
  DeleteFileA(shot.c_str());
  ASSERT_EQ(RunProgram(Quoted(packed), {"ZR_EXIT_AFTER_SHOW=1", "ZR_SCREENSHOT=" + shot}), 0)
      << "the window was shown and painted";

  const Picture image(shot);
  ASSERT_TRUE(image.Loaded()) << shot;
  // "dialog create, setup, 200, 300, 360, 280" sets the outer size: the picture is the client
  // area, which is that less the system's frame.
  const SIZE frame = FrameOfTheWindow();
  EXPECT_EQ(image.Width() + frame.cx, 360);
  EXPECT_EQ(image.Height() + frame.cy, 280);
  std::set<COLORREF> colours;
  for (int y = 0; y < image.Height(); y += 2)
    for (int x = 0; x < image.Width(); x += 2) colours.insert(image.At(x, y));
  EXPECT_GT(colours.size(), 20u) << "the window shows its controls";
  // The picture stands at 10,10 at its own size: its blue tile, beside the "z".
  const COLORREF logo = image.At(16, 34);
  EXPECT_GT(GetBValue(logo), GetRValue(logo) + 60) << "the logo is drawn";
  // The gauge at 10,204 (330 by 20): its black border around white, at 0 per cent.
  EXPECT_EQ(image.At(10, 214), RGB(0, 0, 0));
  EXPECT_EQ(image.At(339, 214), RGB(0, 0, 0));
  EXPECT_EQ(image.At(20, 214), RGB(255, 255, 255));
  // The list box at 10,70 (210 by 96): white below its three items.
  EXPECT_EQ(image.At(110, 150), GetSysColor(COLOR_WINDOW));
}

TEST(Win32Screenshot, AnUnattendedStartupErrorGoesToTheStandardError) {
  TempDir dir;
  const std::string script = dir.Write("broken.zr", "dialog create,x,1.5,1,1,1\n");
  const std::string packed = Pack(dir, script);
  std::string errors;
  // A box waiting for a click would keep the program running until it is stopped.
  EXPECT_EQ(RunProgram(Quoted(packed), {"ZR_EXIT_AFTER_SHOW=1"}, &errors, dir.File("errors.txt")),
            1);
  EXPECT_NE(errors.find("Application Error"), std::string::npos) << errors;
  EXPECT_NE(errors.find("'1.5' is not a valid integer value."), std::string::npos) << errors;
}

// The box of the pixels at least as dark as [limit] (the sum of red, green and blue) within
// [area] of [image]; empty when there is none.
RECT DarkBox(const Picture& image, RECT area, int limit) {
  RECT box{area.right, area.bottom, area.left, area.top};
  for (int y = std::max<int>(area.top, 0); y < std::min<int>(area.bottom, image.Height()); ++y)
    for (int x = std::max<int>(area.left, 0); x < std::min<int>(area.right, image.Width()); ++x) {
      const COLORREF c = image.At(x, y);
      if (GetRValue(c) + GetGValue(c) + GetBValue(c) > limit) continue;
      box = RECT{std::min<LONG>(box.left, x), std::min<LONG>(box.top, y),
                 std::max<LONG>(box.right, x + 1), std::max<LONG>(box.bottom, y + 1)};
    }
  return box;
}

// The longest row of black pixels in [image].
int LongestBlackRow(const Picture& image) {
  int longest = 0;
  for (int y = 0; y < image.Height(); ++y) {
    int run = 0;
    for (int x = 0; x < image.Width(); ++x) {
      run = image.At(x, y) == RGB(0, 0, 0) ? run + 1 : 0;
      longest = std::max(longest, run);
    }
  }
  return longest;
}

// Sets the pixels an inch of the programs started from now on (wine's LogPixels), or takes
// the setting away for 0.
void SetSystemDpi(DWORD dpi) {
  HKEY desktop = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, nullptr, 0,
                            KEY_SET_VALUE, nullptr, &desktop, nullptr),
            ERROR_SUCCESS);
  if (dpi == 0) {
    RegDeleteValueA(desktop, "LogPixels");
  } else {
    RegSetValueExA(desktop, "LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi),
                   sizeof dpi);
  }
  RegCloseKey(desktop);
}

// A script looks the same at 100, 150 and 200 per cent: the window, every control and the
// font are scaled by the pixels an inch / 96, and no text is cut off. The screen is read
// from the screenshot of the real program.
TEST(Win32Screenshot, AScriptLooksTheSameAt96144And192Dpi) {
  TempDir dir;
  const std::string script = dir.Write("dpi.zr",
                                       "dialog create,x,10,10,300,200\n"
                                       "progress g;10;10;200;20;0\n"
                                       "text t;40;10;0;0;Wg label text\n"
                                       "button b;70;10;120;30;Copy the files\n");
  const std::string packed = Pack(dir, script);
  struct Seen {
    int dpi;
    int width = 0, height = 0, gauge = 0;
    RECT label{}, caption{};
  };
  std::vector<Seen> seen;
  for (const int dpi : {96, 144, 192}) {
    SCOPED_TRACE(dpi);
    const std::string shot = dir.File("shot" + std::to_string(dpi) + ".png");
    SetSystemDpi(static_cast<DWORD>(dpi));
    const int status =
        RunProgram(Quoted(packed), {"ZR_EXIT_AFTER_SHOW=1", "ZR_SCREENSHOT=" + shot});
    SetSystemDpi(0);
    ASSERT_EQ(status, 0);
    const Picture image(shot);
    ASSERT_TRUE(image.Loaded());
    const auto at = [dpi](int value) { return static_cast<LONG>(value * dpi / 96); };
    Seen s{dpi};
    s.width = image.Width();
    s.height = image.Height();
    s.gauge = LongestBlackRow(image);
    s.label = DarkBox(image, RECT{at(10), at(40), at(200), at(70)}, 200);
    // Inside the button's border.
    s.caption = DarkBox(image, RECT{at(10) + 4, at(70) + 4, at(130) - 4, at(100) - 4}, 200);
    seen.push_back(s);
  }
  const Seen& base = seen.front();
  ASSERT_GT(base.label.right - base.label.left, 20);
  ASSERT_GT(base.caption.right - base.caption.left, 20);
  for (const Seen& s : seen) {
    SCOPED_TRACE(s.dpi);
    const double scale = s.dpi / 96.0;
    const auto scaledAs = [scale](double value, double at96, double tolerance) {
      return std::abs(value - at96 * scale) <= at96 * scale * tolerance + 2;
    };
    EXPECT_TRUE(scaledAs(s.width, base.width, 0.04)) << s.width;
    EXPECT_TRUE(scaledAs(s.height, base.height, 0.06)) << s.height;
    EXPECT_TRUE(scaledAs(s.gauge, 200, 0.01)) << "the gauge is " << s.gauge << " wide";
    // The font grows with the window, and the texts are whole: not cut at the control's
    // edge.
    EXPECT_TRUE(scaledAs(s.label.right - s.label.left, base.label.right - base.label.left, 0.25))
        << s.label.right - s.label.left;
    EXPECT_TRUE(scaledAs(s.label.bottom - s.label.top, base.label.bottom - base.label.top, 0.3))
        << s.label.bottom - s.label.top;
    EXPECT_TRUE(
        scaledAs(s.caption.right - s.caption.left, base.caption.right - base.caption.left, 0.25))
        << s.caption.right - s.caption.left;
    EXPECT_GT(s.caption.left, s.dpi * 10 / 96 + 4) << "the caption stands inside the button";
    EXPECT_LT(s.caption.right, s.dpi * 130 / 96 - 4);
  }
}

// --- zrtool.exe test --screenshot ---

// A window or a control as --dump gives it: its kind word, name, place, and whether it is
// drawn (visible, and for a text label not empty).
struct Dumped {
  std::string kind, name;
  RECT place;
  bool drawn;
};

std::vector<Dumped> DumpedOf(const std::string& transcript) {
  static const std::regex line(
      R"(^(\w+) ?(\w*): (?:caption=\[.*\] )?visible=(\d)(?: enabled=\d)? left=(-?\d+) )"
      R"(top=(-?\d+) width=(\d+) height=(\d+)(.*)$)");
  std::vector<Dumped> all;
  std::istringstream lines(transcript);
  for (std::string text; std::getline(lines, text);) {
    std::smatch match;
    if (!std::regex_match(text, match, line)) continue;
    const int left = std::stoi(match[4]), top = std::stoi(match[5]);
    Dumped dumped{match[1], match[2],
                  RECT{left, top, left + std::stoi(match[6]), top + std::stoi(match[7])},
                  match[3] == "1"};
    if (dumped.kind == "text" && match[8].str().find("caption=[]") != std::string::npos)
      dumped.drawn = false;
    all.push_back(dumped);
  }
  return all;
}

// The colour that most pixels of [image] have: the window's own.
COLORREF Background(const Picture& image) {
  std::map<COLORREF, int> counts;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) ++counts[image.At(x, y)];
  return std::max_element(counts.begin(), counts.end(),
                          [](const auto& a, const auto& b) { return a.second < b.second; })
      ->first;
}

// Every example drawn by zrtool.exe as its window stands after the first run: the client
// area of the outer size the script set, something other than the window's colour where
// each control is drawn, and the transcript of the run without the picture. The pictures
// stay in the build folder, to be looked at.
TEST(Win32Screenshot, ZrtoolTestDrawsEveryExample) {
  const SIZE frame = FrameOfTheWindow();
  const std::string tool = SystemPath(ZR_TOOL_PATH);
  const std::string pictures = ZR_BINARY_DIR "/examples";
  std::filesystem::create_directories(pictures);
  int examples = 0;
  for (const auto& entry : std::filesystem::directory_iterator(ZR_SOURCE_DIR "/examples")) {
    if (entry.path().extension() != ".zr") continue;
    ++examples;
    const std::string script = SystemPath(entry.path().generic_string());
    const std::string shot = SystemPath(pictures + "/" + entry.path().stem().string() + ".png");
    DeleteFileA(shot.c_str());
    const test::Captured plain = test::Capture(tool, {"test", script, "--dump"});
    const test::Captured drawn =
        test::Capture(tool, {"test", script, "--screenshot", shot, "--dump"});
    ASSERT_EQ(drawn.status, plain.status) << script;
    EXPECT_EQ(drawn.out, plain.out) << script;

    const Picture image(shot);
    ASSERT_TRUE(image.Loaded()) << shot;
    const std::vector<Dumped> dumped = DumpedOf(plain.out);
    ASSERT_GT(dumped.size(), 1u) << "the window and its controls: " << plain.out;
    ASSERT_EQ(dumped.front().kind, "window");
    EXPECT_EQ(image.Width() + frame.cx, dumped.front().place.right - dumped.front().place.left);
    EXPECT_EQ(image.Height() + frame.cy, dumped.front().place.bottom - dumped.front().place.top);
    const COLORREF background = Background(image);
    for (auto it = dumped.begin() + 1; it != dumped.end(); ++it) {
      if (!it->drawn) continue;
      bool shown = false;
      for (int y = std::max(0L, it->place.top);
           y < std::min<LONG>(it->place.bottom, image.Height()) && !shown; ++y)
        for (int x = std::max(0L, it->place.left);
             x < std::min<LONG>(it->place.right, image.Width()) && !shown; ++x)
          shown = image.At(x, y) != background;
      EXPECT_TRUE(shown) << script << ": " << it->kind << " " << it->name;
    }
  }
  EXPECT_GT(examples, 0);
}

// The demo's own pixels after the user picked a part: the logo, the gauge's border and the
// chosen part in the highlight colour.
TEST(Win32Screenshot, ZrtoolTestDrawsWhatTheUserChose) {
  TempDir dir;
  const std::string shot = dir.File("demo.png");
  const test::Captured run = test::Capture(
      SystemPath(ZR_TOOL_PATH), {"test", SystemPath(ZR_SOURCE_DIR "/examples/demo.zr"), "--select",
                                 "parts=1", "--screenshot", shot});
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "exit: 0\n");
  const Picture image(shot);
  ASSERT_TRUE(image.Loaded()) << shot;
  const COLORREF logo = image.At(16, 34);
  EXPECT_GT(GetBValue(logo), GetRValue(logo) + 60) << "the logo is drawn";
  EXPECT_EQ(image.At(10, 214), RGB(0, 0, 0));
  EXPECT_EQ(image.At(20, 214), RGB(255, 255, 255));
  bool selected = false;
  for (int x = 12; x < 200 && !selected; ++x)
    selected = image.At(x, 91) == GetSysColor(COLOR_HIGHLIGHT);
  EXPECT_TRUE(selected) << "the chosen part is highlighted";
}

// zrtool.exe has no preview, and says what to use instead.
TEST(Win32Screenshot, ZrtoolPreviewIsNotThereAndSaysWhatIs) {
  TempDir dir;
  const std::string script = dir.Write("a.zr", "button ok;1;1;50;20;OK\n");
  const test::Captured run = test::Capture(SystemPath(ZR_TOOL_PATH), {"preview", script}, true);
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.out.find("zrtool test SCRIPT --screenshot OUT.png"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace zr::win32test
