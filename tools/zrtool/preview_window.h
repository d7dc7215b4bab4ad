// The window of zrtool preview: one start of a plain script in the real window, as the
// runtime runs it, with the preview's status line, grid and Ctrl-click around it. zrtool
// preview starts it anew, as a program of its own, each time the script is saved.
#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "interpreter/state.h"
#include "platform/native/native.h"
#include "platform/qt/qt_preview.h"

namespace zr {

class PreviewWindow {
 public:
  // [script] as the author named it, which FILE:LINE repeats; [placeFile] keeps the window's
  // place for the next start (none when empty); a Ctrl-click's FILE:LINE goes to [jumps].
  PreviewWindow(const std::string& script, const std::string& placeFile, std::ostream& jumps);
  ~PreviewWindow();

  // The status line shown, the start-up and the first run, then the window shown at the
  // kept place. The exit status when the program has already ended.
  std::optional<int> Start();
  // Start, then the event loop, then the wait after the program's end; 0 once the user has
  // closed the window or the status line.
  int Run();

  Toolkit& toolkit() { return *toolkit_; }
  QtPreview& preview() { return *preview_; }

 private:
  std::string script_;
  std::ostream& jumps_;
  NativeFiles files_;
  NativeIniFiles ini_;
  NativeShell shell_;
  NativeProcess process_;
  NativeClock clock_;
  // The toolkit starts Qt (or ends the program with one line when there is no display);
  // the preview goes before it.
  std::unique_ptr<Toolkit> toolkit_;
  std::unique_ptr<QtPreview> preview_;
  std::unique_ptr<Platform> platform_;
  std::unique_ptr<Interpreter> interpreter_;
};

// zrtool preview-window SCRIPT PLACEFILE: the window program of zrtool preview. It makes
// its window, waits for the line "begin" on standard input (ending at once at the end of
// the input instead), then does PreviewWindow's Run with FILE:LINE to standard output.
int RunPreviewWindow(const std::string& script, const std::string& placeFile);

// The status line's words for [control] of [script]: its kind, its name (or "(no name)")
// and the FILE:LINE of the line that made it.
std::string DescribeControl(const Control& control, const std::string& script);

}  // namespace zr
