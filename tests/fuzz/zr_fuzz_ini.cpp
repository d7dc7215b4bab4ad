// Fuzzer over the ini-file service: the input's first three lines are a section, a key and
// a value, the rest is an ini file. Every value the file gives before the write of that
// value is read again after it: only the written one may change, it must read back as
// written, and a refused write must leave the file as it was.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/platform_error.h"
#include "platform/posix/posix_platform.h"
#include "tests/fuzz/scratch.h"

namespace zr::fuzz {

namespace {

constexpr std::string_view kFallback = "\x01none\x01";

[[noreturn]] void Fault(const std::string& what) {
  std::fprintf(stderr, "zr ini fuzzer: %s\n", what.c_str());
  std::abort();
}

std::string_view NextLine(std::string_view& input) {
  const size_t end = input.find('\n');
  const std::string_view line = input.substr(0, end);
  input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
  return line;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

// A name or value as the file can hold it: up to its first line break or zero byte.
std::string_view OneLine(std::string_view text) {
  return text.substr(0, text.find_first_of(std::string_view("\r\n\0", 3)));
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// Every section name and key that a line of [bytes] might hold, whatever the rules: each
// pair of them is asked for before and after the write.
std::vector<std::pair<std::string, std::string>> Probes(std::string_view bytes) {
  std::set<std::string> sections, keys;
  size_t at = 0;
  while (at <= bytes.size()) {
    size_t end = bytes.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = bytes.size();
    const std::string_view line = bytes.substr(at, end - at);
    at = end + 1;
    // Names are asked for as the service takes them: up to a zero byte, without blanks.
    const size_t open = line.find('['), close = line.rfind(']');
    if (open != std::string_view::npos && close != std::string_view::npos && close > open)
      sections.insert(Trimmed(OneLine(line.substr(open + 1, close - open - 1))));
    const size_t equals = line.find('=');
    if (equals != std::string_view::npos) keys.insert(Trimmed(OneLine(line.substr(0, equals))));
    if (sections.size() > 16 || keys.size() > 32) break;
  }
  std::vector<std::pair<std::string, std::string>> probes;
  for (const std::string& section : sections)
    for (const std::string& key : keys)
      if (!section.empty() && !key.empty()) probes.emplace_back(section, key);
  return probes;
}

// The value a read gives for [value] once written: blanks around it and one pair of
// matching quotation marks go, and at most 1023 characters are read.
std::string ReadBack(std::string_view value) {
  std::string text = Trimmed(OneLine(value));
  if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') &&
      text.back() == text.front())
    text = text.substr(1, text.size() - 2);
  return text.substr(0, 1023);
}

std::string ReadWhole(PosixFiles& files, const std::string& path) {
  try {
    return files.ReadFile(path);
  } catch (const PlatformError&) {
    return "(unreadable)";
  }
}

void RunOne(std::string_view input) {
  EmptyScratch();
  const std::string section(NextLine(input));
  const std::string key(NextLine(input));
  const std::string value(NextLine(input));
  PosixFiles files;
  PosixIniFiles ini(files);
  const std::string file = Scratch() + "/fuzz.ini";
  files.WriteFile(file, input);

  const auto probes = Probes(input);
  std::vector<std::string> before;
  for (const auto& [s, k] : probes) before.push_back(ini.Read(file, s, k, std::string(kFallback)));

  bool written = true;
  try {
    ini.Write(file, section, key, value);
  } catch (const PlatformError&) {
    written = false;
  }
  const std::string after = ReadWhole(files, file);
  if (!written && after != input) Fault("a refused write changed the file");

  const std::string writtenSection = Trimmed(OneLine(section));
  const std::string writtenKey = Trimmed(OneLine(key));
  for (size_t i = 0; i < probes.size(); ++i) {
    const auto& [s, k] = probes[i];
    const std::string now = ini.Read(file, s, k, std::string(kFallback));
    const bool same = SameName(s, writtenSection) && SameName(k, writtenKey);
    if (written && same) continue;
    if (now != before[i]) Fault("the value of [" + s + "] " + k + " changed");
  }
  if (written) {
    const std::string got = ini.Read(file, section, key, std::string(kFallback));
    if (got != ReadBack(value)) Fault("the written value reads back as " + got);
  }
}

}  // namespace

}  // namespace zr::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zr::fuzz::Scratch();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zr::fuzz::RunOne(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
