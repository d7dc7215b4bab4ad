// The shared parts of the Qt widget tests: temporary directories, the in-process runtime,
// finding the window, and answering modal boxes from a timer.
#include "tests/qt/qt_harness.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <QApplication>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/qt/qt_toolkit.h"
#include "run/program.h"

namespace zr::qttest {

namespace {

char kProgramName[] = "zr_qt_tests";
char* kArguments[] = {kProgramName, nullptr};
int kArgumentCount = 1;

}  // namespace

// Members are built in the order the class declares them: the services first, then the toolkit,
// then the platform that joins them. The current directory is noted so that a script which changes
// it does not affect later tests.
Runtime::Runtime()
    : ini_(files_),
      process_(kArgumentCount, kArguments),
      toolkit_(CreateQtToolkit(kArgumentCount, kArguments, files_)),
      platform_(
          std::make_unique<Platform>(Platform{files_, ini_, shell_, process_, clock_, *toolkit_})),
      oldDirectory_(std::filesystem::current_path().string()) {}

// Teardown runs from user to used: interpreter, platform, toolkit. The directory is restored
// before dir_ is destroyed, and the error code keeps the destructor from throwing.
Runtime::~Runtime() {
  interpreter_.reset();
  platform_.reset();
  toolkit_.reset();
  std::error_code ignored;
  std::filesystem::current_path(oldDirectory_, ignored);
}

// An empty result means the program has not ended and its window is ready for events.
std::optional<int> Runtime::Start(const std::string& script) {
  const std::string path = dir_.Write("test.zr", script);
  interpreter_ = std::make_unique<Interpreter>(*platform_, ScriptSource{path, false, false});
  return StartProgram(*interpreter_, StartupKind::Runner);
}

Control* Runtime::ControlNamed(const std::string& name) const {
  for (Control* control : toolkit_->Controls())
    if (control->Name() == name) return control;
  return nullptr;
}

QWidget* ZrWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->objectName() == QLatin1String("zr")) return widget;
  return nullptr;
}

// The timer looks every 5 ms and gives up with a test failure after 1000 tries, about five
// seconds. It is stopped before act runs, because act may start an event loop of its own, in which
// a live timer would fire again.
void WhenModal(std::function<void(QWidget*)> act) {
  auto* timer = new QTimer;
  auto tries = std::make_shared<int>(0);
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, tries, act = std::move(act)] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr && modal->isVisible()) {
      timer->stop();
      timer->deleteLater();
      act(modal);
    } else if (++*tries > 1000) {
      timer->stop();
      timer->deleteLater();
      ADD_FAILURE_AT(__FILE__, __LINE__);
    }
  });
  timer->start();
}

// processEvents alone can leave deferred deletions waiting, so they are sent explicitly; the
// second pass handles events those deletions caused.
void Settle() {
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace zr::qttest
