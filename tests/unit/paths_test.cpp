// Taking file names apart: the directory part, the name part and the extension, with the
// Windows delimiters and with the POSIX ones, and the 255-character cut.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <filesystem>

#include "functions/paths.h"
#include "tests/common/by_platform.h"
#include "tests/unit/harness.h"

namespace zr {
namespace {

struct Case {
  std::string text;
  std::string path;
  std::string name;
  std::string ext;
};

void ExpectParts(const std::vector<Case>& cases, std::string_view delimiters) {
  for (const Case& c : cases) {
    EXPECT_EQ(paths::PathPart(c.text, delimiters), c.path) << "path of [" << c.text << "]";
    EXPECT_EQ(paths::NamePart(c.text, delimiters), c.name) << "name of [" << c.text << "]";
    EXPECT_EQ(paths::ExtPart(c.text, delimiters), c.ext) << "ext of [" << c.text << "]";
  }
}

TEST(Paths, WindowsDelimiters) {
  ExpectParts(
      {
          {"C:\\data\\report.txt", "C:\\data\\", "report.txt", ".txt"},
          {"report.txt", "", "report.txt", ".txt"},
          {"report", "", "report", ""},
          {"C:\\my.dir\\readme", "C:\\my.dir\\", "readme", ""},
          {"archive.tar.gz", "", "archive.tar.gz", ".gz"},
          {"C:notes.txt", "C:", "notes.txt", ".txt"},
          {"C:\\data\\", "C:\\data\\", "", ""},
          {"C:", "C:", "", ""},
          // The forward slash is an ordinary character here.
          {"a/b.txt", "", "a/b.txt", ".txt"},
      },
      "\\:");
}

TEST(Paths, PosixDelimiters) {
  ExpectParts(
      {
          {"/home/a/report.txt", "/home/a/", "report.txt", ".txt"},
          {"a/b.txt", "a/", "b.txt", ".txt"},
          {"data\\report.txt", "data\\", "report.txt", ".txt"},
          {"/home/a.b/readme", "/home/a.b/", "readme", ""},
          {"/", "/", "", ""},
          {".profile", "", ".profile", ".profile"},
          {"notes.", "", "notes.", "."},
          // The colon is no drive separator here.
          {"C:notes.txt", "", "C:notes.txt", ".txt"},
      },
      "/\\");
}

TEST(Paths, NameAndExtensionAreCutAt255) {
  const std::string longName(300, 'n');
  const std::string longDir = "/" + std::string(400, 'd') + "/";
  EXPECT_EQ(paths::NamePart(longDir + longName, "/\\"), std::string(255, 'n'));
  EXPECT_EQ(paths::NamePart(longDir + std::string(255, 'n'), "/\\"), std::string(255, 'n'));
  EXPECT_EQ(paths::ExtPart("a." + longName, "/\\"), "." + std::string(254, 'n'));
  // The directory part has no limit.
  EXPECT_EQ(paths::PathPart(longDir + longName, "/\\"), longDir);
}

// The functions as scripts call them: on POSIX "/" and "\\" split and ":" does not; on
// Windows "\\" and ":" split and "/" does not.
TEST(Paths, FunctionsUsePlatformDelimiters) {
  using test::ByPlatform;
  EXPECT_EQ(test::Eval("@path(/home/a/report.txt)"), ByPlatform("/home/a/", ""));
  EXPECT_EQ(test::Eval("@name(data\\report.txt)"), "report.txt");
  EXPECT_EQ(test::Eval("@name(C:notes.txt)"), ByPlatform("C:notes.txt", "notes.txt"));
  EXPECT_EQ(test::Eval("@path(C:notes.txt)"), ByPlatform("", "C:"));
  EXPECT_EQ(test::Eval("@ext(/home/a.b/readme)"), ByPlatform("", ".b/readme"));
  EXPECT_EQ(test::Eval("@ext(  archive.tar.gz  )"), ".gz");
}

TEST(Paths, MissingNames) {
  const auto error = [](const std::string& message) {
    return "error: " + message + "\\r\\nLine: 1";
  };
  EXPECT_EQ(test::Eval("@path()"), error("ERROR - @PATH requires string parameter"));
  EXPECT_EQ(test::Eval("@name()"), error("ERROR - @NAME requires string parameter"));
  EXPECT_EQ(test::Eval("@ext(\"   \")"), error("ERROR - @EXT requires string parameter"));
  EXPECT_EQ(test::Eval("@file()"), error("ERROR - @FILE requires filename parameter"));
}

// @name keeps the blanks of its text, @path and @ext trim them first.
TEST(Paths, NameIsNotTrimmed) {
  EXPECT_EQ(test::Transcript("%A = \"  a\\b c  \"\r\ninfo [@name(%A)] [@path(%A)]\r\n"
                             "%B = \"   \"\r\ninfo [@name(%B)]\r\ninfo [@path(%B)]\r\n"),
            "info: [b c  ] [a\\]\n"
            "info: [   ]\n"
            "error: ERROR - @PATH requires string parameter\\r\\nLine: 5\n"
            "exit: 0\n");
}

// @file against real entries beside the script: only a file counts, and a name that cannot
// be searched is simply not there.
TEST(Paths, FileFindsFilesOnly) {
  test::TempDir dir;
  dir.Write("report.txt", "x");
  std::filesystem::create_directory(dir.File("archive"));
  std::filesystem::create_directory(dir.File("aa-folder"));
  const std::string script =
      "info @file(report.txt) @file(" + dir.File("report.txt") +
      ") @file(sub\\..\\report.txt)\r\n"
      "info @file(archive) @file(missing.txt) @file(/no/such/dir/x.txt) @file(report.txt/x)\r\n"
      "info @file(*.txt) @file(a*) @file(r?port.*) @file(*.none)\r\n"
      "info @file(" +
      std::string(5000, 'n') + ")\r\n";
  std::filesystem::create_directory(dir.File("sub"));
  EXPECT_EQ(test::TranscriptIn(dir, script),
            "info: -10 -10 -10\n"
            "info: -1 -1 -1 -1\n"
            "info: -10 -1 -10 -1\n"
            "info: -1\n"
            "exit: 0\n");
}

TEST(Paths, CurdirIsTheScriptsDirectory) {
  test::TempDir dir;
  EXPECT_EQ(test::TranscriptIn(dir, "info @curdir()\r\n"),
            "info: " + std::filesystem::canonical(dir.path()).string() + "\nexit: 0\n");
}

}  // namespace
}  // namespace zr
