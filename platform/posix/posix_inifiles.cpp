// The ini-file (private profile) service on POSIX: values under keys in [sections] of a
// text file. A write changes only the line of its key (or adds lines) and replaces the
// whole file at once through a temporary file beside it, so the file is never half written.
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/platform_error.h"
#include "platform/posix/descriptor.h"
#include "platform/posix/posix_platform.h"

namespace zr {

namespace {

// The longest value a read gives (the reading buffer holds 1024 bytes with its zero).
constexpr std::size_t kMaxValueLength = 1023;

// One line of the file: where its text starts and ends, and where its line end ends.
struct Line {
  std::size_t begin = 0, end = 0, next = 0;
};

// The byte-order mark that some editors put at the start of a UTF-8 file.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The lines of [bytes]; a line ends at LF, CR LF or a CR alone, and the last line counts
// even without an ending. A byte-order mark at the start belongs to no line.
std::vector<Line> SplitLines(std::string_view bytes) {
  std::vector<Line> lines;
  std::size_t at = bytes.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
  while (at < bytes.size()) {
    Line line{at, at, at};
    std::size_t i = at;
    while (i < bytes.size() && bytes[i] != '\n' && bytes[i] != '\r') ++i;
    line.end = i;
    if (i < bytes.size() && bytes[i] == '\r') ++i;
    if (i < bytes.size() && bytes[i] == '\n' && (i == line.end || bytes[i - 1] == '\r')) ++i;
    line.next = i;
    lines.push_back(line);
    at = i;
  }
  return lines;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// [text] without leading and trailing spaces and tabs.
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// [text] up to its first CR, LF or zero byte: a line of the file holds no line break.
std::string_view OneLine(std::string_view text) {
  const std::size_t cut = text.find_first_of(std::string_view("\r\n\0", 3));
  return cut == std::string_view::npos ? text : text.substr(0, cut);
}

char LowerLetter(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The name of a section header line "[name]" (blanks around it and inside the brackets
// dropped), or nothing for any other line. The name ends at the line's last "]", so a name
// may hold "]" itself.
std::optional<std::string_view> SectionHeader(std::string_view line) {
  const std::string_view text = TrimBlanks(line);
  if (text.empty() || text.front() != '[') return std::nullopt;
  const std::size_t close = text.rfind(']');
  if (close == std::string_view::npos) return std::nullopt;
  return TrimBlanks(text.substr(1, close - 1));
}

// A "key=value" line: the key without blanks around it, and where in the line the value
// starts and ends once the blanks around it are dropped.
struct KeyLine {
  std::string_view key;
  std::size_t valueBegin = 0, valueEnd = 0;
};

// The key line that [line] is, or nothing for a comment (";" first), a header, or a line
// without "=".
std::optional<KeyLine> KeyOf(std::string_view line) {
  const std::string_view text = TrimBlanks(line);
  if (text.empty() || text.front() == ';' || text.front() == '[') return std::nullopt;
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  KeyLine key{TrimBlanks(line.substr(0, equals)), equals + 1, line.size()};
  if (key.key.empty()) return std::nullopt;
  while (key.valueBegin < line.size() && IsBlank(line[key.valueBegin])) ++key.valueBegin;
  while (key.valueEnd > key.valueBegin && IsBlank(line[key.valueEnd - 1])) --key.valueEnd;
  return key;
}

// [value] without one pair of matching double or single quotation marks around it.
std::string_view Unquoted(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

// Whether a line "[key]=..." would be read back as the key [key]: a key holding "=", or
// starting with ";" (a comment) or "[" (a header), would not.
bool WritableKey(std::string_view key) {
  return key.find('=') == std::string_view::npos && key.front() != ';' && key.front() != '[';
}

// Where a section and a key stand in the file: the first section with the name, and in it
// the first key with the name and the last key line of all.
struct Place {
  int header = -1;
  int key = -1;
  int lastKey = -1;
  std::optional<KeyLine> keyLine;
};

// [text] with the ASCII letters lower-cased: section and key names match without regard to
// their case, as their keys do.
std::string NameKey(std::string_view text) {
  std::string key(text);
  for (char& c : key) c = LowerLetter(c);
  return key;
}

// A file cut into lines once, with where each section and each key stands: only the first
// section of a name counts, and its keys are those up to the next section header.
struct ParsedFile {
  struct Section {
    int header = -1;
    int lastKey = -1;
    std::unordered_map<std::string, int> keys;  // the first line of each key
  };
  std::string bytes;
  std::vector<Line> lines;
  std::unordered_map<std::string, Section> sections;

  std::string_view TextOf(int line) const {
    return std::string_view(bytes).substr(lines[line].begin, lines[line].end - lines[line].begin);
  }

  explicit ParsedFile(std::string b) : bytes(std::move(b)), lines(SplitLines(bytes)) {
    Section* current = nullptr;
    const int count = static_cast<int>(lines.size());
    for (int i = 0; i < count; ++i) {
      const std::string_view text = TextOf(i);
      if (const auto name = SectionHeader(text)) {
        const auto [at, added] = sections.try_emplace(NameKey(*name));
        current = added ? &at->second : nullptr;
        if (current != nullptr) current->header = i;
        continue;
      }
      if (current == nullptr) continue;
      if (const auto found = KeyOf(text)) {
        current->lastKey = i;
        current->keys.try_emplace(NameKey(found->key), i);
      }
    }
  }

  Place Locate(std::string_view section, std::string_view key) const {
    Place place;
    const auto found = sections.find(NameKey(section));
    if (found == sections.end()) return place;
    place.header = found->second.header;
    place.lastKey = found->second.lastKey;
    const auto line = found->second.keys.find(NameKey(key));
    if (line != found->second.keys.end()) {
      place.key = line->second;
      place.keyLine = KeyOf(TextOf(place.key));
    }
    return place;
  }
};

// The line end new lines get: the file's first one, or LF for a file without any.
std::string_view LineEndOf(std::string_view bytes, const std::vector<Line>& lines) {
  for (const Line& line : lines)
    if (line.next > line.end) return bytes.substr(line.end, line.next - line.end);
  return "\n";
}

// The bytes of [file] with [value] under [key] in [section]: the value of the first matching
// key is replaced in its line, whose other bytes stay; a missing key is added after the last
// key line of the section (or after its header); a missing section is added at the end of
// the file. Every other byte stays as it was.
std::string WithValue(const ParsedFile& file, std::string_view section, std::string_view key,
                      std::string_view value) {
  const std::string_view bytes = file.bytes;
  const std::vector<Line>& lines = file.lines;
  const std::string_view eol = LineEndOf(bytes, lines);
  const Place place = file.Locate(section, key);
  std::string out;
  out.reserve(bytes.size() + section.size() + key.size() + value.size() + 8);
  if (place.header < 0) {
    out.append(bytes);
    if (!lines.empty() && lines.back().next == lines.back().end) out.append(eol);
    out.append("[").append(section).append("]").append(eol);
    out.append(key).append("=").append(value).append(eol);
    return out;
  }
  if (place.key >= 0) {
    const Line& line = lines[place.key];
    out.append(bytes.substr(0, line.begin + place.keyLine->valueBegin));
    out.append(value);
    out.append(bytes.substr(line.end));
    return out;
  }
  const Line& after = lines[place.lastKey >= 0 ? place.lastKey : place.header];
  out.append(bytes.substr(0, after.next));
  if (after.next == after.end) out.append(eol);
  out.append(key).append("=").append(value).append(eol);
  out.append(bytes.substr(after.next));
  return out;
}

// The whole content of [path] into [bytes]: false when it cannot be read (what is no
// regular file cannot), true with an empty text when it does not exist.
bool ReadExisting(const std::string& path, std::string& bytes) {
  Descriptor fd(OpenRegularFile(path));
  if (fd.get() < 0) return errno == ENOENT;
  return ReadToEnd(fd.get(), bytes) == 0;
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Puts [bytes] in place of [path] at once: they go to a new file in the same directory,
// reach the disk, and the new file is renamed over [path]. An interruption at any point
// leaves [path] holding either its old or its new content. A file that existed keeps its
// permission bits (and, where allowed, its owner). A file with the read-only attribute
// (its owner-write bit clear) is refused. False on any failure, [path] untouched.
bool ReplaceFile(const std::string& path, std::string_view bytes) {
  struct stat old {};
  const bool existed = ::stat(path.c_str(), &old) == 0;
  if (existed && (old.st_mode & S_IWUSR) == 0) return false;
  const std::string directory = DirectoryOf(path);
  static unsigned serial = 0;
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    temporary =
        directory + "/.zr-ini-" + std::to_string(::getpid()) + "-" + std::to_string(++serial);
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  Descriptor out(fd);
  if (existed) {
    (void)::fchmod(out.get(), old.st_mode & 07777);
    // When root writes, the file keeps its owner where the system lets it; otherwise it
    // becomes root's, and the write goes on.
    if (::geteuid() == 0) {
      [[maybe_unused]] const int owned = ::fchown(out.get(), old.st_uid, old.st_gid);
    }
  }
  // The new bytes reach the disk before the name leads to them: one sync. The rename reaches
  // it with the directory's next write, and until then the name leads to the old file, which
  // is whole too.
  if (!WriteAll(out.get(), bytes) || ::fsync(out.get()) != 0 || !out.Close() ||
      ::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

// The file that a symbolic link [path] leads to, so that a write replaces the file and
// keeps the link; any other path stays as it is.
std::string FollowLink(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return path;
  return resolved;
}

// The file that ini-file name [file] refers to: "\" counts as "/", and a name without a
// directory part is a file in the system directory, not in the current directory.
std::string PathOf(Files& files, const std::string& file) {
  const std::string name = SystemName(file);
  if (name.find('/') != std::string::npos) return name;
  return files.SystemDirectory() + "/" + name;
}

}  // namespace

// What tells a file's content apart from what it was when it was read: where it lies, its
// size and its time of change.
struct PosixIniFiles::Stamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  struct timespec changed {};
  bool operator==(const Stamp& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
  }
};

// The file last read or written, kept parsed.
struct PosixIniFiles::Kept {
  std::string path;
  Stamp stamp;
  ParsedFile file;
};

PosixIniFiles::PosixIniFiles(Files& files) : files_(files) {}
PosixIniFiles::~PosixIniFiles() = default;

namespace {

// The stamp of the regular file [path], or nothing for what is no such file.
std::optional<PosixIniFiles::Stamp> StampOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  PosixIniFiles::Stamp stamp;
  stamp.device = st.st_dev;
  stamp.inode = st.st_ino;
  stamp.size = st.st_size;
  stamp.changed = st.st_mtim;
  return stamp;
}

}  // namespace

// The file kept is read again only when its place, size or time of change differ from when it
// was read; what cannot be read, and what is no regular file, is not kept.
const PosixIniFiles::Kept* PosixIniFiles::Parsed(const std::string& path, bool& readable) {
  const std::optional<Stamp> stamp = StampOf(path);
  if (stamp && kept_ && kept_->path == path && kept_->stamp == *stamp) {
    readable = true;
    return kept_.get();
  }
  kept_.reset();
  std::string bytes;
  readable = ReadExisting(path, bytes);
  if (!readable) return nullptr;
  auto kept =
      std::make_unique<Kept>(Kept{path, stamp.value_or(Stamp{}), ParsedFile(std::move(bytes))});
  // A file that changed while it was read is not kept as it was.
  const bool unchanged =
      stamp && StampOf(path) == stamp && static_cast<off_t>(kept->file.bytes.size()) == stamp->size;
  std::unique_ptr<Kept>& place = unchanged ? kept_ : lastRead_;
  place = std::move(kept);
  return place.get();
}

std::string PosixIniFiles::Read(const std::string& file, const std::string& section,
                                const std::string& key, const std::string& fallback) {
  const std::string_view sectionName = TrimBlanks(OneLine(section));
  const std::string_view keyName = TrimBlanks(OneLine(key));
  std::string value = fallback;
  if (!file.empty() && !sectionName.empty() && !keyName.empty()) {
    bool readable = false;
    if (const Kept* kept = Parsed(PathOf(files_, file), readable)) {
      const ParsedFile* parsed = &kept->file;
      const Place place = parsed->Locate(sectionName, keyName);
      if (place.key >= 0) {
        const std::size_t begin = parsed->lines[place.key].begin;
        value = Unquoted(std::string_view(parsed->bytes)
                             .substr(begin + place.keyLine->valueBegin,
                                     place.keyLine->valueEnd - place.keyLine->valueBegin));
      }
    }
  }
  if (value.size() > kMaxValueLength) value.resize(kMaxValueLength);
  return value;
}

void PosixIniFiles::Write(const std::string& file, const std::string& section,
                          const std::string& key, const std::string& value) {
  const std::string_view sectionName = TrimBlanks(OneLine(section));
  const std::string_view keyName = TrimBlanks(OneLine(key));
  const auto refuse = [&]() { throw PlatformError("Unable to write to " + file); };
  if (file.empty() || sectionName.empty() || keyName.empty() || !WritableKey(keyName)) refuse();
  const std::string path = FollowLink(PathOf(files_, file));
  bool readable = false;
  const Kept* kept = Parsed(path, readable);
  if (!readable) refuse();
  const ParsedFile none{std::string()};
  std::string bytes =
      WithValue(kept != nullptr ? kept->file : none, sectionName, keyName, OneLine(value));
  kept_.reset();
  if (!ReplaceFile(path, bytes)) refuse();
  // The file just written is kept as written.
  if (const std::optional<Stamp> stamp = StampOf(path))
    kept_ = std::make_unique<Kept>(Kept{path, *stamp, ParsedFile(std::move(bytes))});
}

}  // namespace zr
