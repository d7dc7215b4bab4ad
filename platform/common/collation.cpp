// The case-insensitive text comparison for sorting: ASCII letters folded to lower case,
// then the collation locale's order, with byte order deciding what the locale calls equal.
#include "platform/collation.h"

#include <clocale>
#include <cstring>
#include <string>

namespace zr {

namespace {

// [text] with the ASCII letters folded to lower case, in [buffer] when it fits there (with
// room for a closing zero byte), else in [spill].
std::string_view FoldCase(std::string_view text, char (&buffer)[256], std::string& spill) {
  char* out = buffer;
  if (text.size() >= sizeof buffer) {
    spill.resize(text.size());
    out = spill.data();
  }
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    out[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  if (out == buffer) buffer[text.size()] = '\0';
  return std::string_view(out, text.size());
}

// Whether a collation locale other than "C" is in force for the process.
bool LocaleCollation() {
  const char* name = std::setlocale(LC_COLLATE, nullptr);
  return name != nullptr && std::strcmp(name, "C") != 0 && std::strcmp(name, "POSIX") != 0;
}

int Sign(int value) { return (value > 0) - (value < 0); }

}  // namespace

int CompareTextIgnoringCase(std::string_view a, std::string_view b) {
  char first[256], second[256];
  std::string firstSpill, secondSpill;
  const std::string_view x = FoldCase(a, first, firstSpill);
  const std::string_view y = FoldCase(b, second, secondSpill);
  // The locale's order applies to texts without a zero byte (the C collation routine stops
  // at the first one); texts it finds equal, and texts holding a zero byte, go by bytes.
  if (LocaleCollation() && x.find('\0') == std::string_view::npos &&
      y.find('\0') == std::string_view::npos) {
    // A spilled text is a std::string, which ends with a zero byte too.
    if (const int order = std::strcoll(x.data(), y.data()); order != 0) return Sign(order);
  }
  return Sign(x.compare(y));
}

}  // namespace zr
