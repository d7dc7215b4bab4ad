// The ini-file service on real files: lookups without regard to case, writes that keep
// every other byte of the file, the value length limit, the system directory for bare
// names, and writes that fail or are interrupted leaving the old file whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform_error.h"
#include "platform/posix/posix_platform.h"
#include "tests/unit/harness.h"

namespace zr {
namespace {

using test::PlatformMessage;

using test::TempDir;

// The service as the runtime builds it, over the real file services.
struct Service {
  PosixFiles files;
  PosixIniFiles ini{files};
};

// A file system mounted at a directory for the length of a test, and unmounted after.
class Mount {
 public:
  Mount(const std::string& at, const char* type, const char* source, unsigned long flags,
        const char* options)
      : at_(at), mounted_(::mount(source, at.c_str(), type, flags, options) == 0) {}
  ~Mount() {
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  // Makes the mount read-only; false when the system refuses.
  bool RemountReadOnly(unsigned long extra) {
    return ::mount(nullptr, at_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | extra, nullptr) == 0;
  }

 private:
  std::string at_;
  bool mounted_;
};

std::vector<std::string> Entries(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    names.push_back(entry.path().filename());
  return names;
}

TEST(IniFiles, WriteCreatesFileSectionAndKeyThenReadsBack) {
  TempDir dir;
  Service s;
  const std::string file = dir.File("new.ini");
  s.ini.Write(file, "Options", "Colour", "red");
  EXPECT_EQ(dir.Read("new.ini"), "[Options]\nColour=red\n");
  EXPECT_EQ(s.ini.Read(file, "Options", "Colour", "none"), "red");

  // A second key goes into the section, a second section after it.
  s.ini.Write(file, "Options", "Size", "12");
  s.ini.Write(file, "Window", "Top", "40");
  EXPECT_EQ(dir.Read("new.ini"), "[Options]\nColour=red\nSize=12\n[Window]\nTop=40\n");

  // Two writes to one key leave the second value, in the same line.
  s.ini.Write(file, "Options", "Colour", "blue");
  s.ini.Write(file, "options", "COLOUR", "green");
  EXPECT_EQ(dir.Read("new.ini"), "[Options]\nColour=green\nSize=12\n[Window]\nTop=40\n");
  EXPECT_EQ(s.ini.Read(file, "Options", "Colour", "none"), "green");
}

TEST(IniFiles, WriteKeepsEveryOtherByte) {
  TempDir dir;
  Service s;
  const std::string before =
      "; settings of the demo\r\n"
      "\r\n"
      "  [ Options ]  \r\n"
      "  Colour  =   red   \r\n"
      "; the size in points\r\n"
      "Size=12\r\n"
      "a line without equals\r\n"
      "\r\n"
      "; next come the window settings\r\n"
      "[Window]\r\n"
      "Top = 40";
  const std::string file = dir.Write("odd.ini", before);
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);

  s.ini.Write(file, "OPTIONS", "colour", "blue");
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);  // the replaced file keeps its permission bits
  std::string expected = before;
  expected.replace(expected.find("red   "), 6, "blue");
  EXPECT_EQ(dir.Read("odd.ini"), expected);

