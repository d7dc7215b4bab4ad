// Reading the script: the section inside the executable, the script file that replaces
// it, and the fixed byte substitution of stored lines.
#include "startup/script.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "interpreter/text.h"
#include "platform/platform_error.h"

namespace zr {

namespace {

// The substitution leaves 0, 10 and 13 in place and permutes the other 253 byte values
// among themselves: the i-th of them stands for the (100 i + 77 mod 253)-th.
struct Substitution {
  std::array<unsigned char, 256> scramble{};
  std::array<unsigned char, 256> unscramble{};
};

constexpr Substitution MakeSubstitution() {
  Substitution s;
  std::array<unsigned char, 253> others{};
  int n = 0;
  for (int b = 0; b < 256; ++b)
    if (b != 0 && b != 10 && b != 13) others[n++] = static_cast<unsigned char>(b);
  for (int b : {0, 10, 13}) s.scramble[b] = s.unscramble[b] = static_cast<unsigned char>(b);
  for (int i = 0; i < 253; ++i) {
    const unsigned char from = others[i];
    const unsigned char to = others[(100 * i + 77) % 253];
    s.scramble[from] = to;
    s.unscramble[to] = from;
  }
  return s;
}

constexpr Substitution kSubstitution = MakeSubstitution();

// The bytes as they are, for a script stored plain.
constexpr std::array<unsigned char, 256> kNoChange = [] {
  std::array<unsigned char, 256> same{};
  for (int b = 0; b < 256; ++b) same[b] = static_cast<unsigned char>(b);
  return same;
}();

// Where section [name] lies in [image]: its text from the end of the start marker to the
// end marker, if both are there in that order.
std::optional<SectionPlace> FindSection(std::string_view image, std::string_view name) {
  const std::string start = SectionStartMarker(name);
  const size_t at = image.find(start);
  if (at == std::string_view::npos) return std::nullopt;
  const size_t textStart = at + start.size();
  const size_t end = image.find(SectionEndMarker(name));
  if (end == std::string_view::npos || end < textStart) return std::nullopt;
  return SectionPlace{textStart, end - textStart};
}

std::string Map(std::string_view text, const std::array<unsigned char, 256>& table) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(table[static_cast<unsigned char>(c)]);
  return out;
}

// Every byte of [bytes] through [table], eight at a time.
void TurnBack(std::string& bytes, const std::array<unsigned char, 256>& table) {
  auto* p = reinterpret_cast<unsigned char*>(bytes.data());
  const size_t size = bytes.size();
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    const unsigned char b0 = table[p[i]], b1 = table[p[i + 1]], b2 = table[p[i + 2]],
                        b3 = table[p[i + 3]], b4 = table[p[i + 4]], b5 = table[p[i + 5]],
                        b6 = table[p[i + 6]], b7 = table[p[i + 7]];
    p[i] = b0, p[i + 1] = b1, p[i + 2] = b2, p[i + 3] = b3;
    p[i + 4] = b4, p[i + 5] = b5, p[i + 6] = b6, p[i + 7] = b7;
  }
  for (; i < size; ++i) p[i] = table[p[i]];
}

// The position of the first carriage return or line feed in [text] from [i] on, or [size].
// Eight bytes at a time are looked at for the first of them below 14 (the two breaks are 13
// and 10): the lowest byte that the subtraction marks is always one.
size_t NextBreak(const char* text, size_t i, size_t size) {
  constexpr std::uint64_t kFourteens = 0x0E0E0E0E0E0E0E0EULL;
  constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
  while (i + 8 <= size) {
    std::uint64_t eight;
    std::memcpy(&eight, text + i, 8);
    // The first byte in the text is the lowest one.
    if constexpr (std::endian::native == std::endian::big) eight = __builtin_bswap64(eight);
    const std::uint64_t below = (eight - kFourteens) & ~eight & kHighBits;
    if (below == 0) {
      i += 8;
      continue;
    }
    i += static_cast<size_t>(std::countr_zero(below)) / 8;
    if (text[i] == '\r' || text[i] == '\n') return i;
    ++i;
  }
  for (; i < size; ++i)
    if (text[i] == '\r' || text[i] == '\n') return i;
  return size;
}

