// The "file" and "directory" commands on real files in a temporary directory: every
// subcommand, every error row, and the file layer's own rules (read-only attribute, the
// no-replace rename, the copy through a temporary file, names the system cannot take).
#include <gtest/gtest.h>
#include <sys/stat.h>
#ifdef _WIN32
#include "platform/win32/windows_api.h"
#else
#include <unistd.h>
#endif

#include <fcntl.h>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "platform/native/native.h"
#include "platform/platform_error.h"
#include "tests/common/by_platform.h"
#include "tests/unit/harness.h"

namespace zr {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Gives [path] the read-only attribute: the attribute bit on Windows, the owner-write bit
// cleared on POSIX.
void MakeReadOnly(const std::string& path) {
#ifdef _WIN32
  // A fatal assertion leaves only this helper. The calling test goes on with a writable file and
  // fails at its own checks.
  ASSERT_TRUE(::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
#else
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
#endif
}

// The names in [directory], sorted, so a stray temporary file shows.
std::vector<std::string> Entries(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory))
    names.push_back(entry.path().filename().string());
  // The directory iterator gives its entries in no fixed order, so only the sorted list can be
  // compared with a literal one.
  std::sort(names.begin(), names.end());
  return names;
}

// The transcript of an operation on a name in a directory that does not exist: POSIX has one
// error for a missing file and a missing directory, Windows' error 3 for the latter is the
// language's "Invalid filename".
const std::string kMissingDirectory =
    test::ByPlatform<std::string>("application-error: File not found\nexit: 1\n",
                                  "application-error: Invalid filename\nexit: 1\n");

// One script run in a prepared directory, its transcript, and what the files look like after.
struct Case {
  std::string title;
  // Runs before the script is written, so test.zr is not there yet. May be null when the script
  // needs no files.
  std::function<void(const TempDir&)> prepare;
  std::string script;
  // Compared whole, up to and including the exit line.
  std::string transcript;
  // Runs after the script, also when the transcript was wrong. May be null.
  std::function<void(const TempDir&)> check;
};

// Each case gets a directory of its own that lives for one turn of the loop, so what one script
// leaves behind cannot change the result of the next.
void RunCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    TempDir dir;
    if (c.prepare) c.prepare(dir);
    EXPECT_EQ(test::TranscriptIn(dir, c.script), c.transcript);
    if (c.check) c.check(dir);
  }
}

TEST(FileCommand, Subcommands) {
  RunCases({
      {"copy creates a missing target", [](const TempDir& d) { d.Write("a.txt", "alpha"); },
       "file copy, a.txt, b.txt\r\ninfo done\r\n", "info: done\nexit: 0\n",
       [](const TempDir& d) {
         EXPECT_EQ(d.Read("b.txt"), "alpha");
         // test.zr is the script itself, which TranscriptIn writes into the same directory. A
         // temporary file left by the copy would show as a fourth name.
         EXPECT_EQ(Entries(d.path()), (std::vector<std::string>{"a.txt", "b.txt", "test.zr"}));
       }},
      {"copy cuts a longer target to the source's length",
       [](const TempDir& d) {
         d.Write("a.txt", "short");
         d.Write("b.txt", "a much longer old content");
       },
       "file copy, a.txt, b.txt\r\n", "exit: 0\n",
       [](const TempDir& d) {
         // The old content has 25 bytes. Written over without being cut, it would read "shorth
         // longer old content".
         EXPECT_EQ(d.Read("b.txt"), "short");
         EXPECT_EQ(Entries(d.path()), (std::vector<std::string>{"a.txt", "b.txt", "test.zr"}));
       }},
      {"copy onto a shorter target, binary bytes kept",
       [](const TempDir& d) {
         // The length is given because the text starts with a NUL byte, at which a plain C string
         // would end. It is four bytes, NUL, CR, LF and 0xff, plus the four of "tail".
         d.Write("a.bin", std::string("\0\r\n\xff"
                                      "tail",
                                      8));
         d.Write("b.bin", "x");
       },
       "FILE COPY, a.bin, b.bin\r\n", "exit: 0\n",
       [](const TempDir& d) {
         EXPECT_EQ(d.Read("b.bin"), std::string("\0\r\n\xff"
                                                "tail",
                                                8));
       }},
      {"copy of a large file into another directory, old-style backslash names",
       [](const TempDir& d) {
         fs::create_directory(d.File("sub"));
         std::string big;
         // The letters repeat every 26 bytes, so a block copied to the wrong place usually shows:
         // a shift of 4096 bytes moves the alphabet by 14 letters.
         for (int i = 0; i < 200000; ++i) big += static_cast<char>('a' + i % 26);
         d.Write("big.txt", big);
       },
       "file Copy, big.txt, sub\\copy.txt\r\n", "exit: 0\n",
       [](const TempDir& d) { EXPECT_EQ(d.Read("sub/copy.txt"), d.Read("big.txt")); }},
      {"delete removes the file and the run goes on",
       [](const TempDir& d) { d.Write("a.txt", "x"); },
       "file delete, a.txt\r\ninfo @file(a.txt)\r\n", "info: -1\nexit: 0\n",
       [](const TempDir& d) { EXPECT_FALSE(fs::exists(d.File("a.txt"))); }},
      {"rename moves the file into another directory and the run goes on",
       [](const TempDir& d) {
         d.Write("a.txt", "alpha");
         fs::create_directory(d.File("sub"));
       },
       "file rename, a.txt, sub/b.txt\r\ninfo moved\r\n", "info: moved\nexit: 0\n",
       [](const TempDir& d) {
         EXPECT_FALSE(fs::exists(d.File("a.txt")));
         EXPECT_EQ(d.Read("sub/b.txt"), "alpha");
       }},
  });
}

