// The dialog command and control creation lines.
#include "dialogs/dialog.h"

#include "expressions/functions.h"
#include "interpreter/text.h"

namespace zr {

std::optional<FoundControl> FindControl(Interpreter& in, std::string_view name,
                                        std::initializer_list<ControlKind> kinds) {
  const std::string key = LowerAscii(name);
  for (ControlKind kind : kinds) {
    const int k = static_cast<int>(kind);
    for (int i = 0; i < in.state.controls.counts[k]; ++i) {
      Control* control = in.state.controls.entries[k][i];
      if (LowerAscii(control->Name()) == key) return FoundControl{kind, i, control};
    }
  }
  return std::nullopt;
}

void DialogCommand(Interpreter& in, const std::array<std::string, 7>&) { NotYetAvailable(in, "dialog"); }
void ControlLine(Interpreter& in, ControlKind, std::string_view) { NotYetAvailable(in, "control line"); }

}  // namespace zr