// The lines of the stored text [bytes] by the text format, each byte turned back through
// [table], in place; [last] are the lines of the last run. The substitution leaves the bytes 0, 10
// and 13 alone and turns no other byte into one of them, so the whole text is turned back first and
// cut into lines after.
ScriptLineList LinesOf(std::string bytes, const std::array<unsigned char, 256>& table,
                       const ScriptLineList& last) {
  const size_t nul = bytes.find('\0');
  if (nul != std::string::npos) bytes.resize(nul);
  if (bytes.size() >= UINT32_MAX) throw PlatformError("Out of memory");
  // The lines are cut from the text by fixed rules: the same text as the last run's has the
  // same lines, which are taken as they were cut then. A scrambled text is the same when its
  // stored bytes are, which are compared before anything is turned back.
  std::string stored;
  if (&table != &kNoChange) {
    if (!last.empty() && last.Stored() == bytes) return last;
    stored = bytes;
    TurnBack(bytes, table);
  } else if (!last.empty() && last.Text() == bytes) {
    return last;
  }
  std::vector<ScriptLineList::Span> spans;
  spans.reserve(bytes.size() / 16 + 1);
  const char* const text = bytes.data();
  const size_t size = bytes.size();
  size_t begin = 0;
  while (begin < size) {
    const size_t end = NextBreak(text, begin, size);
    spans.push_back({static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end)});
    begin = end + (text[end] == '\r' && end + 1 < size && text[end + 1] == '\n' ? 2 : 1);
  }
  if (spans.capacity() > spans.size() + spans.size() / 8) spans.shrink_to_fit();
  return ScriptLineList(std::move(bytes), std::move(spans), std::move(stored));
}
}  // namespace

std::string UnscrambleLine(std::string_view stored) {
  return Map(stored, kSubstitution.unscramble);
}
std::string ScrambleLine(std::string_view line) { return Map(line, kSubstitution.scramble); }

void ReadOwnImage(Interpreter& in) {
  in.section.reset();
  in.state.OwnImage = in.platform.files.ReadFile(in.platform.process.ExecutablePath());
}

std::string SectionStartMarker(std::string_view name) {
  return UpperAscii("so!#" + std::string(name)) + static_cast<char>(0xB6);
}

std::string SectionEndMarker(std::string_view name) {
  return UpperAscii("eo!#" + std::string(name));
}

std::string RuntimeMark() { return UpperAscii("\xA7zr runtime\xA7"); }

std::string ExtractSection(std::string_view image, std::string_view name) {
  const std::optional<SectionPlace> place = FindSection(image, name);
  if (!place) return {};
  return std::string(image.substr(place->begin, place->size));
}

std::string_view ScriptSection(Interpreter& in) {
  if (in.state.OwnImage.empty()) ReadOwnImage(in);
  if (!in.section) in.section = FindSection(in.state.OwnImage, "ZR").value_or(SectionPlace{});
  return std::string_view(in.state.OwnImage).substr(in.section->begin, in.section->size);
}

std::string ScriptFileFor(std::string_view executablePath, std::string_view delimiters) {
  const size_t cut = executablePath.find_last_of(delimiters);
  const size_t nameStart = cut == std::string_view::npos ? 0 : cut + 1;
  const std::string_view fileName = executablePath.substr(nameStart);
  const size_t point = fileName.rfind('.');
  const std::string_view base =
      point == std::string_view::npos ? fileName : fileName.substr(0, point);
  return std::string(executablePath.substr(0, nameStart)) + std::string(base) + ".dll";
}

// The section's lines come first and the script file's lines replace all of them, so of
// the section only its reading counts: the executable's bytes are read (once), and the
// section is found in them (once).
ScriptLineList PlainScriptLines(std::string text) {
  return LinesOf(std::move(text), kNoChange, ScriptLineList());
}

void LoadScript(Interpreter& in) {
  if (in.source.readSection) ScriptSection(in);
  in.state.ScriptLines =
      LinesOf(in.platform.files.ReadFile(in.source.scriptFile),
              in.source.scrambled ? kSubstitution.unscramble : kNoChange, in.state.ScriptLines);
}

}  // namespace zr