// Two kinds of failure appear here. A file operation that fails gives an "application-error" line
// and exit 1, and the rest of the script does not run: "info after" is not printed. A wrong
// command gives an "error" line with its script line number and exit 0. A target of blanks alone
// counts as missing.
TEST(FileCommand, Errors) {
  const auto intact = [](std::string name, std::string bytes) {
    // Captured by value: the returned check runs long after the parameters of the outer lambda are
    // gone.
    return [=](const TempDir& d) { EXPECT_EQ(d.Read(name), bytes); };
  };
  // Each row follows the field order of Case: title, prepare, script, transcript, check. A nullptr
  // makes an empty function, which RunCases skips.
  RunCases({
      {"delete of a missing file", nullptr, "file delete, none.txt\r\ninfo after\r\n",
       "application-error: File not found\nexit: 1\n", nullptr},
      {"delete of a read-only file, whoever runs it",
       [](const TempDir& d) { MakeReadOnly(d.Write("a.txt", "keep")); }, "file delete, a.txt\r\n",
       "application-error: File access denied\nexit: 1\n", intact("a.txt", "keep")},
      {"delete of a directory", [](const TempDir& d) { fs::create_directory(d.File("sub")); },
       "file delete, sub\r\n", "application-error: File access denied\nexit: 1\n",
       [](const TempDir& d) { EXPECT_TRUE(fs::is_directory(d.File("sub"))); }},
      {"rename onto an existing target leaves both as they were",
       [](const TempDir& d) {
         d.Write("a.txt", "alpha");
         d.Write("b.txt", "beta");
       },
       "file rename, a.txt, b.txt\r\n", "application-error: I/O error 183\nexit: 1\n",
       [](const TempDir& d) {
         // POSIX rename by itself replaces an existing file without an error, so both contents are
         // read back to show that the refusal came before any change.
         EXPECT_EQ(d.Read("a.txt"), "alpha");
         EXPECT_EQ(d.Read("b.txt"), "beta");
       }},
      {"rename of a missing file", nullptr, "file rename, none.txt, b.txt\r\n",
       "application-error: File not found\nexit: 1\n", nullptr},
      {"copy of a missing source creates nothing", nullptr, "file copy, none.txt, b.txt\r\n",
       "application-error: File not found\nexit: 1\n",
       [](const TempDir& d) { EXPECT_EQ(Entries(d.path()), std::vector<std::string>{"test.zr"}); }},
      {"copy onto a read-only target leaves it as it was",
       [](const TempDir& d) {
         d.Write("a.txt", "new");
         // The old content is longer than the new, so even a target that was only cut or partly
         // overwritten would be noticed.
         MakeReadOnly(d.Write("b.txt", "old and longer"));
       },
       "file copy, a.txt, b.txt\r\n", "application-error: File access denied\nexit: 1\n",
       [](const TempDir& d) {
         EXPECT_EQ(d.Read("b.txt"), "old and longer");
         // The refused copy must not leave its temporary file behind either.
         EXPECT_EQ(Entries(d.path()), (std::vector<std::string>{"a.txt", "b.txt", "test.zr"}));
       }},
      {"copy of a directory leaves the target as it was",
       [](const TempDir& d) {
         fs::create_directory(d.File("sub"));
         d.Write("b.txt", "old");
       },
       "file copy, sub, b.txt\r\n", "application-error: File access denied\nexit: 1\n",
       intact("b.txt", "old")},
      {"copy into a missing directory", [](const TempDir& d) { d.Write("a.txt", "x"); },
       "file copy, a.txt, none/b.txt\r\n", kMissingDirectory, nullptr},
      {"copy without a target", [](const TempDir& d) { d.Write("a.txt", "x"); },
       "file copy, a.txt\r\n", "error: ERROR - File requires parameters\\r\\nLine: 1\nexit: 0\n",
       nullptr},
      {"rename without a target", [](const TempDir& d) { d.Write("a.txt", "x"); },
       "info first\r\nfile rename, a.txt,   \r\n",
       "info: first\nerror: ERROR - File requires parameters\\r\\nLine: 2\nexit: 0\n",
       intact("a.txt", "x")},
      {"no source", nullptr, "file delete\r\n",
       "error: ERROR - File requires parameters\\r\\nLine: 1\nexit: 0\n", nullptr},
      {"no subcommand", nullptr, "file , a.txt, b.txt\r\n",
       "error: ERROR - File requires parameters\\r\\nLine: 1\nexit: 0\n", nullptr},
      {"an unknown subcommand, lower-cased in the message", nullptr, "file MOVE, a.txt, b.txt\r\n",
       "error: ERROR - Unknown File command \"move\"\\r\\nLine: 1\nexit: 0\n", nullptr},
  });
}

