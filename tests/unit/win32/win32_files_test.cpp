// The Windows file layer called directly, on real files: the read-only attribute bit, the
// system's own refusals and error numbers with the language's texts, the copy that keeps
// the target's attributes, the directory search, the Windows directory and the relaunch
// place on its drive.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform_error.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/windows_api.h"
#include "tests/common/temp_dir.h"

namespace zr {
namespace {

using test::TempDir;

std::string FailureOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const PlatformError& e) {
    return e.Message();
  }
  return "(no error)";
}

DWORD AttributesOf(const std::string& path) { return ::GetFileAttributesA(path.c_str()); }

// The names of the entries of [dir], "." and ".." included, in order.
std::vector<std::string> NamesIn(const TempDir& dir) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA entry{};
  const HANDLE search = ::FindFirstFileA(dir.File("*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    names.emplace_back(entry.cFileName);
  } while (::FindNextFileA(search, &entry));
  ::FindClose(search);
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Win32Files, TheReadOnlyAttributeIsTheFileAttributeBit) {
  TempDir dir;
  Win32Files files;
  const std::string file = dir.Write("a.txt", "x");
  ASSERT_TRUE(::SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_HIDDEN));
  EXPECT_FALSE(files.IsReadOnly(file));
  files.SetReadOnly(file, true);
  EXPECT_TRUE(files.IsReadOnly(file));
  // The other attributes stay.
  constexpr DWORD kShown = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY;
  EXPECT_EQ(AttributesOf(file) & kShown, kShown);
  EXPECT_EQ(FailureOf([&] { files.DeleteFile(file); }), "File access denied");
  files.SetReadOnly(file, false);
  EXPECT_EQ(AttributesOf(file) & kShown, DWORD{FILE_ATTRIBUTE_HIDDEN});
  files.DeleteFile(file);
  EXPECT_FALSE(files.Exists(file));
  // A name that is not there has no attribute, and setting one does nothing.
  EXPECT_FALSE(files.IsReadOnly(dir.File("missing")));
  files.SetReadOnly(dir.File("missing"), true);
  EXPECT_FALSE(files.Exists(dir.File("missing")));
}

TEST(Win32Files, FailuresAreTheSystemsOwnNumbersWithTheLanguagesTexts) {
  TempDir dir;
  Win32Files files;
  const std::string a = dir.Write("a.txt", "alpha");
  const std::string b = dir.Write("b.txt", "beta");
  files.CreateDirectory(dir.File("sub"));
  dir.Write("sub\\inside.txt", "x");
  struct Row {
    const char* what;
    std::function<void()> operation;
    std::string message;
  };
  const std::vector<Row> rows = {
      {"delete of a missing file", [&] { files.DeleteFile(dir.File("none")); }, "File not found"},
      {"delete in a missing directory", [&] { files.DeleteFile(dir.File("none\\x")); },
       "Invalid filename"},
      {"delete of a directory", [&] { files.DeleteFile(dir.File("sub")); }, "File access denied"},
      {"rename onto an existing file", [&] { files.RenameFile(a, b); }, "I/O error 183"},
      {"rename onto a directory", [&] { files.RenameFile(a, dir.File("sub")); }, "I/O error 183"},
      {"rename of a missing file", [&] { files.RenameFile(dir.File("none"), dir.File("c")); },
       "File not found"},
      {"create of an existing directory", [&] { files.CreateDirectory(dir.File("sub")); },
       "I/O error 183"},
      {"create without its parent", [&] { files.CreateDirectory(dir.File("none\\sub")); },
       "Invalid filename"},
      {"remove of a directory that holds a file", [&] { files.RemoveDirectory(dir.File("sub")); },
       "I/O error 145"},
      {"remove of a missing directory", [&] { files.RemoveDirectory(dir.File("none")); },
       "File not found"},
      {"change to a missing directory", [&] { files.ChangeDirectory(dir.File("none")); },
       "File not found"},
      {"copy of a missing file", [&] { files.CopyFile(dir.File("none"), b); }, "File not found"},
      {"copy of a directory", [&] { files.CopyFile(dir.File("sub"), b); }, "File access denied"},
      {"copy onto a directory", [&] { files.CopyFile(a, dir.File("sub")); }, "File access denied"},
  };
  for (const Row& row : rows) EXPECT_EQ(FailureOf(row.operation), row.message) << row.what;
  EXPECT_EQ(dir.Read("a.txt"), "alpha");
  EXPECT_EQ(dir.Read("b.txt"), "beta");
  EXPECT_EQ(dir.Read("sub\\inside.txt"), "x");
}

