// The toolkit without a display: it writes one transcript line for everything a person
// would have seen and takes its answers to prompts from a queue.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/common/model_toolkit.h"
#include "platform/common/window_model.h"
#include "platform/files.h"
#include "platform/shell.h"
#include "platform/toolkit.h"

namespace zr {

// [text] as the transcript writes it: CR as \r, LF as \n, TAB as \t, every other byte
// below 32 or equal to 127 as \xHH.
std::string EscapeTranscript(std::string_view text);

class HeadlessToolkit : public ModelToolkit {
 public:
  // Transcript lines go to [out]; usage errors found while a script runs go to [err];
  // picture files are read through [files].
  HeadlessToolkit(std::ostream& out, std::ostream& err, Files& files);
  ~HeadlessToolkit() override;

  // Queues [answer] (ok, cancel, yes, no, or "=" and a text) for the next prompt.
  void QueueAnswer(std::string answer);
  // The answers queued that no prompt has taken yet, in order.
  const std::deque<std::string>& QueuedAnswers() const { return answers_; }
  // Writes one transcript line.
  void WriteLine(std::string_view line);

  void ShowWindowInFront() override { model_->SetVisible(true); }

  void ShowMessage(BoxKind kind, const std::string& text) override;
  BoxResult MessageBox(BoxKind kind, BoxButtons buttons, const std::string& text) override;
  bool Ask(const std::string& question) override;
  std::string InputBox(const std::string& caption, const std::string& prompt,
                       const std::string& fallback) override;
  std::optional<std::string> FileDialog(FileDialogKind kind, const std::string& filter,
                                        const std::string& title,
                                        const std::string& fileName) override;
  void ShowPlatformError(const std::string& message) override;
  void ShowApplicationError(const std::string& message) override;

 protected:
  // The controls are the model's alone; there is no loop and no event.
  std::unique_ptr<ControlView> MakeView(ControlModel&) override { return nullptr; }
  int RunEvents() override { return 0; }
  void EndEvents(int) override {}
  void HandlePendingEvents() override {}

 private:
  // The next queued answer, or nothing when the box is closed through its frame.
  std::optional<std::string> TakeAnswer();
  // Reports an answer that does not fit the box and ends the program with status 2.
  [[noreturn]] void BadAnswer(const std::string& answer);

  std::ostream& out_;
  std::ostream& err_;
  std::deque<std::string> answers_;
};

// The shell of the headless runner: nothing is started; a transcript line tells what would be.
class HeadlessShell : public Shell {
 public:
  explicit HeadlessShell(HeadlessToolkit& toolkit) : toolkit_(toolkit) {}
  void Open(const std::string& file, const std::string& parameters, const std::string& directory,
            WindowMode mode) override;

 private:
  HeadlessToolkit& toolkit_;
};

}  // namespace zr
