// The headless toolkit: the window and its controls are the shared window model alone;
// boxes and prompts become transcript lines, answers come from a queue.
#include "platform/headless/headless_toolkit.h"

#include <cstdio>

#include "platform/platform_error.h"

namespace zr {

namespace {

// How the transcript shows the [text] typed into a prompt: "=" and the text, escaped.
std::string TypedAnswer(const std::string& text) {
  // The "=" keeps typed text apart from the plain outcome words: a typed "cancel" shows as
  // "=cancel", and an empty text as a bare "=".
  std::string shown = "=";
  return shown += EscapeTranscript(text);
}

}  // namespace

std::string EscapeTranscript(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // Where char is signed, bytes from 128 up would be negative and fall into the "below 32"
    // branch; as unsigned values they pass through unchanged, so UTF-8 text stays readable.
    const auto b = static_cast<unsigned char>(c);
    if (b == 13) {
      out += "\\r";
    } else if (b == 10) {
      out += "\\n";
    } else if (b == 9) {
      out += "\\t";
    } else if (b < 32 || b == 127) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

// The window starts as the model creates it: hidden, at 207,152, captioned with one blank.
HeadlessToolkit::HeadlessToolkit(std::ostream& out, std::ostream& err, Files& files)
    : out_(out), err_(err) {
  // The model lives in a member of the base class and has to exist before ShowWindowInFront, which
  // dereferences it without a test.
  model_ = std::make_unique<WindowModel>(files);
}

HeadlessToolkit::~HeadlessToolkit() = default;

void HeadlessToolkit::QueueAnswer(std::string answer) { answers_.push_back(std::move(answer)); }

void HeadlessToolkit::WriteLine(std::string_view line) {
  out_ << line << '\n';
  // Flushing after each line keeps the transcript complete up to the last event, however the run
  // ends.
  out_.flush();
}

std::optional<std::string> HeadlessToolkit::TakeAnswer() {
  // An empty queue is no error: each prompt takes it as a box closed through its frame.
  if (answers_.empty()) return std::nullopt;
  std::string answer = std::move(answers_.front());
  answers_.pop_front();
  return answer;
}

// Callers reach this before they write their own transcript line, so a refused answer leaves only
// the line on the error stream. It has already been taken off the queue by then.
void HeadlessToolkit::BadAnswer(const std::string& answer) {
  err_ << "bad-answer: " << answer << '\n';
  err_.flush();
  throw ProgramEnd{2};
}

void HeadlessToolkit::ShowMessage(BoxKind kind, const std::string& text) {
  const char* word = kind == BoxKind::Error ? "error" : kind == BoxKind::Warning ? "warn" : "info";
  WriteLine(std::string(word) + ": " + EscapeTranscript(text));
}

BoxResult HeadlessToolkit::MessageBox(BoxKind kind, BoxButtons buttons, const std::string& text) {
  // Both tables are indexed by the enumerators' values, so their order must follow the
  // declarations of BoxKind and BoxButtons.
  static constexpr const char* kKinds[] = {"error", "confirm", "warning", "information"};
  static constexpr const char* kButtons[] = {"ok", "okcancel", "yesnocancel", "yesno"};
  const std::optional<std::string> answer = TakeAnswer();
  // A closed box counts as Cancel, even when its buttons include no cancel.
  BoxResult result = BoxResult::Cancel;
  std::string shown = "(closed)";
  if (answer) {
    // An answer must name a button this box has: "cancel" fits okcancel and yesnocancel, but for a
    // yesno box all three tests fail and the program ends with status 2.
    const bool ok =
        *answer == "ok" && (buttons == BoxButtons::Ok || buttons == BoxButtons::OkCancel);
    const bool cancel = *answer == "cancel" &&
                        (buttons == BoxButtons::OkCancel || buttons == BoxButtons::YesNoCancel);
    const bool yesNo = (*answer == "yes" || *answer == "no") &&
                       (buttons == BoxButtons::YesNo || buttons == BoxButtons::YesNoCancel);
    if (!ok && !cancel && !yesNo) BadAnswer(*answer);
    result = ok                 ? BoxResult::Ok
             : cancel           ? BoxResult::Cancel
             : *answer == "yes" ? BoxResult::Yes
                                : BoxResult::No;
    shown = *answer;
  }
  WriteLine(std::string("msgbox ") + kKinds[static_cast<int>(kind)] + " " +
            kButtons[static_cast<int>(buttons)] + ": " + EscapeTranscript(text) + " -> " + shown);
  return result;
}

bool HeadlessToolkit::Ask(const std::string& question) {
  const std::optional<std::string> answer = TakeAnswer();
  if (answer && *answer != "yes" && *answer != "no") BadAnswer(*answer);
  WriteLine("ask: " + EscapeTranscript(question) + " -> " + answer.value_or("(closed)"));
  // Only an explicit "yes" agrees; a closed box counts as "no".
  return answer && *answer == "yes";
}

std::string HeadlessToolkit::InputBox(const std::string&, const std::string& prompt,
                                      const std::string& fallback) {
  const std::optional<std::string> answer = TakeAnswer();
  // The fallback stands for "ok", "cancel" and a closed box alike, so the caller cannot tell these
  // apart; only the transcript does.
  std::string result = fallback;
  std::string shown = "(closed)";
  if (answer) {
    if (answer->starts_with("=")) {
      result = answer->substr(1);
    } else if (*answer != "ok" && *answer != "cancel") {
      BadAnswer(*answer);
    }
    // An "ok" is shown as if the fallback had been typed: with fallback "abc" the line ends in
    // "=abc".
    shown = *answer == "cancel" ? "cancel" : TypedAnswer(result);
  }
  WriteLine("input: " + EscapeTranscript(prompt) + " [" + EscapeTranscript(fallback) + "] -> " +
            shown);
  return result;
}

std::optional<std::string> HeadlessToolkit::FileDialog(FileDialogKind kind,
                                                       const std::string& filter,
                                                       const std::string& title,
                                                       const std::string& fileName) {
  const std::optional<std::string> answer = TakeAnswer();
  std::optional<std::string> result;
  std::string shown = "(closed)";
  if (answer) {
    // Unlike InputBox, a plain "ok" is refused here. A bare "=" yields an empty name, which
    // differs from the nothing that "cancel" and a closed dialog give.
    if (answer->starts_with("=")) {
      result = answer->substr(1);
      shown = TypedAnswer(*result);
    } else if (*answer == "cancel") {
      shown = "cancel";
    } else {
      BadAnswer(*answer);
    }
  }
  WriteLine(std::string("filedlg ") + (kind == FileDialogKind::Open ? "open" : "save") + ": " +
            EscapeTranscript(title) + " [" + EscapeTranscript(filter) + "] [" +
            EscapeTranscript(fileName) + "] -> " + shown);
  return result;
}

void HeadlessToolkit::ShowPlatformError(const std::string& message) {
  // The closing full stop is added here, after the escaped message; application errors are written
  // without one.
  WriteLine("toolkit-error: " + EscapeTranscript(message) + ".");
}

void HeadlessToolkit::ShowApplicationError(const std::string& message) {
  WriteLine("application-error: " + EscapeTranscript(message));
}

void HeadlessShell::Open(const std::string& file, const std::string& parameters,
                         const std::string& directory, WindowMode mode) {
  // The order must follow the declaration of WindowMode, whose value is the index.
  static constexpr const char* kModes[] = {"normal", "hidden", "maximized", "minimized"};
  toolkit_.WriteLine(std::string("run ") + kModes[static_cast<int>(mode)] + ": " +
                     EscapeTranscript(file) + " [" + EscapeTranscript(parameters) + "] [" +
                     EscapeTranscript(directory) + "]");
}

}  // namespace zr
