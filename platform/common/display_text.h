// Texts as the screen shows them. Script texts are bytes in the system's 8-bit code page;
// on a desktop that reads UTF-8 they are shown as UTF-8 when they are valid UTF-8, and
// read as Windows-1252 otherwise.
#pragma once

#include <string>

namespace zr {

// [bytes] as the screen shows them: a text that is valid UTF-8 stays; any other is read as
// Windows-1252 and given in UTF-8.
std::string DisplayText(const std::string& bytes);

}  // namespace zr
