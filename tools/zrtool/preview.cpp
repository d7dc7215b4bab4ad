// The preview's watch over the script file: its size and time of last change, looked at
// every few milliseconds; a change that has held still for one look starts the window
// program anew. A file that is missing for a moment (an editor that saves by writing a new
// file and renaming it) changes nothing until it is back.
#include "tools/zrtool/preview.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "platform/common/boxes.h"
#include "platform/host.h"
#include "platform/native/native.h"
#include "platform/posix/child_program.h"
#include "tools/zrtool/drawing_tool.h"
#include "tools/zrtool/pack.h"

namespace zr {

namespace {

// How often the script file is looked at.
constexpr std::chrono::milliseconds kLookInterval{10};
// What tells a window program that waits to begin.
constexpr char kBegin[] = "begin\n";

// What a look at the script file sees.
struct Stamp {
  bool present = false;
  std::uintmax_t size = 0;
  std::filesystem::file_time_type changed{};
  bool operator==(const Stamp&) const = default;
};

Stamp StampOf(const std::string& path) {
  std::error_code error;
  Stamp stamp;
  stamp.changed = std::filesystem::last_write_time(path, error);
  if (error) return {};
  stamp.size = std::filesystem::file_size(path, error);
  if (error) return {};
  stamp.present = true;
  return stamp;
}

// The program that shows the preview's window: this one when it draws, else zrtool-qt.
std::optional<std::string> WindowProgram(std::string& lookedAt) {
#ifdef ZR_TOOL_PREVIEWS
  (void)lookedAt;
  return NativeProcess(0, nullptr).ExecutablePath();
#else
  return DrawingToolPath(lookedAt);
#endif
}

}  // namespace

// The window's place goes from one window program to the next through a file in a
// temporary directory of the preview's own, which goes when the preview ends. The next window
// program is started ahead and waits with Qt started and its window made, so that a save
// costs little more than the script's run: told to begin, it runs the script while the last
// one is ended.
int RunPreview(const std::string& script, std::ostream& err) {
  std::string problem;
  if (!FullPath(script) || !ReadHostFile(script, problem)) {
    err << "zrtool preview: cannot read script " << script << "\n";
    return 2;
  }
  // Without a display Qt could only fail, twice over (the window program and the next).
  const auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
  };
  if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("QT_QPA_PLATFORM")) {
    err << "zrtool preview: no display to show the window on (neither DISPLAY nor "
           "WAYLAND_DISPLAY is set)\n";
    return 2;
  }
  std::string lookedAt;
  const std::optional<std::string> program = WindowProgram(lookedAt);
  if (!program) {
    err << "zrtool preview: needs " << kDrawingToolName
        << ", the part of zrtool that draws windows, which is not installed (looked for "
        << lookedAt << ")\n";
    return 2;
  }
  const std::optional<std::string> directory = MakeTemporaryDirectory("zrtool-preview-");
  if (!directory) {
    err << "zrtool preview: cannot create a temporary directory\n";
    return 2;
  }
  const std::vector<std::string> arguments{"preview-window", script,
                                           *directory + HostPathDelimiters().front() + "place"};
  // The window programs name themselves by the script, as its package would.
  SetEnvironmentEntry(kProgramNameVariable, PackageName(script));
  CatchEndRequests();
  const auto start = [&]() {
    std::unique_ptr<ChildProgram> started = ChildProgram::Start(*program, arguments, problem);
    if (!started) err << "zrtool preview: cannot start " << *program << ": " << problem << "\n";
    return started;
  };

  int status = 0;
  Stamp seen = StampOf(script);
  Stamp moving = seen;
  std::unique_ptr<ChildProgram> window = start();
  // A window program that ends at once is told of as it ends, with its status.
  if (window) window->Send(kBegin);
  std::unique_ptr<ChildProgram> next = window ? start() : nullptr;
  if (!window) status = 2;
  while (window && !EndRequested()) {
    if (const std::optional<int> ended = window->Ended()) {
      // The window program ends by itself only when the user has closed it, or when it fails.
      if (*ended != 0) {
        err << "zrtool preview: the preview window ended with status " << *ended << "\n";
        status = *ended;
      }
      break;
    }
    std::this_thread::sleep_for(kLookInterval);
    const Stamp now = StampOf(script);
    if (now == seen || !now.present) continue;
    if (now != moving) {
      moving = now;
      continue;
    }
    seen = now;
    if (!next || next->Ended() || !next->Send(kBegin)) {
      next = start();
      if (next) next->Send(kBegin);
    }
    window = std::move(next);
    next = window ? start() : nullptr;
    if (!window) status = 2;
  }
  window.reset();
  next.reset();
  RemoveTree(*directory);
  return status;
}

}  // namespace zr
