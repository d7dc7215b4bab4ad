// The lines of the script as a run holds them: one text, the lines' bytes in place with the
// breaks between them, and where each line starts and ends. Runs whose lines are equal share
// one text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zr {

class ScriptLineList {
 public:
  // Where a line lies in the text: from [begin] up to, not including, [end].
  struct Span {
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
  };

  ScriptLineList() = default;
  // The lines of [text] that [spans] mark out, in order; [stored], for a text stored
  // scrambled, the bytes as they were stored.
  ScriptLineList(std::string text, std::vector<Span> spans, std::string stored = {});

  std::size_t size() const { return lines_ ? lines_->spans.size() : 0; }
  bool empty() const { return size() == 0; }
  // Line [i].
  std::string_view operator[](std::size_t i) const {
    const Span span = lines_->spans[i];
    return std::string_view(lines_->text).substr(span.begin, span.end - span.begin);
  }
  void clear() { lines_.reset(); }
  // The whole text that the lines are parts of.
  std::string_view Text() const { return lines_ ? std::string_view(lines_->text) : ""; }
  // The bytes of a text stored scrambled, as they were stored; empty for a plain one.
  std::string_view Stored() const { return lines_ ? std::string_view(lines_->stored) : ""; }
  // Whether [other] holds the same lines (with the same breaks between them, which do not
  // count for the lines but make their text the same).
  bool SameText(const ScriptLineList& other) const;

  // The lines as separate texts.
  operator std::vector<std::string>() const;
  friend bool operator==(const ScriptLineList& a, const std::vector<std::string>& b);

 private:
  struct Lines {
    std::string text;
    std::vector<Span> spans;
    std::string stored;
  };
  std::shared_ptr<const Lines> lines_;
};

}  // namespace zr