// Unlike "file", this command passes over an unknown subcommand in silence, and the script goes
// on. Creating a directory does not create its missing parent, and deleting one does not delete
// what it holds.
TEST(DirectoryCommand, SubcommandsAndErrors) {
  RunCases({
      {"create, change into it, and relative names follow", nullptr,
       "directory create, sub\r\ndirectory CHANGE, sub\r\nfile copy, ..\\test.zr, copy.zr\r\ninfo "
       "@file(copy.zr)\r\n",
       "info: -10\nexit: 0\n",
       [](const TempDir& d) { EXPECT_TRUE(fs::exists(d.File("sub/copy.zr"))); }},
      {"delete removes an empty directory",
       [](const TempDir& d) { fs::create_directory(d.File("sub")); },
       "directory Delete, sub\r\ninfo gone\r\n", "info: gone\nexit: 0\n",
       [](const TempDir& d) { EXPECT_FALSE(fs::exists(d.File("sub"))); }},
      {"create of an existing directory",
       [](const TempDir& d) { fs::create_directory(d.File("sub")); }, "directory create, sub\r\n",
       "application-error: I/O error 183\nexit: 1\n", nullptr},
      {"create without its parent", nullptr, "directory create, none/sub\r\n", kMissingDirectory,
       nullptr},
      {"delete of a directory that holds a file",
       [](const TempDir& d) {
         fs::create_directory(d.File("sub"));
         // This file makes the directory non-empty, which is what error 145 reports. The check
         // then reads it back, since a recursive delete would have taken it too.
         d.Write("sub/a.txt", "x");
       },
       "directory delete, sub\r\n", "application-error: I/O error 145\nexit: 1\n",
       [](const TempDir& d) { EXPECT_EQ(d.Read("sub/a.txt"), "x"); }},
      {"delete of a missing directory", nullptr, "directory delete, none\r\n",
       "application-error: File not found\nexit: 1\n", nullptr},
      {"change to a missing directory", nullptr, "directory change, none\r\n",
       "application-error: File not found\nexit: 1\n", nullptr},
      {"an unknown subcommand does nothing",
       [](const TempDir& d) { fs::create_directory(d.File("sub")); },
       "directory remove, sub\r\ninfo still here\r\n", "info: still here\nexit: 0\n",
       [](const TempDir& d) { EXPECT_TRUE(fs::is_directory(d.File("sub"))); }},
      {"no path", nullptr, "directory create\r\n",
       "error: ERROR - Directory requires parameters\\r\\nLine: 1\nexit: 0\n", nullptr},
      {"no subcommand", nullptr, "directory , sub\r\n",
       "error: ERROR - Directory requires parameters\\r\\nLine: 1\nexit: 0\n", nullptr},
  });
}

