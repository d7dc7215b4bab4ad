// The preview around a script's window while its author edits the script: a status line
// under the window with the mouse's place in the script's coordinates and the control under
// it, a grid over the window, a click with Ctrl that tells where a control was made, and the
// window's place on the screen kept from one preview to the next.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/toolkit.h"

class QWidget;

namespace zr {

// What the preview asks of its owner about a control.
struct PreviewHooks {
  // The status line's words for [control]: its kind, its name and where it was made.
  std::function<std::string(const Control&)> describe;
  // A click with Ctrl on [control]: tells the author's editor where it was made.
  std::function<void(const Control&)> jump;
};

// The spacings of the grid in pixels, in the order F2 goes through them; after the last,
// the grid goes.
inline constexpr int kGridSpacings[] = {10, 5};

class QtPreview {
 public:
  // Makes the status line titled [title], not shown yet; Qt has been started (by the
  // toolkit). [placeFile], unless empty, keeps the window's place on the screen for the
  // next preview.
  QtPreview(const std::string& title, std::string placeFile, PreviewHooks hooks);
  ~QtPreview();
  QtPreview(const QtPreview&) = delete;
  QtPreview& operator=(const QtPreview&) = delete;

  // Follows the window of [toolkit], a Qt toolkit: the mouse over it, a click with Ctrl, F2
  // for the grid (10 pixels, then 5, then none), and its moves.
  void Watch(Toolkit& toolkit);
  // Shows the status line: the script's first run comes next.
  void Begin();
  // The window has been shown after the first run: it goes to the place the last preview
  // left it at, if there was one.
  void Shown();
  // Whether the user has closed the window or the status line.
  bool Closed() const;
  // The program has ended by itself with [status] (by "exit", or after a script error): the
  // status line says so, and stays until the user closes it. Returns 0 then.
  int WaitAfterEnd(int status);

  // What the status line shows, one text a line.
  std::string StatusText() const;
  // The spacing of the grid in pixels, 0 when there is none.
  int GridSpacing() const;
  // The status line's window.
  QWidget* StatusWindow() const;

 private:
  class Watcher;
  std::unique_ptr<Watcher> watcher_;
};

}  // namespace zr
