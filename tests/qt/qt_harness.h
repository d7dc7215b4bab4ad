// What the Qt widget tests share: a temporary directory, a whole runtime on the Qt toolkit
// that runs a script in-process, the widgets of the window, and answering a modal box from
// a timer while the code under test waits in it.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "interpreter/state.h"
#include "platform/platform.h"
#include "platform/posix/posix_platform.h"
#include "platform/toolkit.h"
#include "tests/common/temp_dir.h"

namespace zr::qttest {

using test::TempDir;

// The runtime of zr on the Qt toolkit with the POSIX services, as the program entry builds
// it, around one script file in a temporary directory.
class Runtime {
 public:
  Runtime();
  ~Runtime();

  // Writes [script] as the script file and runs the program entry up to the event loop:
  // the first run, then the window shown. The exit status when the program has ended.
  std::optional<int> Start(const std::string& script);

  Toolkit& toolkit() { return *toolkit_; }
  const TempDir& dir() const { return dir_; }
  // The control named [name] (exactly), or nullptr.
  Control* ControlNamed(const std::string& name) const;

 private:
  TempDir dir_;
  PosixFiles files_;
  PosixIniFiles ini_;
  PosixShell shell_;
  PosixProcess process_;
  PosixClock clock_;
  std::unique_ptr<Toolkit> toolkit_;
  std::unique_ptr<Platform> platform_;
  std::unique_ptr<Interpreter> interpreter_;
  std::string oldDirectory_;
};

// The dialog window of the toolkit that exists now.
QWidget* ZrWindow();
// The widget of the control named [name] on the window, of type [W].
template <typename W>
W* Widget(const char* name) {
  QWidget* window = ZrWindow();
  return window == nullptr ? nullptr : window->findChild<W*>(QString::fromLatin1(name));
}

// Runs [act] on the modal widget once one is shown: call it before the code that shows the
// box. Gives up after a few seconds and ends every modal widget it then finds.
void WhenModal(std::function<void(QWidget*)> act);
// Handles pending events and deferred deletions.
void Settle();

}  // namespace zr::qttest

// QStrings in test failures read as text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE
