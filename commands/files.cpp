// "file" (copy, delete, rename) and "directory" (change, create, delete). The commands check
// their fields; the file layer does the work and words every failure as an I/O error.
#include "commands/system.h"

#include <string>

#include "interpreter/errors.h"
#include "interpreter/text.h"
#include "interpreter/words.h"

namespace zr {

namespace {

// A subcommand of "file" with its trimmed source and target; [target] says whether it needs
// one.
struct FileSubcommand {
  std::string_view word;
  bool target;
  void (*run)(Files& files, const std::string& from, const std::string& to);
};
// A copy leaves the target holding exactly the source's bytes; a rename never replaces an
// existing target.
constexpr FileSubcommand kFileSubcommands[] = {
    {"copy", true,
     [](Files& f, const std::string& from, const std::string& to) { f.CopyFile(from, to); }},
    {"delete", false,
     [](Files& f, const std::string& from, const std::string&) { f.DeleteFile(from); }},
    {"rename", true,
     [](Files& f, const std::string& from, const std::string& to) { f.RenameFile(from, to); }},
};
constexpr auto kFileWords = WordsOf(kFileSubcommands);

struct DirectorySubcommand {
  std::string_view word;
  void (*run)(Files& files, const std::string& path);
};
constexpr DirectorySubcommand kDirectorySubcommands[] = {
    {"change", [](Files& f, const std::string& path) { f.ChangeDirectory(path); }},
    {"create", [](Files& f, const std::string& path) { f.CreateDirectory(path); }},
    {"delete", [](Files& f, const std::string& path) { f.RemoveDirectory(path); }},
};
constexpr auto kDirectoryWords = WordsOf(kDirectorySubcommands);

}  // namespace

std::span<const std::string_view> FileSubcommands() { return kFileWords; }
std::span<const std::string_view> DirectorySubcommands() { return kDirectoryWords; }

// Subcommands are recognised in any letter case. Every subcommand needs a source; copy and
// rename need a target as well.
void FileCommand(Interpreter& in, std::string_view subcommand, std::string_view source,
                 std::string_view target) {
  const std::string word = LowerAscii(TrimSpaces(subcommand));
  const std::string from(TrimSpaces(source));
  const std::string to(TrimSpaces(target));
  if (word.empty() || from.empty()) ReportError(in, "ERROR - File requires parameters");
  const FileSubcommand* row = FindWord(kFileSubcommands, word);
  if (row == nullptr) ReportError(in, "ERROR - Unknown File command \"" + word + "\"");
  if (row->target && to.empty()) ReportError(in, "ERROR - File requires parameters");
  row->run(in.platform.files, from, to);
}

// Subcommands are recognised in any letter case; one that is not known does nothing.
void DirectoryCommand(Interpreter& in, std::string_view subcommand, std::string_view path) {
  const std::string word = LowerAscii(TrimSpaces(subcommand));
  const std::string where(TrimSpaces(path));
  if (word.empty() || where.empty()) ReportError(in, "ERROR - Directory requires parameters");
  if (const DirectorySubcommand* row = FindWord(kDirectorySubcommands, word))
    row->run(in.platform.files, where);
}

}  // namespace zr