// The POSIX file layer itself, called directly.
#ifndef _WIN32

std::string FailureOf(const std::function<void()>& operation) {
  // Only a PlatformError is turned into text; another exception passes on to the test framework.
  // An operation that succeeds gives "(no error)", so a comparison with an expected message fails
  // readably.
  try {
    operation();
  } catch (const PlatformError& e) {
    return e.Message();
  }
  return "(no error)";
}

TEST(PosixFiles, ReadOnlyAttributeComesFromTheOwnerWriteBit) {
  TempDir dir;
  PosixFiles files;
  const std::string file = dir.Write("a.txt", "x");
  EXPECT_FALSE(files.IsReadOnly(file));
  files.SetReadOnly(file, true);
  EXPECT_TRUE(files.IsReadOnly(file));
  // On POSIX, removing a name needs write permission on the directory and not on the file, so the
  // system call alone would succeed here. The refusal has to come from the file layer's own look
  // at the attribute.
  EXPECT_EQ(FailureOf([&] { files.DeleteFile(file); }), "File access denied");
  files.SetReadOnly(file, false);
  EXPECT_FALSE(files.IsReadOnly(file));
  files.DeleteFile(file);
  EXPECT_FALSE(fs::exists(file));
}

TEST(PosixFiles, CopyWritesThroughALinkAndKeepsTheTargetsPermissions) {
  TempDir dir;
  PosixFiles files;
  dir.Write("a.txt", "new");
  const std::string real = dir.Write("real.txt", "old longer text");
  // Under the common umask 022 a newly made file would get 0644, so 0640 tells kept permissions
  // from fresh ones.
  ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
  // The relative target is resolved from the link's own directory, not from the working directory
  // of the test.
  fs::create_symlink("real.txt", dir.File("link.txt"));
  files.CopyFile(dir.File("a.txt"), dir.File("link.txt"));
  // Renaming a temporary file over the name given would replace the link itself with a plain file
  // and leave real.txt with its old text.
  EXPECT_TRUE(fs::is_symlink(dir.File("link.txt")));
  EXPECT_EQ(dir.Read("real.txt"), "new");
  struct stat st {};
  ASSERT_EQ(::stat(real.c_str(), &st), 0);
  // The mask removes the file type bits that st_mode also carries: a regular file with 0640 has
  // 0100640 there.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// A copy onto the file itself, under any of its names (a hard link too), leaves the file
// as it is: the same file, not a new one in its place.
TEST(PosixFiles, ACopyOntoItselfLeavesTheFileAsItIs) {
  TempDir dir;
  PosixFiles files;
  const std::string a = dir.Write("a.txt", "same bytes");
  fs::create_directory(dir.File("sub"));
  // A hard link is a second name for the same inode, so comparing the path texts cannot reveal
  // that source and target are one file.
  ASSERT_EQ(::link(a.c_str(), dir.File("hard.txt").c_str()), 0);
  struct stat before {};
  ASSERT_EQ(::stat(a.c_str(), &before), 0);
  // "sub" has to exist for the names that pass through it to resolve. To POSIX a backslash is an
  // ordinary character in a name, so that spelling depends on the file layer's own conversion.
  for (const std::string& name : {a, dir.File("./a.txt"), dir.File("sub/../a.txt"),
                                  dir.File("sub\\..\\a.txt"), dir.File("hard.txt")}) {
    SCOPED_TRACE(name);
    files.CopyFile(a, name);
    struct stat after {};
    ASSERT_EQ(::stat(a.c_str(), &after), 0);
    // Equal bytes would not be enough: a copy renamed into place has the same content but another
    // inode, and would part a.txt from hard.txt.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(dir.Read("a.txt"), "same bytes");
  }
  EXPECT_EQ(dir.Read("hard.txt"), "same bytes");
}

TEST(PosixFiles, RenameKeepsAnExistingDirectoryTarget) {
  TempDir dir;
  PosixFiles files;
  dir.Write("a.txt", "x");
  fs::create_directory(dir.File("sub"));
  // For a file renamed onto a directory, POSIX rename reports EISDIR. The expected message is the
  // one for an existing target, the same as when the target is a file.
  EXPECT_EQ(FailureOf([&] { files.RenameFile(dir.File("a.txt"), dir.File("sub")); }),
            "I/O error 183");
  EXPECT_TRUE(fs::is_directory(dir.File("sub")));
}

TEST(PosixFiles, NameWithANulByteIsRefusedNotCut) {
  TempDir dir;
  PosixFiles files;
  const std::string keep = dir.Write("keep.txt", "x");
  // The count of 5 takes in the NUL and ".bak". Passed on as a C string, the name would end at the
  // NUL and mean keep.txt.
  const std::string cut = keep + std::string("\0.bak", 5);
  // The bad name stands as the source, the target and a directory in turn. Nothing in this test
  // writes test.zr, so the copy also shows that the bad target name is reported rather than a
  // missing source.
  for (const auto& operation : std::vector<std::function<void()>>{
           [&] { files.DeleteFile(cut); },
           [&] { files.RenameFile(cut, dir.File("other.txt")); },
           [&] { files.CopyFile(dir.File("test.zr"), cut); },
           [&] { files.RemoveDirectory(dir.path() + std::string("\0x", 2)); },
       })
    EXPECT_EQ(FailureOf(operation), "Invalid filename");
  EXPECT_EQ(dir.Read("keep.txt"), "x");
  // Exists answers false instead of raising an error. A name cut at the NUL would find keep.txt
  // and give true.
  EXPECT_FALSE(files.Exists(cut));
  EXPECT_TRUE(fs::is_directory(dir.path()));
}

// Runs [operation] on another thread; when it has not ended after a few seconds it is
// waiting for a writer, so [fifo] gets one and the test fails instead of hanging.
std::string FailureWithin(const std::string& fifo, const std::function<void()>& operation) {
  // The launch policy matters: a deferred task would not start until get(), and wait_for would
  // never report a timeout.
  auto done = std::async(std::launch::async, [&] { return FailureOf(operation); });
  if (done.wait_for(std::chrono::seconds(5)) == std::future_status::timeout) {
    ADD_FAILURE() << "waited for " << fifo;
    // Opening the fifo for writing releases a reader blocked in its open, and closing it again
    // gives that reader the end of the file.
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    if (writer >= 0) ::close(writer);
  }
  // Waits for the thread to end, which also keeps the references captured by the task valid for as
  // long as it runs.
  return done.get();
}

// Every file read goes to the end of the file whatever size the system reports, and what
// is no regular file is refused at once with the open error.
TEST(PosixFiles, ReadsAreNotMisledByTheReportedSizeNorHeldByAFifo) {
  TempDir dir;
  PosixFiles files;
  const std::string fifo = dir.File("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  // The same fifo gives two messages: reading a text names the file that could not be opened,
  // while a copy reports the access error of the "file" command.
  EXPECT_EQ(FailureWithin(fifo, [&] { files.ReadFile(fifo); }), "Cannot open file " + fifo);
  EXPECT_EQ(FailureWithin(fifo, [&] { files.CopyFile(fifo, dir.File("copy")); }),
            "File access denied");
  EXPECT_EQ(FailureOf([&] { files.ReadFile("/dev/null"); }), "Cannot open file /dev/null");
  EXPECT_EQ(FailureOf([&] { files.ReadFile(dir.path()); }), "Cannot open file " + dir.path());

  // /proc reports a size of 0 for files that have content.
  struct stat st {};
  ASSERT_EQ(::stat("/proc/self/status", &st), 0);
  // Checks the premise of the next step: a reader that trusted this size would return an empty
  // text.
  ASSERT_EQ(st.st_size, 0);
  EXPECT_NE(files.ReadFile("/proc/self/status").find("Name:"), std::string::npos);
  const std::string big(300000, 'b');
  EXPECT_EQ(files.ReadFile(dir.Write("big", big)), big);
  // Here the reported size of 0 is true, and the result is an empty text, not an error.
  EXPECT_EQ(files.ReadFile(dir.Write("empty", "")), "");

  // A file longer than the longest text is refused before it is read.
  const std::string huge = dir.Write("huge", "");
  // Lengthens the file by its size alone, with no content written. The cast comes before the
  // addition, so the sum is formed in off_t.
  ASSERT_EQ(::truncate(huge.c_str(), static_cast<off_t>(kLongestText) + 1), 0);
  EXPECT_EQ(FailureOf([&] { files.ReadFile(huge); }), "Text too long");
}

TEST(ListLoadfile, LoadsAFileOfReportedSizeZeroAndRefusesAFifo) {
  TempDir dir;
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0666), 0);
  // The status file has more than three lines, so the count passes the comparison; a list filled
  // by the reported size would be empty.
  EXPECT_EQ(test::TranscriptIn(dir,
                               "list v, create\n"
                               "list v, loadfile, /proc/self/status\n"
                               "info @greater(@count(v), 3)\n"),
            "info: -10\nexit: 0\n");
  std::string transcript;
  // The returned text is not needed, because the runner puts the failure into the transcript.
  // FailureWithin returns only after the thread has ended, so the transcript can be read
  // afterwards without a lock.
  FailureWithin(dir.File("fifo"), [&] {
    transcript = test::TranscriptIn(dir, "list v, create\nlist v, loadfile, fifo\ninfo no\n");
  });
  EXPECT_EQ(transcript, "application-error: Cannot open file fifo\nexit: 1\n");
}

