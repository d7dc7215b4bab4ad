// The string functions: cutting, searching, measuring and re-casing texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "interpreter/state.h"

namespace zr::strings {

// "@substr": [count] characters of [text] from [start]; out-of-range values are clamped.
std::string Substr(Interpreter& in, std::string_view text, std::int32_t start, std::int32_t count);
// "@strdel": [text] without [count] characters from [start].
std::string Strdel(Interpreter& in, std::string_view text, std::int32_t start, std::int32_t count);
// "@strins": [inserted] put in front of the character at [position] of [text].
std::string Strins(Interpreter& in, std::string_view text, std::int32_t position,
                   std::string_view inserted);
// "@pos": where [needle] first occurs in [haystack], from 1; 0 when it does not.
std::int32_t Pos(Interpreter& in, std::string_view needle, std::string_view haystack);
// "@len": the length of [text] without its outer blanks.
std::int32_t Len(Interpreter& in, std::string_view text);
// "@lower": [text] trimmed and lower-cased.
std::string Lower(Interpreter& in, std::string_view text);
// "@upper": [text] upper-cased, not trimmed.
std::string Upper(std::string_view text);
// "@cr": carriage return and line feed.
std::string Cr();

}  // namespace zr::strings
