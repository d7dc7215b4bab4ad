// The dialog window's command, the control tables with their lookup by name, and the lines
// that create controls. The controls themselves belong to the window (the toolkit).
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

// The control named [name] (already trimmed) among [kinds], tried in that order; within a
// kind from the first entry on. Names match without regard to ASCII case.
std::optional<FoundControl> FindControl(Interpreter& in, std::string_view name,
                                        std::initializer_list<ControlKind> kinds);

// Whether [kind]'s table has an entry free for one more control.
bool HasRoom(const ControlTable& table, ControlKind kind);
// Puts [control] in the first free entry of [kind]'s table; the count stays until
// CommitControl, so a control whose creation fails is reached by no command.
void PlaceControl(ControlTable& table, ControlKind kind, Control& control);
// Takes the placed entry of [kind] into use: the count rises by one.
void CommitControl(ControlTable& table, ControlKind kind);
// Whether [control] is an entry in use of [kind]'s table. A control whose creation failed
// never is: no command reaches it, and a button of that kind runs nothing when clicked.
bool InTable(const ControlTable& table, ControlKind kind, const Control& control);
// Takes entry [index] of [kind] out of the table: the later entries move down one place,
// keeping their order, and the count falls by one. An index not in use does nothing.
void RemoveControl(ControlTable& table, ControlKind kind, int index);

// The dialog command with its six prepared fields ([fields][1] the subcommand, 2 and 3
// unquoted, 4 to 6 trimmed; nothing evaluated).
void DialogCommand(Interpreter& in, const std::array<std::string, 7>& fields);
// A control creation line of [kind] with its argument text [text] (the line after its
// keyword); nothing in it is evaluated.
void ControlLine(Interpreter& in, ControlKind kind, std::string_view text);

}  // namespace zr
