// The preview's watch over the window: an event filter on the whole application that reads
// the mouse and the keys on the script's window before its widgets do, a status window that
// follows the script's window, a grid widget over the client area that the mouse passes
// through, and the window's place written to a file whenever it moves.
#include "platform/qt/qt_preview.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFile>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <iterator>
#include <vector>

#include "platform/qt/qt_toolkit.h"

namespace zr {

namespace {

// How long the window stands still before its place is written.
constexpr int kPlaceDelay = 100;
// The status line is at least this wide, in pixels.
constexpr int kStatusWidth = 360;
// Every this many pixels the grid's line is drawn stronger.
constexpr int kGridMajor = 50;

// A text that names files, in the encoding of file names.
QString Local(const std::string& text) {
  return QFile::decodeName(QByteArray(text.data(), static_cast<qsizetype>(text.size())));
}

// Lines every few pixels over the whole client area, at the script's coordinates: the
// line at x is the column of pixels x. The mouse goes through to the controls below.
class Grid : public QWidget {
 public:
  explicit Grid(QWidget* window) : QWidget(window) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
  }
  int spacing() const { return spacing_; }
  void setSpacing(int spacing) {
    spacing_ = spacing;
    cover();
    setVisible(spacing > 0);
    update();
  }
  // Covers the whole client area, over every control.
  void cover() {
    setGeometry(parentWidget()->rect());
    raise();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (spacing_ <= 0) return;
    QPainter painter(this);
    const QColor minor(0, 90, 200, 70), major(0, 90, 200, 150);
    for (int x = 0; x < width(); x += spacing_) {
      painter.setPen(x % kGridMajor == 0 ? major : minor);
      painter.drawLine(x, 0, x, height() - 1);
    }
    for (int y = 0; y < height(); y += spacing_) {
      painter.setPen(y % kGridMajor == 0 ? major : minor);
      painter.drawLine(0, y, width() - 1, y);
    }
  }

 private:
  int spacing_ = 0;
};

}  // namespace

class QtPreview::Watcher : public QObject {
 public:
  Watcher(const std::string& title, std::string placeFile, PreviewHooks hooks)
      : placeFile_(std::move(placeFile)), hooks_(std::move(hooks)) {
    status_ = std::make_unique<QWidget>(nullptr, Qt::Window);
    status_->setWindowTitle(Local(title));
    auto* layout = new QVBoxLayout(status_.get());
    layout->setContentsMargins(6, 4, 6, 4);
    place_ = new QLabel(status_.get());
    hint_ = new QLabel(status_.get());
    for (QLabel* label : {place_, hint_}) {
      label->setTextFormat(Qt::PlainText);
      layout->addWidget(label);
    }
    // Measured now, the status line's text has its fonts ready before the window needs them.
    ShowHint();
    status_->resize(kStatusWidth, status_->sizeHint().height());
    placeTimer_.setSingleShot(true);
    placeTimer_.setInterval(kPlaceDelay);
    QObject::connect(&placeTimer_, &QTimer::timeout, this, [this] { WritePlace(); });
    qApp->installEventFilter(this);
  }
  ~Watcher() override { qApp->removeEventFilter(this); }

  void Watch(Toolkit& toolkit) {
    toolkit_ = &toolkit;
    window_ = QtDialogWindow(toolkit);
    if (window_ == nullptr) return;
    grid_ = new Grid(window_);
    window_->setMouseTracking(true);
    FollowWindow();
    // The window's font, found and measured once now, is ready when the first run needs it.
    QFontMetrics(window_->font()).horizontalAdvance(QStringLiteral("zr"));
  }

  void Begin() {
    FollowWindow();
    status_->show();
  }

  // The place is the window frame's top-left corner, as "dialog create" places it.
  void Shown() {
    if (toolkit_ == nullptr || placeFile_.empty()) return;
    QFile file(QString::fromLocal8Bit(placeFile_.c_str()));
    if (!file.open(QIODevice::ReadOnly)) return;
    const QList<QByteArray> numbers = file.readAll().simplified().split(' ');
    bool leftOk = false, topOk = false;
    if (numbers.size() != 2) return;
    const int left = numbers[0].toInt(&leftOk), top = numbers[1].toInt(&topOk);
    if (!leftOk || !topOk) return;
    toolkit_->SetWindowLeft(left);
    toolkit_->SetWindowTop(top);
  }

  bool closed() const { return closed_; }
  int spacing() const { return grid_ ? grid_->spacing() : 0; }
  QWidget* status() const { return status_.get(); }
  std::string text() const {
    return (place_->text() + QLatin1Char('\n') + hint_->text()).toStdString();
  }

