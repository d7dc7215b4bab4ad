// The file and path functions: existence, the parts of a name, the current directory.
// The splitting rules take the set of path delimiters explicitly; the @functions pass the
// platform's set ("/" and "\" on POSIX, "\" and ":" on Windows).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "interpreter/state.h"

namespace zr::paths {

// The longest name part or extension the functions return; longer ones are cut.
inline constexpr std::size_t kMaxNamePart = 255;

// The directory part of [text]: everything through its last character that is one of
// [delimiters]; the empty text when there is none.
std::string PathPart(std::string_view text, std::string_view delimiters);
// The name part of [text]: everything after its last delimiter (the whole text when there is
// none), at most kMaxNamePart characters.
std::string NamePart(std::string_view text, std::string_view delimiters);
// The extension of [text]: from its last "." to the end, point included, when no delimiter
// follows that point; at most kMaxNamePart characters; otherwise the empty text.
std::string ExtPart(std::string_view text, std::string_view delimiters);

// "@file": -10 when the first entry matching [name] (wildcards allowed) is a file, -1 when it
// is a directory, when nothing matches, or when the name cannot be searched.
std::int32_t File(Interpreter& in, std::string_view name);
// "@path": the directory part of [name] without its outer blanks, delimiter included.
std::string Path(Interpreter& in, std::string_view name);
// "@name": the name part of [name] with its extension; [name] is not trimmed.
std::string Name(Interpreter& in, std::string_view name);
// "@ext": the extension of [name] without its outer blanks, point included.
std::string Ext(Interpreter& in, std::string_view name);
// "@curdir": the current directory of the process.
std::string Curdir(Interpreter& in);

}  // namespace zr::paths
