// The case-insensitive text comparison for sorting: ASCII letters folded to lower case,
// then the collation locale's order, with byte order deciding what the locale calls equal.
#include "platform/collation.h"

#include <clocale>
#include <cstring>
#include <string>

namespace zr {

namespace {

std::string FoldCase(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Whether a collation locale other than "C" is in force for the process.
bool LocaleCollation() {
  const char* name = std::setlocale(LC_COLLATE, nullptr);
  return name != nullptr && std::strcmp(name, "C") != 0 && std::strcmp(name, "POSIX") != 0;
}

int Sign(int value) { return (value > 0) - (value < 0); }

}  // namespace

int CompareTextIgnoringCase(std::string_view a, std::string_view b) {
  const std::string x = FoldCase(a);
  const std::string y = FoldCase(b);
  // The locale's order applies to texts without a zero byte (the C collation routine stops
  // at the first one); texts it finds equal, and texts holding a zero byte, go by bytes.
  if (LocaleCollation() && x.find('\0') == std::string::npos && y.find('\0') == std::string::npos) {
    if (const int order = std::strcoll(x.c_str(), y.c_str()); order != 0) return Sign(order);
  }
  return Sign(x.compare(y));
}

}  // namespace zr