  int WaitAfterEnd(int status) {
    ended_ = true;
    place_->setText(QStringLiteral("The program has ended (exit status %1).").arg(status));
    hint_->setText(QStringLiteral("It runs again when the script is saved."));
    if (closed_) return 0;
    QEventLoop loop;
    waiting_ = &loop;
    loop.exec();
    waiting_ = nullptr;
    return 0;
  }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    auto* widget = object->isWidgetType() ? static_cast<QWidget*>(object) : nullptr;
    switch (event->type()) {
      case QEvent::MouseMove:
        if (OnWindow(widget)) ShowPlace(static_cast<QMouseEvent*>(event)->globalPosition());
        break;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (!OnWindow(widget) || (mouse->modifiers() & Qt::ControlModifier) == 0) break;
        // The click goes to no control: it only tells where the control was made.
        swallowRelease_ = true;
        if (const Control* control = ControlAt(mouse->globalPosition())) hooks_.jump(*control);
        return true;
      }
      case QEvent::MouseButtonRelease:
        if (swallowRelease_ && OnWindow(widget)) {
          swallowRelease_ = false;
          return true;
        }
        break;
      case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2 &&
            (OnWindow(widget) || (widget != nullptr && widget->window() == status_.get()))) {
          NextGrid();
          return true;
        }
        break;
      case QEvent::Leave:
        if (object == window_ && !ended_) ShowHint();
        break;
      case QEvent::Move:
        if (object == window_) {
          FollowWindow();
          placeTimer_.start();
        }
        break;
      case QEvent::Resize:
        if (object == window_) {
          FollowWindow();
          if (grid_) grid_->cover();
        }
        break;
      case QEvent::ChildAdded:
        // A control made later stands above the grid until the grid is raised again.
        if (object == window_ && grid_) grid_->raise();
        break;
      case QEvent::Close:
        if (object == window_ || object == status_.get()) Close(object == status_.get());
        break;
      default: break;
    }
    return false;
  }

 private:
  bool OnWindow(const QWidget* widget) const {
    return widget != nullptr && window_ != nullptr && widget->window() == window_;
  }

  // The control on top at [global], the screen's place of the mouse.
  const Control* ControlAt(QPointF global) const {
    if (toolkit_ == nullptr || window_ == nullptr) return nullptr;
    const QPoint at = window_->mapFromGlobal(global.toPoint());
    const std::vector<Control*> controls = toolkit_->Controls();
    for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
      const QWidget* widget = QtControlWidget(**it);
      if (widget != nullptr && widget->isVisibleTo(window_) && widget->geometry().contains(at))
        return *it;
    }
    return nullptr;
  }

  void ShowPlace(QPointF global) {
    if (ended_) return;
    const QPoint at = window_->mapFromGlobal(global.toPoint());
    QString text = QStringLiteral("top;left %1;%2").arg(at.y()).arg(at.x());
    if (const Control* control = ControlAt(global))
      text += QStringLiteral("   ") + Local(hooks_.describe(*control));
    place_->setText(text);
  }

  void ShowHint() {
    place_->setText(QStringLiteral("top;left"));
    const int spacing = grid_ ? grid_->spacing() : 0;
    hint_->setText((spacing > 0 ? QStringLiteral("F2: grid of %1 pixels").arg(spacing)
                                : QStringLiteral("F2: grid")) +
                   QStringLiteral("   Ctrl+click: print FILE:LINE of a control"));
  }

  void NextGrid() {
    if (!grid_) return;
    const auto end = std::end(kGridSpacings);
    const auto at = std::find(std::begin(kGridSpacings), end, grid_->spacing());
    int next = kGridSpacings[0];
    if (at != end) next = std::next(at) == end ? 0 : *std::next(at);
    grid_->setSpacing(next);
    if (!ended_) ShowHint();
  }

  // The status line stands under the window's frame, at least as wide.
  void FollowWindow() {
    if (window_ == nullptr) return;
    const QRect frame = window_->frameGeometry();
    status_->move(frame.left(), frame.bottom() + 1);
    status_->resize(std::max(kStatusWidth, frame.width()), status_->height());
  }

  void WritePlace() {
    if (placeFile_.empty() || window_ == nullptr || !window_->isVisible()) return;
    QSaveFile file(QString::fromLocal8Bit(placeFile_.c_str()));
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(QByteArray::number(window_->x()) + ' ' + QByteArray::number(window_->y()) + '\n');
    file.commit();
  }

  // The user closes the window or the status line: the preview is over.
  void Close(bool statusLine) {
    closed_ = true;
    if (statusLine && toolkit_ != nullptr) toolkit_->EndProgram(0);
    if (waiting_ != nullptr) waiting_->quit();
  }

  std::string placeFile_;
  PreviewHooks hooks_;
  Toolkit* toolkit_ = nullptr;
  QPointer<QWidget> window_;
  QPointer<Grid> grid_;
  std::unique_ptr<QWidget> status_;
  QLabel* place_ = nullptr;
  QLabel* hint_ = nullptr;
  QTimer placeTimer_;
  QEventLoop* waiting_ = nullptr;
  bool closed_ = false;
  bool ended_ = false;
  bool swallowRelease_ = false;
};

QtPreview::QtPreview(const std::string& title, std::string placeFile, PreviewHooks hooks)
    : watcher_(std::make_unique<Watcher>(title, std::move(placeFile), std::move(hooks))) {}

QtPreview::~QtPreview() = default;

void QtPreview::Watch(Toolkit& toolkit) { watcher_->Watch(toolkit); }
void QtPreview::Begin() { watcher_->Begin(); }
void QtPreview::Shown() { watcher_->Shown(); }
bool QtPreview::Closed() const { return watcher_->closed(); }
int QtPreview::WaitAfterEnd(int status) { return watcher_->WaitAfterEnd(status); }
std::string QtPreview::StatusText() const { return watcher_->text(); }
int QtPreview::GridSpacing() const { return watcher_->spacing(); }
QWidget* QtPreview::StatusWindow() const { return watcher_->status(); }

}  // namespace zr
