// The message box routine's own checks on its attribute, called directly: scripts reach the
// routine only with attributes the function dispatcher has already let through.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "functions/prompts.h"
#include "interpreter/errors.h"
#include "platform/headless/headless_toolkit.h"
#include "platform/native/native.h"

namespace zr {
namespace {

// The transcript of one call of the routine with [text] and [attribute], answered [answer].
std::string MsgboxTranscript(const std::string& text, const std::string& attribute,
                             const std::string& answer) {
  // Only this stream is returned, so whatever goes to err is not compared.
  std::ostringstream out, err;
  NativeFiles files;
  NativeIniFiles ini(files);
  HeadlessToolkit toolkit(out, err, files);
  HeadlessShell shell(toolkit);
  NativeProcess process(0, nullptr);
  NativeClock clock;
  Platform platform{files, ini, shell, process, clock, toolkit};
  Interpreter in(platform, ScriptSource{});
  // An empty answer queues nothing, which suits the cases that must fail before a box is shown.
  if (!answer.empty()) toolkit.QueueAnswer(answer);
  // When Msgbox raises an error the rest of the step is skipped, so the transcript has the error
  // line and no result line.
  RunStep(in, RunPlace::StartUp, [&] {
    const std::int32_t result = prompts::Msgbox(in, text, attribute);
    out << "result " << result << "\n";
  });
  return out.str();
}

TEST(Msgbox, AttributeChecksInTheirOrder) {
  struct Case {
    std::string text, attribute, answer, transcript;
  };
  // The first \\r\\n is backslashes and letters, the escaped form a transcript gives a message's
  // line break; only the final \n ends the line.
  const std::string line = "\\r\\nLine: 1\n";
  // An empty text or a blank attribute is reported first, so "" with "x" gets the three-parameters
  // message. Then the trimmed attribute must be two characters that pass as a number: "1", "123"
  // and "1a" fail here, while "-1" and ".3" pass and are refused as undefined. In "12" the 1
  // selects confirm and the 2 yesnocancel; "04" and "40" show that each place has its own range.
  const std::vector<Case> cases = {
      {"Go?", " 12 ", "no", "msgbox confirm yesnocancel: Go? -> no\nresult 4\n"},
      {" Go? ", "03", "yes", "msgbox error yesno:  Go?  -> yes\nresult 3\n"},
      {"", "00", "", "error: ERROR - @MSGBOX requires three parameters" + line},
      {"", "x", "", "error: ERROR - @MSGBOX requires three parameters" + line},
      {"Go?", "   ", "", "error: ERROR - @MSGBOX requires three parameters" + line},
      {"Go?", "1", "",
       "error: ERROR - @MSGBOX third parameter must be message box datatype" + line},
      {"Go?", "123", "",
       "error: ERROR - @MSGBOX third parameter must be message box datatype" + line},
      {"Go?", "1a", "",
       "error: ERROR - @MSGBOX third parameter must be message box datatype" + line},
      {"Go?", "-1", "", "error: ERROR - Message box type \"-1\" undefined" + line},
      {"Go?", "04", "", "error: ERROR - Message box type \"04\" undefined" + line},
      {"Go?", "40", "", "error: ERROR - Message box type \"40\" undefined" + line},
      {"Go?", ".3", "", "error: ERROR - Message box type \".3\" undefined" + line},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MsgboxTranscript(c.text, c.attribute, c.answer), c.transcript)
        << "[" << c.attribute << "]";
}

}  // namespace
}  // namespace zr
