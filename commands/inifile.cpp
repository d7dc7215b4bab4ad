// "inifile": makes a file the open ini file, and writes values into it through the
// platform's ini-file service.
#include <string>

#include "commands/system.h"
#include "interpreter/errors.h"
#include "interpreter/text.h"
#include "interpreter/words.h"

namespace zr {

namespace {

// A subcommand of "inifile" with its unquoted and evaluated fields 2 to 4.
struct IniFileSubcommand {
  std::string_view word;
  void (*run)(Interpreter& in, std::string_view a2, std::string_view a3, std::string_view a4);
};

// "open" keeps the trimmed file name (the file need not exist); "write" puts [a4] under
// key [a3] of section [a2] of that file at once. A write before any "open" is a script
// error: nothing is written to an unnamed file. The file name is looked at for being empty
// before it is trimmed, so a name of blanks (from a variable, or between quotes) opens the
// empty name, which no read or write can use: @iniread gives its default and a write fails
// as for any file that cannot be written.
constexpr IniFileSubcommand kIniFileSubcommands[] = {
    {"open", [](Interpreter& in, std::string_view a2, std::string_view,
                std::string_view) { in.state.OpenIniFile = std::string(TrimSpaces(a2)); }},
    {"write",
     [](Interpreter& in, std::string_view a2, std::string_view a3, std::string_view a4) {
       if (a3.empty() || a4.empty()) ReportError(in, "ERROR - Inifile requires parameters");
       if (!in.state.OpenIniFile)
         ReportError(in, "ERROR - No ini file open (use inifile open first)");
       in.platform.ini.Write(*in.state.OpenIniFile, std::string(a2), std::string(a3),
                             std::string(a4));
     }},
};
constexpr auto kIniFileWords = WordsOf(kIniFileSubcommands);

}  // namespace

std::span<const std::string_view> IniFileSubcommands() { return kIniFileWords; }

void IniFileCommand(Interpreter& in, std::string_view subcommandField, std::string_view a2,
                    std::string_view a3, std::string_view a4) {
  const std::string subcommand = LowerAscii(TrimSpaces(subcommandField));
  if (subcommand.empty() || a2.empty()) ReportError(in, "ERROR - Inifile requires parameters");
  const IniFileSubcommand* row = FindWord(kIniFileSubcommands, subcommand);
  if (row == nullptr) ReportError(in, "ERROR - Unknown Inifile command \"" + subcommand + "\"");
  row->run(in, a2, a3, a4);
}

}  // namespace zr
