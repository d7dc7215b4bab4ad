// The yardstick for zr's start-up: the smallest Qt Widgets program that shows a window like
// the demo's. It ends right after the window's first paint.
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

namespace {

// Ends the program once the window it watches has painted, after the paint.
class FirstPaint : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !seen_) {
      seen_ = true;
      QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool seen_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("minimal"));
  window.setFixedSize(330, 250);

  auto* label = new QLabel(QStringLiteral("Welcome to the minimal program"), &window);
  label->setGeometry(70, 14, 250, 20);
  auto* list = new QListWidget(&window);
  list->addItems({QStringLiteral("Program files"), QStringLiteral("Help and examples"),
                  QStringLiteral("Sample scripts")});
  list->setGeometry(10, 44, 210, 96);
  auto* button = new QPushButton(QStringLiteral("Install"), &window);
  button->setGeometry(230, 44, 90, 25);
  auto* check = new QCheckBox(QStringLiteral("Make a desktop shortcut"), &window);
  check->setGeometry(10, 146, 210, 20);
  check->setChecked(true);
  auto* edit = new QLineEdit(QStringLiteral("Ada"), &window);
  edit->setGeometry(10, 172, 210, 22);
  auto* bar = new QProgressBar(&window);
  bar->setGeometry(10, 204, 310, 20);
  bar->setValue(0);

  FirstPaint filter;
  window.installEventFilter(&filter);
  window.show();
  return app.exec();
}
