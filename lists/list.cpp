// Named lists and the list command.
#include "lists/list.h"

#include "expressions/functions.h"
#include "interpreter/text.h"

namespace zr {

int FindList(Interpreter& in, std::string_view name) {
  const std::string key = LowerAscii(TrimSpaces(name));
  for (int i = 0; i < in.state.lists.count; ++i)
    if (LowerAscii(TrimSpaces(in.state.lists.names[i])) == key) return i;
  return -1;
}

void ListCommand(Interpreter& in, std::string_view, std::string_view, std::string_view, std::string_view) {
  NotYetAvailable(in, "list");
}

}  // namespace zr
