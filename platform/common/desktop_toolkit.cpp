// The boxes and switches that every toolkit with a display shares: what nobody answers is
// written to standard error, the shown window's picture is written to a PNG file.
#include "platform/common/desktop_toolkit.h"

#include <cstdio>
#include <cstdlib>

#include "platform/common/boxes.h"
#include "platform/common/png_image.h"
#include "platform/platform_error.h"

namespace zr {

namespace {

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

// Takes [name] out of the environment of this process and of those it starts.
void ForgetVariable(const char* name) {
#ifdef _WIN32
  std::string assignment = name;
  assignment += '=';
  _putenv(assignment.c_str());
#else
  unsetenv(name);
#endif
}

}  // namespace

std::string ProgramTitleOf(const std::string& path, std::string_view delimiters) {
  const size_t cut = path.find_last_of(delimiters);
  std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

DesktopToolkit::DesktopToolkit(Files& files)
    : files_(files),
      exitAfterShow_(Variable("ZR_EXIT_AFTER_SHOW") == "1"),
      screenshotPath_(Variable("ZR_SCREENSHOT")),
      givenName_(Variable(kProgramNameVariable)) {
  if (!givenName_.empty()) ForgetVariable(kProgramNameVariable);
}

const std::string& DesktopToolkit::ProgramTitle() {
  if (!title_) {
    title_ =
        givenName_.empty() ? ProgramTitleOf(ExecutablePath(), files_.PathDelimiters()) : givenName_;
  }
  return *title_;
}

void DesktopToolkit::ShowWindowInFront() {
  model_->SetVisible(true);
  BringToFront();
  if (AwaitsShow()) AwaitFirstPaint();
}

// The screenshot first, then the end; a window without a client area ends all the same,
// with nothing to write.
void DesktopToolkit::WindowShown() {
  if (!AwaitsShow() || EndStatus()) return;
  shown_ = true;
  if (!screenshotPath_.empty()) WriteScreenshot();
  if (exitAfterShow_) EndProgram(0);
}

void DesktopToolkit::WriteScreenshot() {
  std::int32_t width = 0, height = 0;
  const std::string rgb = CaptureClientArea(width, height);
  try {
    const std::string png = EncodePng(width, height, rgb);
    if (png.empty()) throw PlatformError("the window has no client area");
    files_.WriteFile(screenshotPath_, png);
  } catch (const PlatformError& error) {
    std::fprintf(stderr, "zr: cannot write the screenshot %s: %s\n", screenshotPath_.c_str(),
                 error.Message().c_str());
    std::fflush(stderr);
  }
}

// A box nobody answers is one line on standard error.
bool DesktopToolkit::Unattended(const std::string& title, const std::string& text) {
  if (!exitAfterShow_) return false;
  const std::string line =
      UnattendedLine(StreamText(ProgramTitle()), StreamText(title), StreamText(text));
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  return true;
}

BoxResult DesktopToolkit::Box(BoxKind kind, const std::string& text, BoxButtons buttons) {
  const std::string title(BoxTitle(kind));
  if (Unattended(title, text)) return BoxResult::Cancel;
  return RunBox(kind, title, text, buttons);
}

void DesktopToolkit::ShowMessage(BoxKind kind, const std::string& text) {
  Box(kind, text, BoxButtons::Ok);
}

BoxResult DesktopToolkit::MessageBox(BoxKind kind, BoxButtons buttons, const std::string& text) {
  return Box(kind, text, buttons);
}

// A question is an information box with Yes and No.
bool DesktopToolkit::Ask(const std::string& question) {
  return Box(BoxKind::Information, question, BoxButtons::YesNo) == BoxResult::Yes;
}

std::string DesktopToolkit::InputBox(const std::string& caption, const std::string& prompt,
                                     const std::string& fallback) {
  if (Unattended(caption, prompt)) return fallback;
  return RunInputBox(caption, prompt, fallback).value_or(fallback);
}

std::optional<std::string> DesktopToolkit::FileDialog(FileDialogKind kind,
                                                      const std::string& filter,
                                                      const std::string& title,
                                                      const std::string& fileName) {
  if (Unattended(title, fileName)) return std::nullopt;
  return RunFileDialog(kind, filter, title, fileName);
}

// The program's own name is the title of the error box of a button's run.
void DesktopToolkit::ShowPlatformError(const std::string& message) {
  const std::string text = message + ".";
  const std::string title = ProgramTitle();
  if (Unattended(title, text)) return;
  RunBox(BoxKind::Error, title, text, BoxButtons::Ok);
}

void DesktopToolkit::ShowApplicationError(const std::string& message) {
  const std::string title(kApplicationErrorTitle);
  if (Unattended(title, message + ".")) return;
  RunBox(BoxKind::Error, title, ApplicationErrorText(message), BoxButtons::Ok);
}

}  // namespace zr
