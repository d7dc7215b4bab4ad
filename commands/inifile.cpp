// "inifile": makes a file the open ini file, and writes values into it through the
// platform's ini-file service.
#include <string>

#include "commands/system.h"
#include "interpreter/errors.h"
#include "interpreter/text.h"

namespace zr {

// "open" keeps the trimmed file name (the file need not exist); "write" puts [a4] under
// key [a3] of section [a2] of that file at once. A write before any "open" is a script
// error: nothing is written to an unnamed file.
void IniFileCommand(Interpreter& in, std::string_view subcommandField, std::string_view a2,
                    std::string_view a3, std::string_view a4) {
  const std::string subcommand = LowerAscii(TrimSpaces(subcommandField));
  if (subcommand.empty() || a2.empty()) ReportError(in, "ERROR - Inifile requires parameters");
  if (subcommand == "open") {
    const std::string_view file = TrimSpaces(a2);
    // A name of blanks alone names no file.
    if (file.empty()) ReportError(in, "ERROR - Inifile requires parameters");
    in.state.OpenIniFile = std::string(file);
  } else if (subcommand == "write") {
    if (a3.empty() || a4.empty()) ReportError(in, "ERROR - Inifile requires parameters");
    if (!in.state.OpenIniFile) ReportError(in, "ERROR - No ini file open (use inifile open first)");
    in.platform.ini.Write(*in.state.OpenIniFile, std::string(a2), std::string(a3), std::string(a4));
  } else {
    ReportError(in, "ERROR - Unknown Inifile command \"" + subcommand + "\"");
  }
}

}  // namespace zr