  // A new key follows the last key of its section; the file's own line end is used, and
  // a last line without an ending gets one before anything follows it.
  s.ini.Write(file, "Options", "Font", "Sans");
  expected.insert(expected.find("a line without"), "Font=Sans\r\n");
  EXPECT_EQ(dir.Read("odd.ini"), expected);
  s.ini.Write(file, "Window", "Left", "7");
  expected += "\r\nLeft=7\r\n";
  EXPECT_EQ(dir.Read("odd.ini"), expected);
  s.ini.Write(file, "Extra", "On", "1");
  expected += "[Extra]\r\nOn=1\r\n";
  EXPECT_EQ(dir.Read("odd.ini"), expected);
}

TEST(IniFiles, ReadsIgnoreCaseTrimBlanksAndTakeTheFirstMatch) {
  TempDir dir;
  Service s;
  const std::string file = dir.Write("look.ini",
                                     "top=outside\n"
                                     "[Options]\n"
                                     "; Colour=commented\n"
                                     "  Colour =  red  \n"
                                     "colour=second\n"
                                     "Empty=\n"
                                     "Tabbed\t=\tyes\t\n"
                                     "[OPTIONS]\n"
                                     "Later=hidden\n"
                                     "[Other]\n"
                                     "Colour=green\n");
  struct Case {
    std::string file, section, key, fallback, expected;
  };
  const std::vector<Case> cases = {
      {file, "Options", "Colour", "x", "red"},
      {file, "oPTIONS", "COLOUR", "x", "red"},
      {file, "Other", "colour", "x", "green"},
      {file, "Options", "Tabbed", "x", "yes"},
      {file, "Options", "Empty", "x", ""},
      {file, "Options", "Later", "x", "x"},  // only the first section of a name counts
      {file, "Options", "top", "x", "x"},    // lines before any section belong to none
      {file, "Options", "Missing", "dflt", "dflt"},
      {file, "Missing", "Colour", "dflt", "dflt"},
      {dir.File("missing.ini"), "Options", "Colour", "dflt", "dflt"},
      {dir.path(), "Options", "Colour", "dflt", "dflt"},  // a directory reads as no file
      {file, "Options", "Colour\nx", "x", "red"},         // a name ends at a line break
      {file, "", "Colour", "dflt", "dflt"},
      {"", "Options", "Colour", "dflt", "dflt"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(s.ini.Read(c.file, c.section, c.key, c.fallback), c.expected)
        << c.section << "/" << c.key;
}

TEST(IniFiles, ValuesReadAreCutTo1023Characters) {
  TempDir dir;
  Service s;
  const std::string file = dir.File("long.ini");
  const std::string value(2000, 'v');
  s.ini.Write(file, "S", "K", value);
  EXPECT_EQ(dir.Read("long.ini"), "[S]\nK=" + value + "\n");
  EXPECT_EQ(s.ini.Read(file, "S", "K", ""), std::string(1023, 'v'));
  EXPECT_EQ(s.ini.Read(file, "S", "None", std::string(1500, 'd')), std::string(1023, 'd'));
}

TEST(IniFiles, ValuesAndNamesEndAtALineBreak) {
  TempDir dir;
  Service s;
  const std::string file = dir.File("breaks.ini");
  s.ini.Write(file, "S", "K", "one\r\n[Injected]\r\nX=1");
  s.ini.Write(file, "S", "Z", std::string("a\0b", 3));
  EXPECT_EQ(dir.Read("breaks.ini"), "[S]\nK=one\nZ=a\n");
}

TEST(IniFiles, BareNamesAreInTheSystemDirectory) {
  TempDir dir;
  const char* previous = std::getenv("ZR_SYSTEM_DIR");
  const std::string saved = previous != nullptr ? previous : "";
  ::setenv("ZR_SYSTEM_DIR", dir.path().c_str(), 1);
  Service s;
  s.ini.Write("bare.ini", "S", "K", "1");
  // Backslashes count as directory separators.
  ::mkdir(dir.File("sub").c_str(), 0777);
  s.ini.Write(dir.path() + "\\sub\\slashed.ini", "S", "K", "2");
  const std::string bare = s.ini.Read("bare.ini", "S", "K", "");
  if (previous != nullptr) {
    ::setenv("ZR_SYSTEM_DIR", saved.c_str(), 1);
  } else {
    ::unsetenv("ZR_SYSTEM_DIR");
  }
  EXPECT_EQ(dir.Read("bare.ini"), "[S]\nK=1\n");
  EXPECT_EQ(bare, "1");
  EXPECT_EQ(dir.Read("sub/slashed.ini"), "[S]\nK=2\n");
}

TEST(IniFiles, WriteThroughALinkKeepsTheLink) {
  TempDir dir;
  Service s;
  dir.Write("real.ini", "[S]\nK=old\n");
  ASSERT_EQ(::symlink("real.ini", dir.File("link.ini").c_str()), 0);
  s.ini.Write(dir.File("link.ini"), "S", "K", "new");
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.ini")));
  EXPECT_EQ(dir.Read("real.ini"), "[S]\nK=new\n");
}

TEST(IniFiles, RefusedWriteNamesTheFileAndKeepsIt) {
  TempDir dir;
  Service s;
  const std::string locked = dir.File("locked");
  ASSERT_EQ(::mkdir(locked.c_str(), 0777), 0);
  const std::string old = "; keep me\n[S]\nK=old\n";
  const std::string file = dir.Write("locked/app.ini", old);
  // Permission bits do not stop the superuser: a read-only mount of the directory does.
  std::optional<Mount> mount;
  if (::geteuid() == 0) {
    mount.emplace(locked, nullptr, locked.c_str(), MS_BIND, nullptr);
    if (!mount->mounted() || !mount->RemountReadOnly(MS_BIND))
      GTEST_SKIP() << "running as root and cannot mount a read-only directory here";
  } else {
    ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
  }
  EXPECT_EQ(PlatformMessage([&] { s.ini.Write(file, "S", "K", "new"); }),
            "Unable to write to " + file);
  EXPECT_EQ(PlatformMessage([&] { s.ini.Write(file, "T", "K", "new"); }),
            "Unable to write to " + file);
  EXPECT_EQ(dir.Read("locked/app.ini"), old);
  EXPECT_EQ(Entries(locked), std::vector<std::string>{"app.ini"});
  EXPECT_EQ(s.ini.Read(file, "S", "K", ""), "old");
}

TEST(IniFiles, ReadOnlyFileIsRefused) {
  TempDir dir;
  Service s;
  const std::string file = dir.Write("fixed.ini", "[S]\nK=old\n");
  ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  EXPECT_EQ(PlatformMessage([&] { s.ini.Write(file, "S", "K", "new"); }),
            "Unable to write to " + file);
  EXPECT_EQ(dir.Read("fixed.ini"), "[S]\nK=old\n");
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"fixed.ini"});
}

// The reading the system service gives: a section name ends at its line's last "]", one
// pair of matching quotation marks around a value goes, a byte-order mark is no part of
// the first line.
TEST(IniFiles, ReadsAsTheSystemServiceReads) {
  TempDir dir;
  Service s;
  const std::string file = dir.Write("sys.ini",
                                     "\xEF\xBB\xBF[First]\r\n"
                                     "k=first\r\n"
                                     "[a]b]\r\n"
                                     "k=bracket\r\n"
                                     "[ c ] d ]\r\n"
                                     "k=spaced\r\n"
                                     "[Quotes]\r\n"
                                     "double=\"quoted\"\r\n"
                                     "single = 'x'  \r\n"
                                     "inner=\"a\"b\"\r\n"
                                     "mixed=\"a'\r\n"
                                     "lone=\"\r\n"
                                     "pair=''\r\n"
                                     "twice=\"\"x\"\"\r\n"
                                     "within=a\"b\"\r\n");
  struct Case {
    std::string section, key, expected;
  };
  const std::vector<Case> cases = {
      {"First", "k", "first"},     {"a]b", "k", "bracket"},        {"c ] d", "k", "spaced"},
      {"a", "k", "none"},          {"Quotes", "double", "quoted"}, {"Quotes", "single", "x"},
      {"Quotes", "inner", "a\"b"}, {"Quotes", "mixed", "\"a'"},    {"Quotes", "lone", "\""},
      {"Quotes", "pair", ""},      {"Quotes", "twice", "\"x\""},   {"Quotes", "within", "a\"b\""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(s.ini.Read(file, c.section, c.key, "none"), c.expected) << c.section << "/" << c.key;

  // A write finds those sections again: the file neither grows a second section nor loses
  // its byte-order mark or its line ends.
  std::string expected = dir.Read("sys.ini");
  s.ini.Write(file, "a]b", "k", "v1");
  s.ini.Write(file, "a]b", "k", "v2");
  s.ini.Write(file, "first", "k", "v3");
  expected.replace(expected.find("bracket"), 7, "v2");
  expected.replace(expected.find("first\r"), 5, "v3");
  EXPECT_EQ(dir.Read("sys.ini"), expected);
  EXPECT_EQ(s.ini.Read(file, "a]b", "k", "none"), "v2");
  s.ini.Write(file, "New]", "k", "v4");
  EXPECT_EQ(dir.Read("sys.ini"), expected + "[New]]\r\nk=v4\r\n");
  EXPECT_EQ(s.ini.Read(file, "new]", "K", "none"), "v4");
}

// A key that would not be read back as itself (it holds "=", or its line would be a comment
// or a section header) is refused, and no other value changes.
TEST(IniFiles, KeysThatCannotBeReadBackAreRefused) {
  TempDir dir;
  Service s;
  const std::string before = "[S]\na=1\n[T]\nb=2\n";
  const std::string file = dir.Write("keys.ini", before);
  for (const std::string key : {"a=b", "=x", ";c", "[T]", " [T] "})
    EXPECT_EQ(PlatformMessage([&] { s.ini.Write(file, "S", key, "v"); }),
              "Unable to write to " + file)
        << key;
  EXPECT_EQ(dir.Read("keys.ini"), before);
  s.ini.Write(file, "S", "c;d[e]", "3");
  EXPECT_EQ(s.ini.Read(file, "S", "c;d[e]", "none"), "3");
  EXPECT_EQ(s.ini.Read(file, "T", "b", "none"), "2");
}

TEST(IniFiles, NamesThatCannotBeWrittenAreRefused) {
  TempDir dir;
  Service s;
  dir.Write("plain", "not a directory");
  const std::vector<std::string> files = {dir.File("plain/inside.ini"), dir.File("missing/dir.ini"),
                                          dir.path(), ""};
  for (const std::string& file : files)
    EXPECT_EQ(PlatformMessage([&] { s.ini.Write(file, "S", "K", "v"); }),
              "Unable to write to " + file)
        << file;
  // A section or key of blanks alone names nothing.
  EXPECT_EQ(PlatformMessage([&] { s.ini.Write(dir.File("a.ini"), "  ", "K", "v"); }),
            "Unable to write to " + dir.File("a.ini"));
  EXPECT_FALSE(std::filesystem::exists(dir.File("a.ini")));
}

TEST(IniFiles, FullDiskLeavesTheOldFileWhole) {
  TempDir dir;
  const std::string small = dir.File("small");
  ASSERT_EQ(::mkdir(small.c_str(), 0777), 0);
  Mount mount(small, "tmpfs", "tmpfs", 0, "size=64k");
  if (!mount.mounted()) GTEST_SKIP() << "cannot mount a small file system here";
  Service s;
  const std::string file = small + "/full.ini";
  const std::string padding(40 * 1024, 'p');
  s.ini.Write(file, "S", "Pad", padding);
  // The new content needs room beside the old one, which the file system lacks.
  EXPECT_EQ(PlatformMessage([&] { s.ini.Write(file, "S", "Pad", padding + padding); }),
            "Unable to write to " + file);
  EXPECT_EQ(dir.Read("small/full.ini"), "[S]\nPad=" + padding + "\n");
  EXPECT_EQ(Entries(small), std::vector<std::string>{"full.ini"});
}

TEST(IniFiles, KilledWriteLeavesTheOldOrTheNewFileWhole) {
  TempDir dir;
  std::string filler;
  for (int i = 0; i < 40000; ++i) filler += "; padding line " + std::to_string(i) + "\n";
  const std::string file = dir.Write("big.ini", filler + "[S]\nK=0\n");
  const std::vector<std::string> whole = {filler + "[S]\nK=0\n", filler + "[S]\nK=1\n",
                                          filler + "[S]\nK=2\n"};
  for (int round = 0; round < 12; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child writes the two values in turn until it is killed.
      try {
        Service s;
        for (int n = 0;; ++n) s.ini.Write(file, "S", "K", n % 2 == 0 ? "1" : "2");
      } catch (...) {
      }
      ::_exit(3);
    }
    ::usleep(static_cast<useconds_t>(2000 + round * 1500));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself in round " << round;
    const std::string now = dir.Read("big.ini");
    EXPECT_TRUE(now == whole[0] || now == whole[1] || now == whole[2])
        << "round " << round << ": " << now.size() << " bytes, ending "
        << now.substr(now.size() > 20 ? now.size() - 20 : 0);
  }
}

}  // namespace
}  // namespace zr

namespace zr {
namespace {

// The service keeps the file it read last, and reads it again once its size, its time of
// change or the file itself differ: a file changed outside the program is seen at once.
TEST(IniFiles, AFileChangedOutsideIsReadAgain) {
  TempDir dir;
  Service s;
  const std::string file = dir.File("kept.ini");
  s.ini.Write(file, "S", "k", "one");
  EXPECT_EQ(s.ini.Read(file, "S", "k", "-"), "one");
  // The same size, another time of change.
  dir.Write("kept.ini", "[S]\nk=two\n");
  const struct timespec later[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), later, 0), 0);
  EXPECT_EQ(s.ini.Read(file, "S", "k", "-"), "two");
  // The same size and time of change, another file put in its place.
  const std::string other = dir.Write("other.ini", "[S]\nk=six\n");
  ASSERT_EQ(::utimensat(AT_FDCWD, other.c_str(), later, 0), 0);
  ASSERT_EQ(::rename(other.c_str(), file.c_str()), 0);
  EXPECT_EQ(s.ini.Read(file, "S", "k", "-"), "six");
  // Another size; then a write after a change outside keeps that change.
  dir.Write("kept.ini", "[S]\nk=seven\nm=1\n");
  EXPECT_EQ(s.ini.Read(file, "S", "m", "-"), "1");
  dir.Write("kept.ini", "[S]\nk=eight\n");
  s.ini.Write(file, "S", "n", "2");
  EXPECT_EQ(dir.Read("kept.ini"), "[S]\nk=eight\nn=2\n");
  EXPECT_EQ(s.ini.Read(file, "S", "k", "-"), "eight");
  // A removed file reads as none.
  ASSERT_EQ(::unlink(file.c_str()), 0);
  EXPECT_EQ(s.ini.Read(file, "S", "k", "-"), "-");
}

// A change outside that leaves everything but one part of the stamp as it was: each part is
// compared on its own.
TEST(IniFiles, AFileIsReadAgainWhenOnlyTheNanosecondsOrOnlyTheSizeDiffer) {
  TempDir dir;
  Service s;
  const std::string file = dir.Write("stamp.ini", "[S]\nk=one\n");
  const auto setTime = [&](long seconds, long nanoseconds) {
    const struct timespec times[2] = {{0, UTIME_OMIT}, {seconds, nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  };
  setTime(1000000000, 100);
  EXPECT_EQ(s.ini.Read(file, "S", "k", "-"), "one");
  // The same size and second, another nanosecond.
  dir.Write("stamp.ini", "[S]\nk=two\n");
  setTime(1000000000, 200);
  EXPECT_EQ(s.ini.Read(file, "S", "k", "-"), "two");
  // Another size, the time of change set back to what it was when the file was read.
  dir.Write("stamp.ini", "[S]\nk=three\n");
  setTime(1000000000, 200);
  EXPECT_EQ(s.ini.Read(file, "S", "k", "-"), "three");
}

}  // namespace
}  // namespace zr
