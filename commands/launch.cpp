// "run", "runh", "runm" and "runz".
#include "commands/system.h"

#include "expressions/functions.h"

namespace zr {

void LaunchProgram(Interpreter& in, std::string_view, std::string_view, std::string_view) { NotYetAvailable(in, "run"); }

}  // namespace zr
