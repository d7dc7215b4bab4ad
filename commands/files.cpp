// "file" and "directory".
#include "commands/system.h"

#include "expressions/functions.h"

namespace zr {

void FileCommand(Interpreter& in, std::string_view, std::string_view, std::string_view) { NotYetAvailable(in, "file"); }
void DirectoryCommand(Interpreter& in, std::string_view, std::string_view) { NotYetAvailable(in, "directory"); }

}  // namespace zr
