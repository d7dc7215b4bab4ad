// Named lists and the list command, which also works on list box and combo box items.
#pragma once

#include <string_view>

#include "interpreter/state.h"

namespace zr {

// The index of the first named list called [name], or -1.
int FindList(Interpreter& in, std::string_view name);
// The list command: target [name], [subcommand], first and second argument as prepared.
void ListCommand(Interpreter& in, std::string_view name, std::string_view subcommand,
                 std::string_view first, std::string_view second);

}  // namespace zr
