// The dialog command, the control tables and control creation lines.
#pragma once

#include <array>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "interpreter/state.h"

namespace zr {

// A control found in ControlTable: its kind and index.
struct FoundControl {
  ControlKind kind;
  int index;
  Control* control;
};

// The control named [name] (already trimmed) among [kinds], tried in that order.
std::optional<FoundControl> FindControl(Interpreter& in, std::string_view name,
                                        std::initializer_list<ControlKind> kinds);
// The dialog command with its six prepared fields ([fields][1] the subcommand).
void DialogCommand(Interpreter& in, const std::array<std::string, 7>& fields);
// A control creation line of [kind] with its argument text [text].
void ControlLine(Interpreter& in, ControlKind kind, std::string_view text);

}  // namespace zr
