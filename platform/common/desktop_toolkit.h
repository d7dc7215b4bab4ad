// What every toolkit with a display shares beyond the window model: the boxes and prompts
// with their titles and the program's own name, the unattended run that no box waits in
// (ZR_EXIT_AFTER_SHOW=1) and the screenshot of the shown window (ZR_SCREENSHOT). A toolkit
// adds its views, its native boxes and its event loop.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/common/model_toolkit.h"
#include "platform/files.h"
#include "platform/toolkit.h"

namespace zr {

// The name a program shows for itself, from the full path of its executable [path]: the
// file name after the last of [delimiters], without its extension.
std::string ProgramTitleOf(const std::string& path, std::string_view delimiters);

class DesktopToolkit : public ModelToolkit {
 public:
  // Reads the switches of the environment; pictures and screenshots go through [files].
  explicit DesktopToolkit(Files& files);

  // Shows the window, brings it to the front, and under the switches waits for its first
  // paint.
  void ShowWindowInFront() final;

  // Each box is written to standard error and taken as closed through its frame when the
  // run is unattended; otherwise the toolkit's own box is shown.
  void ShowMessage(BoxKind kind, const std::string& text) final;
  BoxResult MessageBox(BoxKind kind, BoxButtons buttons, const std::string& text) final;
  bool Ask(const std::string& question) final;
  std::string InputBox(const std::string& caption, const std::string& prompt,
                       const std::string& fallback) final;
  std::optional<std::string> FileDialog(FileDialogKind kind, const std::string& filter,
                                        const std::string& title,
                                        const std::string& fileName) final;
  void ShowPlatformError(const std::string& message) final;
  void ShowApplicationError(const std::string& message) final;

  // The name the program shows for itself: ZR_PROGRAM_NAME as it was at start, else the
  // executable's name without its extension.
  const std::string& ProgramTitle();

 protected:
  // --- what the toolkit supplies ---
  // A modal box with the icon of [icon], [title], [text] and [buttons]; the button pressed,
  // Cancel when it was closed through its frame.
  virtual BoxResult RunBox(BoxKind icon, const std::string& title, const std::string& text,
                           BoxButtons buttons) = 0;
  // The input box: the edited text on OK, nothing on Cancel or the frame. A field left as
  // it was gives [fallback]'s own bytes.
  virtual std::optional<std::string> RunInputBox(const std::string& caption,
                                                 const std::string& prompt,
                                                 const std::string& fallback) = 0;
  // An open or save dialog owned by the window; the chosen full path, or nothing.
  virtual std::optional<std::string> RunFileDialog(FileDialogKind kind, const std::string& filter,
                                                   const std::string& title,
                                                   const std::string& fileName) = 0;
  // Brings the shown window to the front and gives it the keyboard.
  virtual void BringToFront() = 0;
  // Under the switches, once the window is shown: the toolkit calls WindowShown once the
  // window has been painted, or at once when it never will be.
  virtual void AwaitFirstPaint() = 0;
  // The client area as it is painted, three bytes a pixel (red, green, blue) row by row
  // from the top, with its size in [width] and [height]; empty when there is none.
  virtual std::string CaptureClientArea(std::int32_t& width, std::int32_t& height) = 0;
  // The full path of the running executable.
  virtual std::string ExecutablePath() const = 0;
  // [bytes] as standard error writes a box's text: as they are, unless the screen reads
  // another encoding.
  virtual std::string StreamText(const std::string& bytes) const { return bytes; }

  // --- what the toolkit calls ---
  // The shown window has been painted: the switches act, once.
  void WindowShown();
  // Whether a switch waits for the first paint of the shown window.
  bool AwaitsShow() const { return (exitAfterShow_ || !screenshotPath_.empty()) && !shown_; }

  Files& files_;

 private:
  // Under ZR_EXIT_AFTER_SHOW=1 nobody is there to answer: a box or dialog titled [title] is
  // written to standard error with [text]. Whether that is so.
  bool Unattended(const std::string& title, const std::string& text);
  BoxResult Box(BoxKind kind, const std::string& text, BoxButtons buttons);
  void WriteScreenshot();

  // ZR_EXIT_AFTER_SHOW=1: the program ends once its window has been shown, and no box
  // waits for an answer.
  bool exitAfterShow_ = false;
  // Where the first picture of the shown window goes (ZR_SCREENSHOT), if anywhere.
  std::string screenshotPath_;
  bool shown_ = false;
  // ZR_PROGRAM_NAME as the program started with it.
  std::string givenName_;
  std::optional<std::string> title_;
};

}  // namespace zr
