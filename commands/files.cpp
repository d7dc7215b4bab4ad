// "file" (copy, delete, rename) and "directory" (change, create, delete). The commands check
// their fields; the file layer does the work and words every failure as an I/O error.
#include "commands/system.h"

#include <string>

#include "interpreter/errors.h"
#include "interpreter/text.h"

namespace zr {

// Subcommands are recognised in any letter case. Every subcommand needs a source; copy and
// rename need a target as well. A copy leaves the target holding exactly the source's bytes;
// a rename never replaces an existing target.
void FileCommand(Interpreter& in, std::string_view subcommand, std::string_view source,
                 std::string_view target) {
  const std::string word = LowerAscii(TrimSpaces(subcommand));
  const std::string from(TrimSpaces(source));
  const std::string to(TrimSpaces(target));
  if (word.empty() || from.empty()) ReportError(in, "ERROR - File requires parameters");
  Files& files = in.platform.files;
  if (word == "copy") {
    if (to.empty()) ReportError(in, "ERROR - File requires parameters");
    files.CopyFile(from, to);
  } else if (word == "delete") {
    files.DeleteFile(from);
  } else if (word == "rename") {
    if (to.empty()) ReportError(in, "ERROR - File requires parameters");
    files.RenameFile(from, to);
  } else {
    ReportError(in, "ERROR - Unknown File command \"" + word + "\"");
  }
}

// Subcommands are recognised in any letter case; one that is not known does nothing.
void DirectoryCommand(Interpreter& in, std::string_view subcommand, std::string_view path) {
  const std::string word = LowerAscii(TrimSpaces(subcommand));
  const std::string where(TrimSpaces(path));
  if (word.empty() || where.empty()) ReportError(in, "ERROR - Directory requires parameters");
  Files& files = in.platform.files;
  if (word == "change") {
    files.ChangeDirectory(where);
  } else if (word == "create") {
    files.CreateDirectory(where);
  } else if (word == "delete") {
    files.RemoveDirectory(where);
  }
}

}  // namespace zr
