// The wording that the boxes of every toolkit share.
#include "platform/common/boxes.h"

namespace zr {

std::string_view BoxTitle(BoxKind kind) {
  switch (kind) {
    case BoxKind::Error: return "Error";
    case BoxKind::Confirm: return "Confirm";
    case BoxKind::Warning: return "Warning";
    case BoxKind::Information: break;
  }
  return "Information";
}

std::string ApplicationErrorText(std::string_view message) {
  std::string text = "The program ended with an error:\n";
  text += message;
  text += '.';
  return text;
}

// A line break is CR LF, CR or LF.
std::string UnattendedLine(std::string_view application, std::string_view title,
                           std::string_view text) {
  std::string line;
  line.reserve(application.size() + title.size() + text.size() + 5);
  line += application;
  line += ": ";
  line += title;
  line += ": ";
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      line += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += text[i];
    }
  }
  line += '\n';
  return line;
}

}  // namespace zr
