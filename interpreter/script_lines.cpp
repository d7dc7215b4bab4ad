// The script's lines in one text.
#include "interpreter/script_lines.h"

namespace zr {

ScriptLineList::ScriptLineList(std::string text, std::vector<Span> spans, std::string stored)
    : lines_(std::make_shared<const Lines>(
          Lines{std::move(text), std::move(spans), std::move(stored)})) {}

// The lines are cut from the text by fixed rules, so equal texts hold equal lines; a list
// without a text has no lines, as has only an empty text.
bool ScriptLineList::SameText(const ScriptLineList& other) const {
  if (lines_ == other.lines_) return true;
  if (!lines_ || !other.lines_) return size() == 0 && other.size() == 0;
  return lines_->text == other.lines_->text;
}

ScriptLineList::operator std::vector<std::string>() const {
  std::vector<std::string> lines;
  lines.reserve(size());
  for (std::size_t i = 0; i < size(); ++i) lines.emplace_back((*this)[i]);
  return lines;
}

bool operator==(const ScriptLineList& a, const std::vector<std::string>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

}  // namespace zr
