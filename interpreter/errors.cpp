// The error box of a script error and the end of the program that follows it.
#include "interpreter/errors.h"

#include <string>

#include "interpreter/text.h"

namespace zr {

void ReportError(Interpreter& in, std::string_view message) {
  std::string shown(message);
  shown += "\r\nLine: ";
  shown += DecimalText(static_cast<std::int64_t>(in.state.CurrentLine) + 1);
  in.platform.toolkit.ShowMessage(BoxKind::Error, shown);
  throw ProgramEnd{0};
}

}  // namespace zr
