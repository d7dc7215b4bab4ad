// The script container: the byte substitution of stored lines, and how LoadScript cuts a
// script file into lines (line ends, NUL, the final line break), with real files.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "interpreter/state.h"
#include "platform/headless/fixed_clock.h"
#include "platform/headless/headless_toolkit.h"
#include "platform/native/native.h"
#include "platform/platform_error.h"
#include "startup/script.h"
#include "tests/unit/harness.h"

namespace zr {
namespace {

// The process of a runtime installed at [path]: LoadScript reads that file as its own.
class InstalledProcess : public Process {
 public:
  explicit InstalledProcess(std::string path) : path_(std::move(path)) {}
  std::string ExecutablePath() override { return path_; }
  std::vector<std::string> Arguments() override { return {}; }
  unsigned char RelaunchFlag() override { return 1; }

 private:
  std::string path_;
};

// The bytes that cut a script file into lines or end its text. A stored line holding one by
// accident would be split or cut short.
bool IsLineBreakOrNul(unsigned char byte) { return byte == 0 || byte == 10 || byte == 13; }

TEST(Scrambling, EveryOtherByteMapsOneToOneOutsideTheLineBreaksAndNul) {
  std::set<unsigned char> images;
  for (int b = 0; b < 256; ++b) {
    const unsigned char byte = static_cast<unsigned char>(b);
    const std::string stored = ScrambleLine(std::string(1, static_cast<char>(byte)));
    ASSERT_EQ(stored.size(), 1u);
    const unsigned char image = static_cast<unsigned char>(stored[0]);
    // The three excluded bytes never occur inside a line, so their images may be anything, as long
    // as the round trip and the count below hold.
    if (!IsLineBreakOrNul(byte)) {
      EXPECT_FALSE(IsLineBreakOrNul(image)) << "byte " << b;
    }
    images.insert(image);
    EXPECT_EQ(UnscrambleLine(stored), std::string(1, static_cast<char>(byte))) << "byte " << b;
  }
  // 256 inputs with 256 different images make the mapping one to one. As the 253 other bytes stay
  // clear of 0, 10 and 13, those three can only map among themselves.
  EXPECT_EQ(images.size(), 256u);
}

TEST(Scrambling, ALineKeepsItsLengthAndComesBack) {
  // Holds 253 different bytes: 1 to 255 without LF and CR.
  std::string every;
  for (int b = 1; b < 256; ++b)
    if (b != 10 && b != 13) every += static_cast<char>(b);
  for (const std::string& line : {std::string(), std::string("button ok;10;10;75;25;OK"), every}) {
    const std::string stored = ScrambleLine(line);
    EXPECT_EQ(stored.size(), line.size());
    // An empty line has no byte to change, so its stored form equals it.
    if (!line.empty()) {
      EXPECT_NE(stored, line);
    }
    EXPECT_EQ(UnscrambleLine(stored), line);
  }
}

// A runtime installed in a temporary directory, without a section, whose script file
// beside it the test writes.
class LoadScriptTest : public ::testing::Test {
 protected:
  // Writing the executable needs dir_ already built. Its text is split after "\x7f" because the E
  // of "ELF" would otherwise be read as another hex digit of the escape.
  LoadScriptTest()
      : process_(dir_.Write("setup",
                            "\x7f"
                            "ELF no section in here")),
        toolkit_(out_, out_, files_),
        shell_(toolkit_),
        platform_{files_, ini_, shell_, process_, clock_, toolkit_},
        in_(platform_, ScriptSource{dir_.File("setup.dll"), true, true}) {}

  // The lines LoadScript gives for a script file holding [stored].
  std::vector<std::string> Load(const std::string& stored) {
    dir_.Write("setup.dll", stored);
    // One interpreter serves several loads in a test, so lines of an earlier load must not mix
    // with the new ones.
    in_.state.ScriptLines.clear();
    LoadScript(in_);
    return in_.state.ScriptLines;
  }

