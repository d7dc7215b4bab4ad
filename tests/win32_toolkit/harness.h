// What the Win32 toolkit tests share: a whole runtime on the Win32 toolkit that runs a
// script in-process, the system windows of the dialog window and its controls, handling
// the messages that are waiting, and answering a modal box from a timer while the code under
// test waits in it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "interpreter/state.h"
#include "platform/native/native.h"
#include "platform/platform.h"
#include "platform/toolkit.h"
#include "platform/win32/windows_api.h"
#include "tests/common/temp_dir.h"

namespace zr::win32test {

using test::TempDir;

// The runtime of zr on the Win32 toolkit with the Windows services, as the program entry
// builds it, around one script file in a temporary directory.
class Runtime {
 public:
  Runtime();
  ~Runtime();

  // Writes [script] as the script file and runs the program entry up to the event loop:
  // the first run, then the window shown. The exit status when the program has ended.
  std::optional<int> Start(const std::string& script);

  Toolkit& toolkit() { return *toolkit_; }
  const TempDir& dir() const { return dir_; }
  // The control named [name] (exactly), or nullptr.
  Control* ControlNamed(const std::string& name) const;
  // The system window of the dialog window, and of the control named [name] (or nullptr).
  HWND Window() const;
  HWND ControlWindow(const std::string& name) const;
  // Handles the messages that are waiting, as the event loop would; false once the program
  // has ended.
  bool Pump();

 private:
  TempDir dir_;
  NativeFiles files_;
  NativeIniFiles ini_;
  NativeShell shell_;
  NativeProcess process_;
  NativeClock clock_;
  std::unique_ptr<Toolkit> toolkit_;
  std::unique_ptr<Platform> platform_;
  std::unique_ptr<Interpreter> interpreter_;
  std::string oldDirectory_;
};

// A path of the build as Windows sees it: under wine the Unix root is drive Z:.
std::string SystemPath(std::string path);
// The content of the file [path], or the empty text.
std::string FileContent(const std::string& path);

// The class name of [window].
std::string ClassOf(HWND window);
// The text of [window] as its bytes.
std::string TextOf(HWND window);
// The client area's size of [window].
SIZE ClientSize(HWND window);
// The colour at [x], [y] of [window]'s client area as it is painted now.
COLORREF PixelOf(HWND window, int x, int y);

// Runs [act] on the first modal dialog of this thread once one is shown: call it before the
// code that shows the box. Gives up after a few seconds, failing the test and cancelling
// the dialog it then finds.
void WhenModal(std::function<void(HWND)> act);
// The child of [dialog] whose class is [className] and whose text is [text], or nullptr.
HWND ChildOf(HWND dialog, const std::string& className, const std::string& text);

}  // namespace zr::win32test
