// The dialog window class Tzr, the progress gauge, the radio button of the window's one
// group, the list box and the text label with a mnemonic.
#include "platform/qt/qt_widgets.h"

#include <QCloseEvent>
#include <QPainter>
#include <algorithm>
#include <cstdint>

namespace zr {

// A window with a dialog frame: a caption bar with a close box and no other buttons. Its
// fixed size keeps the user from resizing it.
Tzr::Tzr()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {}

void Tzr::closeEvent(QCloseEvent* event) {
  event->accept();
  if (onClose) onClose();
}

bool Tzr::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::WindowActivate:
    case QEvent::PlatformSurface:
      if (onFrameChange) onFrameChange();
      break;
    default: break;
  }
  return handled;
}

void Tzr::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  if (onPainted) onPainted();
}

Gauge::Gauge(QWidget* parent) : QWidget(parent) {}

// The new value is drawn at once, in the middle of a run too, as a desktop gauge is. Qt's
// repaint of one widget paints every change waiting on its window: what the run changed
// before the gauge shows beside it. No event is taken meanwhile.
void Gauge::setValue(int value) {
  const int kept = std::clamp(value, 0, 100);
  if (kept == value_) return;
  value_ = kept;
  repaint();
}

void Gauge::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect outer = rect();
  if (outer.isEmpty()) return;
  painter.fillRect(outer, Qt::black);
  const QRect inner = outer.adjusted(1, 1, -1, -1);
  if (inner.isEmpty()) return;
  painter.fillRect(inner, Qt::white);
  const int filled = static_cast<int>(static_cast<std::int64_t>(inner.width()) * value_ / 100);
  const QRect bar(inner.left(), inner.top(), filled, inner.height());
  painter.fillRect(bar, Qt::black);

  const QString text = QString::number(value_) + QLatin1Char('%');
  painter.setClipRect(inner);
  painter.setPen(Qt::black);
  painter.drawText(inner, Qt::AlignCenter, text);
  if (filled > 0) {
    painter.setClipRect(bar);
    painter.setPen(Qt::white);
    painter.drawText(inner, Qt::AlignCenter, text);
  }
}

GroupRadioButton::GroupRadioButton(QWidget* parent) : QRadioButton(parent) {
  setAutoExclusive(false);
}

void GroupRadioButton::nextCheckState() {
  if (!isChecked()) setChecked(true);
}

ListBox::ListBox(QWidget* parent) : QListWidget(parent) {}

// Qt makes the first item the current one when the list takes the focus with none: the
// current item stays none while nothing is selected, so that no item looks chosen and the
// first Down moves to the first item.
void ListBox::focusInEvent(QFocusEvent* event) {
  QListWidget::focusInEvent(event);
  if (selectedItems().isEmpty() && currentIndex().isValid())
    selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

// Qt shows a label's mnemonic only while the label has a buddy: the label is its own, and
// its mnemonic is handled here.
TextLabel::TextLabel(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setWordWrap(false);
  setBuddy(this);
}

// The controls follow each other in the order of their creation.
bool TextLabel::event(QEvent* event) {
  if (event->type() != QEvent::Shortcut) return QLabel::event(event);
  for (QWidget* next = nextInFocusChain(); next != nullptr && next != this;
       next = next->nextInFocusChain()) {
    if (next->window() == window() && next->isVisible() && next->isEnabled() &&
        (next->focusPolicy() & Qt::TabFocus) != 0) {
      next->setFocus(Qt::ShortcutFocusReason);
      break;
    }
  }
  return true;
}

}  // namespace zr