  // Members are built in this order and hold references or paths from earlier ones: dir_ comes
  // before process_, toolkit_ before shell_, and platform_ before in_. Keep the order when adding
  // one.
  test::TempDir dir_;
  NativeFiles files_;
  NativeIniFiles ini_{files_};
  InstalledProcess process_;
  FixedClock clock_{LocalTime{}};
  std::ostringstream out_;
  HeadlessToolkit toolkit_;
  HeadlessShell shell_;
  Platform platform_;
  Interpreter in_;
};

TEST_F(LoadScriptTest, LineRules) {
  // Lines are scrambled one by one and the breaks added plain, since the file is cut at its raw
  // breaks.
  const std::string a = ScrambleLine("info one");
  const std::string b = ScrambleLine("info two");
  const std::string c = ScrambleLine("exit");
  using Lines = std::vector<std::string>;
  // A break ends a line and does not open another: a lone CR LF gives one empty line, an empty
  // file none. CR LF counts once, but LF CR twice, which leaves an empty line between.
  const struct {
    const char* rule;
    std::string stored;
    Lines lines;
  } cases[] = {
      {"CR LF", a + "\r\n" + b + "\r\n" + c + "\r\n", {"info one", "info two", "exit"}},
      {"LF only", a + "\n" + b + "\n" + c + "\n", {"info one", "info two", "exit"}},
      {"CR only", a + "\r" + b + "\r" + c + "\r", {"info one", "info two", "exit"}},
      {"mixed", a + "\r" + b + "\n" + c + "\r\n", {"info one", "info two", "exit"}},
      {"no final line break", a + "\r\n" + c, {"info one", "exit"}},
      {"LF CR is two breaks", a + "\n\r" + c, {"info one", "", "exit"}},
      {"blank lines stay", "\r\n" + a + "\r\n\r\n" + c + "\r\n", {"", "info one", "", "exit"}},
      {"NUL ends the text",
       a + "\r\n" + b + std::string(1, '\0') + "\r\n" + c,
       {"info one", "info two"}},
      {"NUL first", std::string(1, '\0') + a, {}},
      {"a lone break", "\r\n", {""}},
      {"empty file", "", {}},
  };
  // Here c is the case, hiding the scrambled "exit" above.
  for (const auto& c : cases) EXPECT_EQ(Load(c.stored), c.lines) << c.rule;
}

// The fixture writes only the executable, so setup.dll is missing unless Load is called.
TEST_F(LoadScriptTest, AMissingScriptFileEndsTheRunWithItsPath) {
  try {
    LoadScript(in_);
    FAIL() << "no error";
  } catch (const PlatformError& error) {
    EXPECT_EQ(error.Message(), "Cannot open file " + dir_.File("setup.dll"));
  }
}

// Both texts have eight characters, so a reload that compared only file sizes would miss the
// change.
TEST_F(LoadScriptTest, AChangedScriptFileCountsAtTheNextLoad) {
  EXPECT_EQ(Load(ScrambleLine("info old") + "\r\n"), std::vector<std::string>{"info old"});
  EXPECT_EQ(Load(ScrambleLine("info new") + "\r\n"), std::vector<std::string>{"info new"});
}

// Only the last dot of the base name starts the extension: "my.app.exe" keeps "my.app", and the
// dot in "/opt/app.d/" is left alone.
TEST(ScriptFileFor, TheBaseNameWithDllBesideTheExecutable) {
  const struct {
    const char* executable;
    const char* script;
  } cases[] = {
      {"/opt/app/setup.exe", "/opt/app/setup.dll"},
      {"/opt/app/my.app.exe", "/opt/app/my.app.dll"},
      {"/opt/app/setup", "/opt/app/setup.dll"},
      {"/opt/app.d/setup", "/opt/app.d/setup.dll"},
      {"setup", "setup.dll"},
      {"", ".dll"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ScriptFileFor(c.executable, "/\\"), c.script) << c.executable;
}

}  // namespace
}  // namespace zr
