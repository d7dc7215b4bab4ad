// The letter case of names: keywords, labels, control and list names match after their
// ASCII letters A to Z are lower-cased; every other byte compares as it is.
#pragma once

#include <string>
#include <string_view>

namespace zr {

// [c] with A to Z lower-cased.
inline char LowerAsciiChar(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// [text] with the ASCII letters A to Z lower-cased; every other byte stays.
inline std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = LowerAsciiChar(c);
  return out;
}

}  // namespace zr
