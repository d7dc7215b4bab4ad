// The system commands: the ini file, files and directories, program launch, messages and
// the window title.
#pragma once

#include <span>
#include <string_view>

#include "interpreter/state.h"

namespace zr {

// "inifile": open a file, or write a value under a key of a section.
void IniFileCommand(Interpreter& in, std::string_view subcommand, std::string_view a2,
                    std::string_view a3, std::string_view a4);
// "file": copy, delete or rename.
void FileCommand(Interpreter& in, std::string_view subcommand, std::string_view source,
                 std::string_view target);
// "directory": change, create or delete.
void DirectoryCommand(Interpreter& in, std::string_view subcommand, std::string_view path);
// The words of the subcommands of "inifile", "file" and "directory".
std::span<const std::string_view> IniFileSubcommands();
std::span<const std::string_view> FileSubcommands();
std::span<const std::string_view> DirectorySubcommands();
// "run", "runh", "runm", "runz": start a program or open a document; [mode] "", h, m or z.
void LaunchProgram(Interpreter& in, std::string_view mode, std::string_view path,
                   std::string_view parameters);
// "warn" and "info": a modal box with the trimmed text.
void Warn(Interpreter& in, std::string_view text);
void Info(Interpreter& in, std::string_view text);
// "title": the window caption becomes the trimmed text.
void Title(Interpreter& in, std::string_view text);

}  // namespace zr