TEST(Win32Files, ErrorNumbersWithoutATextOfTheirOwnAreShownAsNumbers) {
  struct Row {
    unsigned long error;
    std::string message;
  };
  for (const Row& row : std::vector<Row>{{2, "File not found"},
                                         {3, "Invalid filename"},
                                         {4, "Too many open files"},
                                         {5, "File access denied"},
                                         {101, "Disk full"},
                                         {112, "I/O error 112"},
                                         {123, "I/O error 123"},
                                         {183, "I/O error 183"}})
    EXPECT_EQ(FailureOf([&] { ThrowSystemError(row.error); }), row.message) << row.error;
}

TEST(Win32Files, ANameWithANulByteIsRefusedNotCut) {
  TempDir dir;
  Win32Files files;
  const std::string keep = dir.Write("keep.txt", "x");
  const std::string cut = keep + std::string("\0.bak", 5);
  for (const auto& operation : std::vector<std::function<void()>>{
           [&] { files.DeleteFile(cut); },
           [&] { files.RenameFile(cut, dir.File("other.txt")); },
           [&] { files.CopyFile(keep, cut); },
           [&] { files.RemoveDirectory(dir.path() + std::string("\0x", 2)); },
       })
    EXPECT_EQ(FailureOf(operation), "I/O error 123");
  // The message names the file up to its NUL byte, as a message box would show it.
  EXPECT_EQ(FailureOf([&] { files.ReadFile(cut); }), "Cannot open file " + keep);
  EXPECT_EQ(FailureOf([&] { files.WriteFile(cut, "y"); }), "Cannot create file " + keep);
  EXPECT_EQ(dir.Read("keep.txt"), "x");
  EXPECT_FALSE(files.Exists(cut));
}

// Only a disk file is read, to its end: a device or a directory is refused at once, as the
// open error, and a file is read whole.
TEST(Win32Files, OnlyDiskFilesAreReadAndToTheirEnd) {
  TempDir dir;
  Win32Files files;
  EXPECT_EQ(FailureOf([&] { files.ReadFile("NUL"); }), "Cannot open file NUL");
  EXPECT_EQ(FailureOf([&] { files.ReadFile("CON"); }), "Cannot open file CON");
  EXPECT_EQ(FailureOf([&] { files.ReadFile(dir.path()); }), "Cannot open file " + dir.path());
  const std::string big(300 * 1024 + 7, 'z');
  EXPECT_EQ(files.ReadFile(dir.Write("big.txt", big)), big);
  EXPECT_EQ(files.ReadFile(dir.Write("empty.txt", "")), "");
}

// The copy goes through a temporary file beside the target that replaces it: nothing else is
// left behind, and an existing target keeps its attributes.
TEST(Win32Files, TheCopyReplacesTheTargetWholeAndKeepsItsAttributes) {
  TempDir dir;
  Win32Files files;
  const std::string source = dir.Write("a.txt", std::string("new\0bytes", 9));
  const std::string target = dir.Write("b.txt", "an old and longer content");
  ASSERT_TRUE(::SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_HIDDEN));
  files.CopyFile(source, target);
  EXPECT_EQ(dir.Read("b.txt"), std::string("new\0bytes", 9));
  EXPECT_EQ(AttributesOf(target) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY),
            DWORD{FILE_ATTRIBUTE_HIDDEN});
  files.CopyFile(source, dir.File("c.txt"));
  EXPECT_EQ(dir.Read("c.txt"), std::string("new\0bytes", 9));
  // A read-only target is refused and stays as it was.
  ASSERT_TRUE(::SetFileAttributesA(dir.File("c.txt").c_str(), FILE_ATTRIBUTE_READONLY));
  dir.Write("d.txt", "other");
  EXPECT_EQ(FailureOf([&] { files.CopyFile(dir.File("d.txt"), dir.File("c.txt")); }),
            "File access denied");
  EXPECT_EQ(dir.Read("c.txt"), std::string("new\0bytes", 9));
  const std::vector<std::string> names = NamesIn(dir);
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", "a.txt", "b.txt", "c.txt", "d.txt"}));
}

