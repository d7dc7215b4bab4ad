// Lookup by name in the control table, and the table's entries taken into use and out of it.
// The controls themselves belong to the window (the toolkit); the table only refers to them.
#pragma once

#include <initializer_list>
#include <optional>
#include <span>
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
// FindControl over [kinds] given as a span.
std::optional<FoundControl> FindControlOf(Interpreter& in, std::string_view name,
                                          std::span<const ControlKind> kinds);

}  // namespace zr
