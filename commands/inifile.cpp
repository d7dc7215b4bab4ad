// "inifile".
#include "commands/system.h"

#include "expressions/functions.h"

namespace zr {

void IniFileCommand(Interpreter& in, std::string_view, std::string_view, std::string_view, std::string_view) {
  NotYetAvailable(in, "inifile");
}

}  // namespace zr