// The permission bits of the files the runtime makes: plain files 0666 and programs 0777,
// both less the umask.
TEST(PosixFiles, NewFilesArePlainUnlessTheyAreProgramsLessTheUmask) {
  TempDir dir;
  PosixFiles files;
  // The umask belongs to the whole process, so the old value is kept to be put back before the
  // modes are compared.
  const mode_t old = ::umask(027);
  const auto mode = [](const std::string& path) {
    struct stat st {};
    // A non-fatal check, because the fatal ones can only be used in a function that returns
    // nothing.
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
  };
  files.WriteFile(dir.File("plain"), "x");
  files.WriteExecutable(dir.File("program"), "x");
  ::umask(022);
  files.WriteFile(dir.File("plain2"), "x");
  files.WriteExecutable(dir.File("program2"), "x");
  // A program written over a plain file becomes executable by whoever may read it.
  ASSERT_EQ(::chmod(dir.File("plain2").c_str(), 0640), 0);
  files.WriteExecutable(dir.File("plain2"), "y");
  ::umask(old);
  // 0666 less 027 is 0640, and 0777 less 027 is 0750.
  EXPECT_EQ(mode(dir.File("plain")), 0640u);
  EXPECT_EQ(mode(dir.File("program")), 0750u);
  // Written under the second umask: 0777 less 022 is 0755.
  EXPECT_EQ(mode(dir.File("program2")), 0755u);
  // Execute permission follows read permission: from 0640 the owner's 6 becomes 7, the group's 4
  // becomes 5, and the others, who may not read, stay at 0.
  EXPECT_EQ(mode(dir.File("plain2")), 0750u);
  EXPECT_EQ(dir.Read("plain2"), "y");
}

TEST(PosixFiles, ErrorCodesMapOntoTheLanguagesMessages) {
  struct Row {
    int error;
    std::string message;
  };
  // Errors without a message of their own become "I/O error" and a number. An existing target and
  // a non-empty directory get the Windows numbers 183 and 145, so scripts see the same text on
  // both systems; EXDEV keeps its own number.
  for (const Row& row : std::vector<Row>{{ENOENT, "File not found"},
                                         {ENOTDIR, "Invalid filename"},
                                         {ENAMETOOLONG, "Invalid filename"},
                                         {EMFILE, "Too many open files"},
                                         {EACCES, "File access denied"},
                                         {EROFS, "File access denied"},
                                         {ENOSPC, "Disk full"},
                                         {EEXIST, "I/O error 183"},
                                         {ENOTEMPTY, "I/O error 145"},
                                         {EXDEV, "I/O error 18"}})
    EXPECT_EQ(FailureOf([&] { ThrowIoError(row.error); }), row.message) << row.error;
}

#endif  // _WIN32

}  // namespace
}  // namespace zr