// A copy onto the file itself, under any of its names, leaves it as it is; a copy onto a
// target that another program holds open is written into it in place. Either way the
// target then holds the source's bytes, as on Linux, and no temporary file is left.
TEST(Win32Files, ACopyOntoItselfOrOntoAFileHeldOpenWorks) {
  TempDir dir;
  Win32Files files;
  const std::string bytes("same\0bytes", 10);
  const std::string a = dir.Write("a.txt", bytes);
  ::CreateDirectoryA(dir.File("sub").c_str(), nullptr);
  const std::string prefix = dir.path() + "\\";
  for (const std::string& name : {a, prefix + ".\\a.txt", prefix + "sub\\..\\a.txt",
                                  prefix + "A.TXT", prefix + "sub/../a.txt"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(FailureOf([&] { files.CopyFile(a, name); }), "(no error)");
    EXPECT_EQ(FailureOf([&] { files.CopyFile(name, a); }), "(no error)");
    EXPECT_EQ(dir.Read("a.txt"), bytes);
  }

  struct Case {
    const char* what;
    std::string before, source;
    DWORD sharing;
    const char* failure;
  } cases[] = {
      {"a longer target, held for reading", "an old and longer content", "new",
       FILE_SHARE_READ | FILE_SHARE_WRITE, "(no error)"},
      {"a shorter target, held for writing", "old", "a new and longer content",
       FILE_SHARE_READ | FILE_SHARE_WRITE, "(no error)"},
      {"a target that its holder lets nobody write", "old", "new", FILE_SHARE_READ, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string target = dir.Write("held.txt", c.before);
    const std::string source = dir.Write("source.txt", c.source);
    const HANDLE held = ::CreateFileA(target.c_str(), GENERIC_READ, c.sharing, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const std::string failure = FailureOf([&] { files.CopyFile(source, target); });
    ::CloseHandle(held);
    if (c.failure != nullptr) {
      EXPECT_EQ(failure, c.failure);
      EXPECT_EQ(dir.Read("held.txt"), c.source);
    } else {
      EXPECT_NE(failure, "(no error)");
      EXPECT_EQ(dir.Read("held.txt"), c.before) << "a refused copy leaves the target as it was";
    }
  }
  const std::vector<std::string> names = NamesIn(dir);
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", "a.txt", "held.txt", "source.txt", "sub"}));
}

TEST(Win32Files, TheSearchPassesOverDotEntriesAndTellsDirectories) {
  TempDir dir;
  Win32Files files;
  files.CreateDirectory(dir.File("only"));
  dir.Write("only\\one.txt", "x");
  const auto first = files.FindFirst(dir.File("only\\*"));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->name, "one.txt");
  EXPECT_FALSE(first->isDirectory);
  const auto directory = files.FindFirst(dir.File("only"));
  ASSERT_TRUE(directory);
  EXPECT_TRUE(directory->isDirectory);
  EXPECT_FALSE(files.FindFirst(dir.File("only\\*.none")));
  EXPECT_FALSE(files.FindFirst(dir.File("none\\*")));
}

TEST(Win32Files, DirectoriesAreTheSystemsOwn) {
  TempDir dir;
  Win32Files files;
  const std::string before = files.CurrentDirectory();
  char windows[MAX_PATH + 1];
  const UINT n = ::GetWindowsDirectoryA(windows, sizeof windows);
  ASSERT_GT(n, 2u);
  EXPECT_EQ(files.SystemDirectory(), std::string(windows, n));
  // The root of a drive ends in "\"; no other directory does.
  files.ChangeDirectory(std::string(1, windows[0]) + ":\\");
  EXPECT_EQ(files.CurrentDirectory(), std::string(1, windows[0]) + ":\\");
  files.ChangeDirectory(dir.path());
  EXPECT_EQ(files.CurrentDirectory().back(), dir.path().back());
  files.ChangeDirectory(before);
}

TEST(Win32Files, TheRelaunchPlaceIsOnTheDriveOfTheWindowsDirectory) {
  Win32Files files;
  const std::string drive = files.SystemDirectory().substr(0, 1);
  const RelaunchPlace place = files.RelaunchPlaceFor("setup.exe");
  EXPECT_EQ(place.directory, drive + ":\\setup.exe");
  EXPECT_EQ(place.target, drive + ":\\setup.exe\\setup.exe");
}

}  // namespace
}  // namespace zr
