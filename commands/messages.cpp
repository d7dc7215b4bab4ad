// "warn", "info" and "title".
#include "commands/system.h"

#include <string>

#include "interpreter/errors.h"
#include "interpreter/text.h"

namespace zr {

// Emptiness is tested after trimming, so a text of blanks alone is reported as a missing parameter
// and opens no box.
void Warn(Interpreter& in, std::string_view text) {
  const std::string_view shown = TrimSpaces(text);
  if (shown.empty()) ReportError(in, "ERROR - Warn requires string parameter");
  in.platform.toolkit.ShowMessage(BoxKind::Warning, std::string(shown));
}

void Info(Interpreter& in, std::string_view text) {
  const std::string_view shown = TrimSpaces(text);
  if (shown.empty()) ReportError(in, "ERROR - Info requires a string parameter");
  in.platform.toolkit.ShowMessage(BoxKind::Information, std::string(shown));
}

// Unlike the two boxes and the dialog command's "title", this accepts an empty or blank text,
// which sets an empty caption.
void Title(Interpreter& in, std::string_view text) {
  in.platform.toolkit.SetWindowCaption(std::string(TrimSpaces(text)));
}

}  // namespace zr
