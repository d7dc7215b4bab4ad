// The widgets of the Qt toolkit that Qt does not have as they are needed: the dialog window
// class Tzr, the progress gauge, a radio button that a click never unchecks, a list box
// that marks no item while none is selected, and a text label with a mnemonic.
#pragma once

#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QWidget>
#include <functional>

namespace zr {

// The one dialog window of a script. Closing it through its frame ends the program; every
// move, resize or show gives the toolkit a chance to learn the window manager's frame.
class Tzr : public QWidget {
  Q_OBJECT

 public:
  Tzr();

  // Runs when the user closes the window.
  std::function<void()> onClose;
  // Runs after a move, a resize, a show or a change of the window manager's frame.
  std::function<void()> onFrameChange;
  // Runs after the window has painted itself.
  std::function<void()> onPainted;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};

// A horizontal gauge: white inside a single black border, filled from the left in black to
// its value of 0 to 100 per cent, with the value and "%" written in the middle (white where
// it stands over the bar).
class Gauge : public QWidget {
  Q_OBJECT

 public:
  explicit Gauge(QWidget* parent);
  int value() const { return value_; }
  // Values below 0 show as 0, values above 100 as 100. The gauge is repainted at once, with
  // every change waiting on its window.
  void setValue(int value);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int value_ = 0;
};

// A radio button of the window's one group: a click checks it and never unchecks it; the
// window model unchecks the others.
class GroupRadioButton : public QRadioButton {
  Q_OBJECT

 public:
  explicit GroupRadioButton(QWidget* parent);

 protected:
  void nextCheckState() override;
};

// A list box that marks no item while none is selected: the focus shows as its frame alone,
// and the first Down selects the first item, as a desktop list box does.
class ListBox : public QListWidget {
  Q_OBJECT

 public:
  explicit ListBox(QWidget* parent);

 protected:
  void focusInEvent(QFocusEvent* event) override;
};

// A text label that shows "&" as a mnemonic, as the other captions do: the marked character
// is underlined, "&&" shows one "&". The mnemonic moves the focus to the next control of
// the window that takes the focus, as a desktop label does.
class TextLabel : public QLabel {
  Q_OBJECT

 public:
  explicit TextLabel(QWidget* parent);

 protected:
  bool event(QEvent* event) override;
};

}  // namespace zr
