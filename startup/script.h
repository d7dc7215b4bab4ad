// The script container: the executable's own bytes, the section inside them, the script
// file beside the executable, and the byte substitution that scrambles stored lines.
#pragma once

#include <string>
#include <string_view>

#include "interpreter/state.h"

namespace zr {

// Reads the running executable's file into OwnImage.
void ReadOwnImage(Interpreter& in);
// The text of section [name] inside [image], or the empty text when it is absent or its
// end marker does not follow its start.
std::string ExtractSection(std::string_view image, std::string_view name);
// The text of the section "ZR" inside the running executable: the executable read on first
// need, the section found in it once.
std::string_view ScriptSection(Interpreter& in);
// The bytes that mark the start and the end of section [name].
std::string SectionStartMarker(std::string_view name);
std::string SectionEndMarker(std::string_view name);
// The mark that a runtime executable carries, once, and by which a packer tells a zr runtime
// from any other program. It is made from a lower-case text, as the section markers are, so
// that a program that only looks for it does not carry it.
std::string RuntimeMark();
// A stored line turned back into the script line; the same length.
std::string UnscrambleLine(std::string_view stored);
// A script line turned into its stored form; the same length, never a 0, 10 or 13 byte
// for a line that holds none.
std::string ScrambleLine(std::string_view line);
// The script file of the executable at [executablePath]: its directory, its base name and
// ".dll", the directory ending at the last of [delimiters].
std::string ScriptFileFor(std::string_view executablePath, std::string_view delimiters);
// The lines of the plain script [text], cut as a run cuts the lines it loads: a line ends at
// CR, LF or CR LF, a final line break starts no further line, and a NUL byte ends the text.
ScriptLineList PlainScriptLines(std::string text);
// Fills ScriptLines from the section and then from the script file, unscrambled into one
// text; lines equal to those that ScriptLines holds (the last run's) are taken as they are.
void LoadScript(Interpreter& in);

}  // namespace zr
