// The shared parts of the Win32 toolkit tests: the in-process runtime, finding windows,
// reading what they show, and answering modal boxes from a timer.
#include "tests/win32_toolkit/harness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "platform/platform_error.h"
#include "platform/win32/win32_toolkit.h"
#include "run/program.h"

namespace zr::win32test {

namespace {

// Runs a script inside the test process on the Win32 toolkit and lets tests find and read its
// windows. Runtime holds the toolkit and platform, Start puts an interpreter on them, and lookups
// lead from a control's name to its window. For modal boxes, WhenModal stores an action and starts
// a timer whose callback looks for the box and runs the action on it. They share a single slot, so
// only one action can wait at a time.
char kProgramName[] = "zr_win32_toolkit_tests";
char* kArguments[] = {kProgramName, nullptr};
int kArgumentCount = 1;

// The action waiting for a modal dialog, and how often the timer has looked for one.
std::function<void(HWND)> pendingAct;
int looks = 0;
// The search gives up after about five seconds and fails the test.
constexpr int kMostLooks = 500;  // of 10 milliseconds each

BOOL CALLBACK FindDialog(HWND window, LPARAM found) {
  // #32770 is the system's class for dialogs, message boxes among them.
  if (IsWindowVisible(window) && ClassOf(window) == "#32770") {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

void CALLBACK LookForDialog(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND dialog = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(&dialog));
  if (dialog == nullptr && ++looks < kMostLooks) return;
  // The timer goes first, since the action may handle messages and would otherwise let it fire
  // again.
  KillTimer(nullptr, timer);
  // Emptying the slot before the action runs lets that action call WhenModal for a following box.
  std::function<void(HWND)> act = std::exchange(pendingAct, nullptr);
  if (dialog == nullptr) {
    ADD_FAILURE() << "no modal dialog was shown";
    return;
  }
  act(dialog);
}

}  // namespace

Runtime::Runtime()
    : ini_(files_),
      process_(kArgumentCount, kArguments),
      toolkit_(CreateWin32Toolkit(files_)),
      platform_(
          std::make_unique<Platform>(Platform{files_, ini_, shell_, process_, clock_, *toolkit_})),
      oldDirectory_(std::filesystem::current_path().string()) {}

Runtime::~Runtime() {
  // Users go before what they use: the interpreter refers to the platform, and the platform to the
  // toolkit.
  interpreter_.reset();
  platform_.reset();
  toolkit_.reset();
  std::error_code ignored;
  std::filesystem::current_path(oldDirectory_, ignored);
}

std::optional<int> Runtime::Start(const std::string& script) {
  const std::string path = dir_.Write("test.zr", script);
  interpreter_ = std::make_unique<Interpreter>(*platform_, ScriptSource{path, false, false});
  return StartProgram(*interpreter_, StartupKind::Runner);
}

Control* Runtime::ControlNamed(const std::string& name) const {
  for (Control* control : toolkit_->Controls())
    if (control->Name() == name) return control;
  return nullptr;
}

HWND Runtime::Window() const { return Win32DialogWindow(*toolkit_); }

HWND Runtime::ControlWindow(const std::string& name) const {
  const Control* control = ControlNamed(name);
  return control != nullptr ? Win32ControlWindow(*control) : nullptr;
}

// Returns false when handling an event ended the program, which arrives as a ProgramEnd exception.
bool Runtime::Pump() {
  try {
    toolkit_->ProcessPendingEvents();
    return true;
  } catch (const ProgramEnd&) {
    return false;
  }
}

// Turns /a/b into Z:\a\b, since Wine shows the Unix root as drive Z.
std::string SystemPath(std::string path) {
  if (!path.empty() && path[0] == '/') path = "Z:" + path;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

std::string FileContent(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::string ClassOf(HWND window) {
  char name[256] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

std::string TextOf(HWND window) {
  const int length = GetWindowTextLengthA(window);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  text.resize(static_cast<size_t>(GetWindowTextA(window, text.data(), length + 1)));
  return text;
}

SIZE ClientSize(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  return SIZE{client.right, client.bottom};
}

COLORREF PixelOf(HWND window, int x, int y) {
  HDC dc = GetDC(window);
  const COLORREF colour = GetPixel(dc, x, y);
  ReleaseDC(window, dc);
  return colour;
}

void WhenModal(std::function<void(HWND)> act) {
  pendingAct = [act = std::move(act)](HWND dialog) {
    act(dialog);
    // A dialog that the action left open is closed, so that the test goes on.
    if (IsWindow(dialog) && IsWindowVisible(dialog)) PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  };
  looks = 0;
  // A timer without a window is served by whichever message loop the thread is running, the box's
  // own included. WhenModal must therefore be called before the step that opens the box, as that
  // step blocks until the box closes.
  SetTimer(nullptr, 0, 10, LookForDialog);
}

HWND ChildOf(HWND dialog, const std::string& className, const std::string& text) {
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    if (ClassOf(child) == className && TextOf(child) == text) return child;
  }
  return nullptr;
}

}  // namespace zr::win32test
