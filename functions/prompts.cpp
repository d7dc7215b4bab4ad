// The prompts: @msgbox, @ask, @input and @filedlg. Each checks its arguments in a fixed
// order, shows one modal box or dialog of the toolkit and turns the user's answer into text.
#include "functions/prompts.h"

#include <optional>
#include <string>

#include "interpreter/errors.h"
#include "interpreter/text.h"

namespace zr::prompts {

namespace {

// The box kind of the attribute's first character, the buttons of its second.
constexpr BoxKind kKinds[] = {BoxKind::Error, BoxKind::Confirm, BoxKind::Warning,
                              BoxKind::Information};
constexpr BoxButtons kButtons[] = {BoxButtons::Ok, BoxButtons::OkCancel, BoxButtons::YesNoCancel,
                                   BoxButtons::YesNo};

// Whether [c] is one of the attribute digits "0" to "3".
bool IsAttributeDigit(char c) { return c >= '0' && c <= '3'; }

}  // namespace

// The attribute is two digits, kind then buttons, each "0" to "3"; the result is the number
// of the button pressed (OK 1, Cancel 2, Yes 3, No 4), and a box closed through its frame
// counts as Cancel.
std::int32_t Msgbox(Interpreter& in, std::string_view text, std::string_view attribute) {
  const std::string_view code = TrimSpaces(attribute);
  if (text.empty() || code.empty()) ReportError(in, "ERROR - @MSGBOX requires three parameters");
  if (!IsNumericText(code) || code.size() != 2)
    ReportError(in, "ERROR - @MSGBOX third parameter must be message box datatype");
  if (!IsAttributeDigit(code[0]) || !IsAttributeDigit(code[1]))
    ReportError(in, "ERROR - Message box type \"" + std::string(code) + "\" undefined");
  const BoxResult pressed = in.platform.toolkit.MessageBox(
      kKinds[code[0] - '0'], kButtons[code[1] - '0'], std::string(text));
  return static_cast<std::int32_t>(pressed);
}

// The trimmed question is asked with Yes and No; only Yes is true.
std::int32_t Ask(Interpreter& in, std::string_view question) {
  const std::string_view asked = TrimSpaces(question);
  if (asked.empty()) ReportError(in, "ERROR - @ASK requires string parameter");
  return in.platform.toolkit.Ask(std::string(asked)) ? kTrue : kFalse;
}

// The input box shows the trimmed prompt and starts with the trimmed default; OK gives the
// field's text, Cancel the default.
std::string Input(Interpreter& in, std::string_view prompt, std::string_view fallback) {
  const std::string_view asked = TrimSpaces(prompt);
  const std::string_view start = TrimSpaces(fallback);
  if (asked.empty()) ReportError(in, "ERROR - @INPUT requires string parameter");
  return in.platform.toolkit.InputBox("Input", std::string(asked), std::string(start));
}

// The filter and the title are checked before the type, so a call with an unknown type and
// no filter reports the filter. The type ignores case; a file name presets the dialog's
// name field. Cancel gives the empty text.
std::string Filedlg(Interpreter& in, std::string_view type, std::string_view filter,
                    std::string_view title, std::string_view fileName) {
  const std::string kind = LowerAscii(TrimSpaces(type));
  const std::string_view patterns = TrimSpaces(filter);
  const std::string_view caption = TrimSpaces(title);
  if (patterns.empty()) ReportError(in, "ERROR - @FILEDLG requires file filter parameter");
  if (caption.empty()) ReportError(in, "ERROR - @FILEDLG requires file dialog title parameter");
  const std::string_view preset = TrimSpaces(fileName);
  FileDialogKind dialog = FileDialogKind::Open;
  if (kind == "open") {
    dialog = FileDialogKind::Open;
  } else if (kind == "save") {
    dialog = FileDialogKind::Save;
  } else if (kind.empty()) {
    ReportError(in, "ERROR - @FILEDLG requires type parameter");
  } else {
    ReportError(in, "ERROR - Unknown @FILEDLG type \"" + kind + "\"");
  }
  const std::optional<std::string> chosen = in.platform.toolkit.FileDialog(
      dialog, std::string(patterns), std::string(caption), std::string(preset));
  return chosen.value_or(std::string());
}

}  // namespace zr::prompts
