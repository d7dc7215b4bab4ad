// Script errors, and the one function through which every way of ending a run early reaches
// the user: the first run, button runs and the start-up sequence all go through it.
#include "interpreter/errors.h"

#include <exception>
#include <new>

#include "interpreter/text.h"

namespace zr {

namespace {

// A platform error shows its [message] as [place] says: the toolkit's own box in a button's
// run, after which the program goes on, or the "Application Error" box, after which it ends
// with status 1.
std::optional<int> PlatformFailure(Toolkit& toolkit, RunPlace place, const std::string& message) {
  if (place == RunPlace::ButtonRun) {
    toolkit.ShowPlatformError(message);
    return std::nullopt;
  }
  toolkit.ShowApplicationError(message);
  return 1;
}

}  // namespace

void ReportError(const Interpreter& in, std::string_view message) {
  throw ScriptError(std::string(message), in.state.CurrentLine);
}

std::string ScriptErrorText(const ScriptError& error) {
  return error.Message() + "\r\nLine: " + DecimalText(std::int64_t{error.Line()} + 1);
}

std::optional<int> RunStep(Interpreter& in, RunPlace place, const std::function<void()>& step) {
  Toolkit& toolkit = in.platform.toolkit;
  try {
    step();
    return std::nullopt;
  } catch (const ScriptError& error) {
    toolkit.ShowMessage(BoxKind::Error, ScriptErrorText(error));
    return 0;
  } catch (const PlatformError& error) {
    return PlatformFailure(toolkit, place, error.Message());
  } catch (const std::bad_alloc&) {
    return PlatformFailure(toolkit, place, "Out of memory");
  } catch (const std::exception& error) {
    return PlatformFailure(toolkit, place, error.what());
  } catch (const ProgramEnd& end) {
    return end.status;
  }
}

}  // namespace zr
