// Reading the script: the section inside the executable, the script file that replaces
// it, and the fixed byte substitution of stored lines.
#include "startup/script.h"

#include <array>

#include "interpreter/text.h"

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

std::string Map(std::string_view text, const std::array<unsigned char, 256>& table) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(table[static_cast<unsigned char>(c)]);
  return out;
}

}  // namespace

std::string UnscrambleLine(std::string_view stored) {
  return Map(stored, kSubstitution.unscramble);
}
std::string ScrambleLine(std::string_view line) { return Map(line, kSubstitution.scramble); }

void ReadOwnImage(Interpreter& in) {
  in.state.OwnImage = in.platform.files.ReadFile(in.platform.process.ExecutablePath());
}

std::string SectionStartMarker(std::string_view name) {
  return UpperAscii("so!#" + std::string(name)) + static_cast<char>(0xB6);
}

std::string SectionEndMarker(std::string_view name) {
  return UpperAscii("eo!#" + std::string(name));
}

std::string ExtractSection(std::string_view image, std::string_view name) {
  const std::string start = SectionStartMarker(name);
  const size_t at = image.find(start);
  if (at == std::string_view::npos) return {};
  const size_t textStart = at + start.size();
  const size_t end = image.find(SectionEndMarker(name));
  if (end == std::string_view::npos || end < textStart) return {};
  return std::string(image.substr(textStart, end - textStart));
}

std::string ExtractSection(Interpreter& in, std::string_view name) {
  if (in.state.OwnImage.empty()) ReadOwnImage(in);
  return ExtractSection(in.state.OwnImage, name);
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

void LoadScript(Interpreter& in) {
  auto& lines = in.state.ScriptLines;
  if (in.source.readSection) lines = SplitTextLines(ExtractSection(in, "ZR"));
  lines = SplitTextLines(in.platform.files.ReadFile(in.source.scriptFile));
  if (in.source.scrambled)
    for (std::string& line : lines) line = UnscrambleLine(line);
}

}  // namespace zr
