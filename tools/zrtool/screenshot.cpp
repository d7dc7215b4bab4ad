// zrtool test --screenshot: the headless window made again in a toolkit with a display,
// which draws it once shown and writes the picture (the toolkits' own ZR_SCREENSHOT
// switch, with ZR_EXIT_AFTER_SHOW so that the drawing toolkit ends once it has drawn).
#include "tools/zrtool/screenshot.h"

#include <memory>
#include <optional>

#include "platform/host.h"
#include "platform/native/native.h"
#include "platform/platform_error.h"
#ifdef _WIN32
#include "platform/win32/win32_toolkit.h"
#else
#include "platform/qt/qt_toolkit.h"
#endif

namespace zr {

namespace {

// The toolkit that draws: Qt starts without a display, on its offscreen platform.
std::unique_ptr<Toolkit> DrawingToolkit(Files& files) {
#ifdef _WIN32
  return CreateWin32Toolkit(files);
#else
  static char name[] = "zrtool";
  static char* arguments[] = {name, nullptr};
  static int count = 1;
  SetEnvironmentEntry("QT_QPA_PLATFORM", "offscreen");
  QuietPlatformNotes();
  return CreateQtToolkit(count, arguments, files);
#endif
}

}  // namespace

// The toolkit writes its picture into a directory of its own, and the picture then takes
// the place of [path] whole: a picture that fails leaves the old file as it was.
bool WriteScreenshot(const ModelToolkit& window, const std::string& path, std::ostream& err) {
  const auto fail = [&](const std::string& reason) {
    err << "zrtool test: cannot write the screenshot " << path << ": " << reason << "\n";
    return false;
  };
  const std::optional<std::string> directory = MakeTemporaryDirectory("zrtool-screenshot-");
  if (!directory) return fail("no temporary directory can be made");
  const std::string drawn = *directory + HostPathDelimiters().front() + "window.png";
  SetEnvironmentEntry("ZR_SCREENSHOT", drawn);
  SetEnvironmentEntry("ZR_EXIT_AFTER_SHOW", "1");
  // A toolkit that cannot make its window (no display for it) ends the picture, not zrtool.
  try {
    NativeFiles files;
    std::unique_ptr<Toolkit> toolkit = DrawingToolkit(files);
    for (const std::string& problem : window.MirrorInto(*toolkit))
      err << "zrtool test: the screenshot leaves out what fails: " << problem << "\n";
    toolkit->ShowWindowInFront();
    toolkit->RunEventLoop();
  } catch (const PlatformError& error) {
    RemoveTree(*directory);
    return fail(error.Message());
  }
  std::string problem;
  const std::optional<std::string> picture = ReadHostFile(drawn, problem);
  RemoveTree(*directory);
  if (!picture || picture->empty()) return fail("the window has no client area to draw");
  if (!WriteFileByRename(path, *picture, false, problem)) return fail(problem);
  return true;
}

}  // namespace zr
