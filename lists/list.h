// Named lists and the list command, which also works on list box and combo box items.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "interpreter/state.h"

namespace zr {

// The index of the first named list called [name] (both sides without outer blanks and
// lower-cased in the ASCII letters), or -1.
int FindList(Interpreter& in, std::string_view name);
// The first list box, and the first combo box, in ControlTable whose name equals [name] by
// the same rule; nullptr when none does.
Control* FindListBox(Interpreter& in, std::string_view name);
Control* FindComboBox(Interpreter& in, std::string_view name);

// Adds [text] to [list]: at the end of an unsorted list; at its place in a sorted one,
// unless the list already holds an item that compares equal.
void AddToList(NamedList& list, std::string text);
// The items of [list] in their order, the texts added to a sorted list sorted in first.
std::vector<std::string>& ListItems(NamedList& list);

// The words of the list command's subcommands.
std::span<const std::string_view> ListSubcommands();
// The list command on target [name] with the lower-cased [subcommand] and the two
// evaluated arguments [first] and [second]. "create" makes a named list; every other
// subcommand works on the combo box, else the list box, else the named list so named.
void ListCommand(Interpreter& in, std::string_view name, std::string_view subcommand,
                 std::string_view first, std::string_view second);

}  // namespace zr
