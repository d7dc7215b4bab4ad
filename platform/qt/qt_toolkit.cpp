// The Qt 6 Widgets toolkit: the window model mirrored in real widgets (one view per control,
// the toolkit itself as the window's view), the modal boxes and prompts, and the event loop.
#include "platform/qt/qt_toolkit.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QImageReader>
#include <QInputDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTranslator>
#include <QWindow>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/common/desktop_toolkit.h"
#include "platform/common/display_text.h"
#include "platform/common/flag_scope.h"
#include "platform/common/window_model.h"
#include "platform/platform_error.h"
#include "platform/qt/metafile.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_widgets.h"

namespace zr {

namespace {

// The window's font, as its stored description gives it.
constexpr int kFontPixelSize = 11;
// X11 coordinates are 16-bit: a window stands within these.
constexpr int kWindowCoordinateLimit = 32767;
// How long the packagers' switches wait for the first paint of the shown window, in
// milliseconds, before they act without it.
constexpr int kUnpaintedPatience = 10000;

int ClampedTo(std::int32_t value, int low, int high) {
  return static_cast<int>(std::clamp<std::int64_t>(value, low, high));
}
// A control's place: Qt's own limits keep every sum of coordinates within an int.
int ControlCoordinate(std::int32_t value) {
  return ClampedTo(value, -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}
int ControlExtent(std::int32_t value) { return ClampedTo(value, 0, QWIDGETSIZE_MAX); }

class QtToolkit;
class QtControlView;

// What a widget factory works with: the toolkit that takes a button's clicks, the control's
// model, the view that holds the widget, and the window that the widget stands on.
struct WidgetMaking {
  QtToolkit& toolkit;
  ControlModel& model;
  QtControlView& view;
  QWidget* window;
};
// Makes the widget of one kind and connects what the user does to it.
using WidgetFactory = QWidget* (*)(const WidgetMaking& making);

// One control as a real widget. It shows what the model holds and hands what the user
// changes back to the model.
class QtControlView : public ControlView {
 public:
  QtControlView(QtToolkit& toolkit, ControlModel& model, QWidget* window);
  ~QtControlView() override;

  void Refresh(const ControlModel& model, Change change) override;
  void RefreshItems(const ControlModel& model, ItemChange change, std::int32_t index) override;
  std::string ShowPicture(const std::string& path, PictureFormat format,
                          const std::string& bytes) override;
  Bounds LabelSize(const std::string& caption) override;
  QWidget* Widget() const { return widget_.data(); }

  // Connects [signal] of [widget] to [act], which runs for what the user does to the widget
  // and never for the view's own changes to it.
  template <typename W, typename Signal, typename Act>
  void OnUser(W* widget, Signal signal, Act act) {
    connections_.push_back(QObject::connect(widget, signal, widget, [this, act](auto... args) {
      if (!refreshing_) act(args...);
    }));
  }

 private:
  void ShowBounds(const ControlModel& model);
  void ShowCaption(const ControlModel& model);
  void ShowAccessibleName(const ControlModel& model);
  void ShowSelection(const ControlModel& model);

  QtToolkit& toolkit_;
  const ControlModel& model_;
  ControlKind kind_;
  QPointer<QWidget> widget_;
  // Set while the view changes its widget, so that the widget's signals are not taken for
  // the user's doing.
  bool refreshing_ = false;
  std::vector<QMetaObject::Connection> connections_;
};

class QtToolkit final : public DesktopToolkit, public WindowView {
 public:
  QtToolkit(int& argc, char** argv, Files& files);
  ~QtToolkit() override;

  void Refresh(const WindowModel& model, Change change) override;
  QWidget* DialogWidget() const { return window_.get(); }

 protected:
  std::unique_ptr<ControlView> MakeView(ControlModel& model) override;
  int RunEvents() override;
  void EndEvents(int status) override;
  void HandlePendingEvents() override;

  BoxResult RunBox(BoxKind icon, const std::string& title, const std::string& text,
                   BoxButtons buttons) override;
  std::optional<std::string> RunInputBox(const std::string& caption, const std::string& prompt,
                                         const std::string& fallback) override;
  std::optional<std::string> RunFileDialog(FileDialogKind kind, const std::string& filter,
                                           const std::string& title,
                                           const std::string& fileName) override;
  void BringToFront() override;
  void AwaitFirstPaint() override;
  std::string CaptureClientArea(std::int32_t& width, std::int32_t& height) override;
  std::string ExecutablePath() const override;
  std::string StreamText(const std::string& bytes) const override { return DisplayText(bytes); }

 private:
  void ShowBounds();
  void MoveWindow();
  void ShowClientSize();
  QMargins FrameMargins() const;
  void FrameMayHaveChanged();
  void Painted();
  QWidget* BoxOwner() const;

  // The arguments Qt starts with, which must outlive it: the program's own, with the name
  // of its window class.
  std::vector<std::string> qtArguments_;
  std::vector<char*> qtArgv_;
  int qtArgc_ = 0;
  std::unique_ptr<QApplication> ownApplication_;
  // Qt's own texts in the user's language.
  QTranslator translator_;
  std::unique_ptr<Tzr> window_;
  // The frame that the client size was last computed with.
  QMargins usedMargins_;
  std::array<QPointer<QFileDialog>, 2> fileDialogs_;
};

// --- the widgets of the nine kinds ---

QWidget* MakePicture(const WidgetMaking& making) {
  auto* label = new QLabel(making.window);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setScaledContents(false);
  return label;
}

// Enter on a focused button clicks it, as Space does.
QWidget* MakeButton(const WidgetMaking& making) {
  auto* button = new QPushButton(making.window);
  button->setAutoDefault(true);
  making.view.OnUser(
      button, &QPushButton::clicked,
      [&toolkit = making.toolkit, &model = making.model](bool) { toolkit.Click(model); });
  return button;
}

// A check box and a radio button hand the user's tick to the model alike.
template <typename Box>
QWidget* MakeCheckable(const WidgetMaking& making) {
  auto* box = new Box(making.window);
  making.view.OnUser(box, &QAbstractButton::toggled,
                     [&model = making.model](bool on) { model.SetChecked(on, Origin::User); });
  return box;
}

// What the user types reaches the model as its bytes.
void HandTypedText(const WidgetMaking& making, QLineEdit* field) {
  field->setMaxLength(std::numeric_limits<int>::max());
  making.view.OnUser(field, &QLineEdit::textChanged, [&model = making.model](const QString& text) {
    model.SetCaption(TypedText(text), Origin::User);
  });
}

QWidget* MakeCombo(const WidgetMaking& making) {
  auto* combo = new QComboBox(making.window);
  combo->setEditable(true);
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->setCompleter(nullptr);
  HandTypedText(making, combo->lineEdit());
  making.view.OnUser(combo, &QComboBox::currentIndexChanged, [&model = making.model](int index) {
    model.SetSelectedIndex(index, Origin::User);
  });
  return combo;
}

QWidget* MakeEdit(const WidgetMaking& making) {
  auto* edit = new QLineEdit(making.window);
  HandTypedText(making, edit);
  return edit;
}

// Every item stands on one line of the same height, as in the desktop's list box.
QWidget* MakeListBox(const WidgetMaking& making) {
  auto* list = new ListBox(making.window);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setUniformItemSizes(true);
  making.view.OnUser(list, &QListWidget::itemSelectionChanged, [list, &model = making.model] {
    const QList<QListWidgetItem*> selected = list->selectedItems();
    model.SetSelectedIndex(selected.isEmpty() ? -1 : list->row(selected.first()), Origin::User);
  });
  return list;
}

QWidget* MakeGauge(const WidgetMaking& making) { return new Gauge(making.window); }

QWidget* MakeLabel(const WidgetMaking& making) { return new TextLabel(making.window); }

// The factory of each kind, in the order of ControlKind.
constexpr std::array<WidgetFactory, kControlKindCount> kWidgetFactories = {
    MakePicture, MakeButton, MakeCheckable<QCheckBox>,        MakeCombo, MakeEdit,
    MakeListBox, MakeGauge,  MakeCheckable<GroupRadioButton>, MakeLabel};

// --- the views of the controls ---

// The wait cursor belongs to the window itself: a control shows its own cursor, or the
// arrow.
QtControlView::QtControlView(QtToolkit& toolkit, ControlModel& model, QWidget* window)
    : toolkit_(toolkit), model_(model), kind_(model.Kind()) {
  widget_ =
      kWidgetFactories[static_cast<size_t>(kind_)](WidgetMaking{toolkit, model, *this, window});
  if (!widget_->testAttribute(Qt::WA_SetCursor)) widget_->setCursor(Qt::ArrowCursor);
  FlagScope scope(refreshing_);
  ShowBounds(model);
  widget_->setEnabled(model.Enabled());
  widget_->setVisible(model.Visible());
}

// The widget goes at once, with its picture or items, so that a run that makes and clears
// controls over and over does not pile them up; only the button whose click is running
// goes later, since its run is inside its own signal.
QtControlView::~QtControlView() {
  for (const QMetaObject::Connection& connection : connections_) QObject::disconnect(connection);
  if (!widget_) return;
  widget_->hide();
  widget_->setObjectName(QString());
  if (toolkit_.Clicking() == &model_) {
    widget_->deleteLater();
  } else {
    delete widget_.data();
  }
}

void QtControlView::Refresh(const ControlModel& model, Change change) {
  if (!widget_) return;
  FlagScope scope(refreshing_);
  switch (change) {
    case Change::Name:
      widget_->setObjectName(ShownText(model.Name()));
      ShowAccessibleName(model);
      break;
    case Change::Bounds: ShowBounds(model); break;
    case Change::Visible: widget_->setVisible(model.Visible()); break;
    case Change::Enabled: widget_->setEnabled(model.Enabled()); break;
    case Change::Caption:
      ShowCaption(model);
      ShowAccessibleName(model);
      break;
    case Change::Checked:
      if (auto* button = qobject_cast<QAbstractButton*>(widget_.data()))
        button->setChecked(model.Checked());
      break;
    case Change::Progress:
      if (auto* gauge = qobject_cast<Gauge*>(widget_.data())) gauge->setValue(model.Progress());
      break;
    case Change::Picture:
      if (model.PictureFile().empty()) {
        if (auto* label = qobject_cast<QLabel*>(widget_.data())) label->clear();
      }
      break;
    case Change::Selection: ShowSelection(model); break;
    case Change::Focus: widget_->setFocus(Qt::OtherFocusReason); break;
    case Change::Cursor: break;
  }
}

// A one-line edit field and a drop-down combo box keep the height their style fixes, as
// desktop controls do; the model keeps the height the script gave.
void QtControlView::ShowBounds(const ControlModel& model) {
  const Bounds b = model.GetBounds();
  const bool fixedHeight = kind_ == ControlKind::Edit || kind_ == ControlKind::Combo;
  widget_->setGeometry(ControlCoordinate(b.left), ControlCoordinate(b.top), ControlExtent(b.width),
                       fixedHeight ? widget_->sizeHint().height() : ControlExtent(b.height));
}

// A screen reader names a control by its caption as shown, or by its name when it has no
// caption (an edit field's or combo box's text is its value, not its name).
void QtControlView::ShowAccessibleName(const ControlModel& model) {
  const bool captioned = kind_ == ControlKind::Button || kind_ == ControlKind::Check ||
                         kind_ == ControlKind::Radio || kind_ == ControlKind::Text;
  const std::string caption = captioned ? WithoutMnemonicMarks(model.Caption()) : std::string();
  widget_->setAccessibleName(ShownLines(caption.empty() ? model.Name() : caption));
}

void QtControlView::ShowCaption(const ControlModel& model) {
  switch (kind_) {
    case ControlKind::Button:
    case ControlKind::Check:
    case ControlKind::Radio:
      static_cast<QAbstractButton*>(widget_.data())->setText(ShownLines(model.Caption()));
      break;
    case ControlKind::Text:
      static_cast<QLabel*>(widget_.data())->setText(ShownLines(model.Caption()));
      break;
    case ControlKind::Edit:
      static_cast<QLineEdit*>(widget_.data())->setText(ShownText(model.Caption()));
      break;
    case ControlKind::Combo:
      static_cast<QComboBox*>(widget_.data())->setEditText(ShownText(model.Caption()));
      break;
    case ControlKind::Bitmap:
    case ControlKind::ListBox:
    case ControlKind::Progress: break;
  }
}

// One row changes, or every row at once; the widget's own selection then follows the
// model's again, and a combo box's text too, which Qt changes with its items.
void QtControlView::RefreshItems(const ControlModel& model, ItemChange change, std::int32_t index) {
  if (!widget_) return;
  FlagScope scope(refreshing_);
  auto* list = qobject_cast<QListWidget*>(widget_.data());
  auto* combo = qobject_cast<QComboBox*>(widget_.data());
  if (list == nullptr && combo == nullptr) return;
  const auto row = static_cast<int>(index);
  switch (change) {
    case ItemChange::Inserted:
      if (list) list->insertItem(row, ShownText(model.Item(index)));
      if (combo) combo->insertItem(row, ShownText(model.Item(index)));
      break;
    case ItemChange::Removed:
      if (list) delete list->takeItem(row);
      if (combo) combo->removeItem(row);
      break;
    case ItemChange::Replaced:
      if (list) list->item(row)->setText(ShownText(model.Item(index)));
      if (combo) combo->setItemText(row, ShownText(model.Item(index)));
      break;
    case ItemChange::Cleared:
    case ItemChange::AllReplaced: {
      QStringList items;
      items.reserve(model.ItemCount());
      for (std::int32_t i = 0; i < model.ItemCount(); ++i) items << ShownText(model.Item(i));
      if (list) {
        list->clear();
        list->addItems(items);
      }
      if (combo) {
        combo->clear();
        combo->addItems(items);
      }
      break;
    }
  }
  ShowSelection(model);
}

// The selection, and for a combo box its text, which choosing an item would overwrite.
void QtControlView::ShowSelection(const ControlModel& model) {
  const int index = model.SelectedIndex();
  if (auto* list = qobject_cast<QListWidget*>(widget_.data())) {
    if (index < 0 || index >= list->count()) {
      list->setCurrentItem(nullptr);
      list->clearSelection();
    } else {
      list->setCurrentRow(index);
    }
  } else if (auto* combo = qobject_cast<QComboBox*>(widget_.data())) {
    combo->setCurrentIndex(index < combo->count() ? index : -1);
    combo->setEditText(ShownText(model.Caption()));
  }
}

// A picture stands at its own size in the top-left corner; a part that does not fit the
// control is cut off.
std::string QtControlView::ShowPicture(const std::string& path, PictureFormat format,
                                       const std::string& bytes) {
  auto* label = qobject_cast<QLabel*>(widget_.data());
  if (label == nullptr) return {};
  std::optional<QImage> image;
  if (format == PictureFormat::WindowsMetafile || format == PictureFormat::EnhancedMetafile) {
    image = format == PictureFormat::WindowsMetafile ? DrawWindowsMetafile(bytes)
                                                     : DrawEnhancedMetafile(bytes);
    if (!image) return "Cannot draw metafile " + path;
  } else {
    // The format comes from the extension alone: no reader is asked to guess.
    QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    QImageReader reader(&buffer, format == PictureFormat::Icon ? "ico" : "bmp");
    reader.setAutoDetectImageFormat(false);
    QImage decoded = reader.read();
    if (decoded.isNull()) return "Cannot draw picture " + path;
    image = std::move(decoded);
  }
  label->setPixmap(QPixmap::fromImage(*image));
  return {};
}

// A text label measures its caption with its own font, as it shows it (a mnemonic's mark
// takes no room): the longest line wide, every line high, and one line for an empty caption.
Bounds QtControlView::LabelSize(const std::string& caption) {
  if (!widget_) return HeadlessLabelSize(caption);
  const QFontMetrics metrics(widget_->font());
  const QSize size = metrics.size(Qt::TextShowMnemonic, ShownLines(caption));
  Bounds bounds;
  bounds.width = size.width();
  bounds.height = std::max(size.height(), metrics.height());
  return bounds;
}

// --- the toolkit ---

// The window system knows the program by the name it shows for itself: both parts of its
// window class (the instance, which Qt takes from "-name", and the class) are that name.
QtToolkit::QtToolkit(int& argc, char** argv, Files& files) : DesktopToolkit(files) {
  if (QApplication::instance() == nullptr) {
    qtArguments_.emplace_back(argc > 0 ? argv[0] : "zr");
    qtArguments_.emplace_back("-name");
    qtArguments_.push_back(ProgramTitle());
    for (int i = 1; i < argc; ++i) qtArguments_.emplace_back(argv[i]);
    for (std::string& argument : qtArguments_) qtArgv_.push_back(argument.data());
    qtArgv_.push_back(nullptr);
    qtArgc_ = static_cast<int>(qtArguments_.size());
    ownApplication_ = std::make_unique<QApplication>(qtArgc_, qtArgv_.data());
  }
  QApplication::setQuitOnLastWindowClosed(false);
  QCoreApplication::setApplicationName(ShownText(ProgramTitle()));
  // The boxes' buttons and the dialogs speak the user's language where Qt's translations
  // for it are installed, as the system's own boxes do on Windows.
  if (translator_.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(&translator_);

  window_ = std::make_unique<Tzr>();
  window_->setObjectName(QStringLiteral("zr"));
  // The window's stored font is "MS Sans Serif"; where it is not installed, "Sans Serif" is
  // the desktop's default sans family wherever fontconfig answers. Qt tries them in turn.
  QFont font;
  font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Sans Serif")});
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(kFontPixelSize);
  window_->setFont(font);

  model_ = std::make_unique<WindowModel>(files);
  const WindowState& state = model_->State();
  window_->setWindowTitle(LiteralWindowTitle(ShownText(state.caption)));
  // The native window exists from the start, so that the frame is known as early as the
  // platform knows it.
  window_->winId();
  usedMargins_ = FrameMargins();
  MoveWindow();
  window_->setFixedSize(kInitialClientWidth, kInitialClientHeight);

  window_->onClose = [this] { EndProgram(0); };
  window_->onFrameChange = [this] { FrameMayHaveChanged(); };
  window_->onPainted = [this] { Painted(); };
  model_->SetView(this);
}

// The controls go before the window that holds their widgets, and their widgets before Qt.
QtToolkit::~QtToolkit() {
  QCoreApplication::removeTranslator(&translator_);
  model_->SetView(nullptr);
  model_.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  window_.reset();
  ownApplication_.reset();
}

std::unique_ptr<ControlView> QtToolkit::MakeView(ControlModel& model) {
  return std::make_unique<QtControlView>(*this, model, window_.get());
}

// The name is needed before Qt starts: the system tells it.
std::string QtToolkit::ExecutablePath() const {
  std::error_code failed;
  const std::filesystem::path own = std::filesystem::read_symlink("/proc/self/exe", failed);
  if (!failed) return own.string();
  return QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();
}

void QtToolkit::Refresh(const WindowModel& model, Change change) {
  const WindowState& state = model.State();
  switch (change) {
    case Change::Caption:
      window_->setWindowTitle(LiteralWindowTitle(ShownText(state.caption)));
      break;
    case Change::Visible: window_->setVisible(state.visible); break;
    case Change::Bounds: ShowBounds(); break;
    case Change::Cursor:
      if (state.waitCursor) {
        window_->setCursor(Qt::WaitCursor);
      } else {
        window_->unsetCursor();
      }
      break;
    // The window's name, place on the screen and focus need nothing drawn; the window has no
    // items, no tick, no progress and no picture.
    case Change::Name:
    case Change::Enabled:
    case Change::Checked:
    case Change::Progress:
    case Change::Picture:
    case Change::Selection:
    case Change::Focus: break;
  }
}

// The outer frame's top-left corner goes where the script says; the window manager places
// the frame (Qt asks it by the window's gravity). The client area follows the outer size.
void QtToolkit::ShowBounds() {
  MoveWindow();
  ShowClientSize();
}

// The outer frame's top-left corner, within the coordinates a window system can hold.
void QtToolkit::MoveWindow() {
  const Bounds b = model_->State().bounds;
  window_->move(ClampedTo(b.left, -kWindowCoordinateLimit, kWindowCoordinateLimit),
                ClampedTo(b.top, -kWindowCoordinateLimit, kWindowCoordinateLimit));
}

// The client area is the outer size less the frame; it is never larger than the screens
// together, as a window with a caption bar never is where scripts come from.
void QtToolkit::ShowClientSize() {
  const QMargins margins = FrameMargins();
  usedMargins_ = margins;
  QSize limit(kWindowCoordinateLimit, kWindowCoordinateLimit);
  if (const QScreen* screen = window_->screen()) limit = limit.boundedTo(screen->virtualSize());
  const Bounds outer = model_->State().bounds;
  const auto inside = [](std::int32_t extent, int frame, int most) {
    return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{extent} - frame, 0, most));
  };
  const int width = widthAsked_
                        ? inside(outer.width, margins.left() + margins.right(), limit.width())
                        : window_->width();
  const int height = heightAsked_
                         ? inside(outer.height, margins.top() + margins.bottom(), limit.height())
                         : window_->height();
  if (width != window_->width() || height != window_->height() ||
      window_->minimumSize() != window_->maximumSize())
    window_->setFixedSize(width, height);
}

QMargins QtToolkit::FrameMargins() const {
  const QWindow* handle = window_->windowHandle();
  return handle != nullptr ? handle->frameMargins() : QMargins();
}

// A window manager tells its frame only once the window is shown, after it has placed the
// window by its client area; the frame then goes where the script wants it, and the client
// area follows the outer size again.
void QtToolkit::FrameMayHaveChanged() {
  if (FrameMargins() != usedMargins_) ShowBounds();
}

// The switches act after the first paint of the shown window, not inside it.
void QtToolkit::Painted() {
  if (window_->isVisible() && AwaitsShow())
    QTimer::singleShot(0, window_.get(), [this] { WindowShown(); });
}

void QtToolkit::BringToFront() {
  window_->show();
  window_->raise();
  window_->activateWindow();
}

// A window without a client area is never painted, and one that stands off every screen
// may never be: the switches then act at once, or after a while.
void QtToolkit::AwaitFirstPaint() {
  const int wait = window_->width() == 0 || window_->height() == 0 ? 0 : kUnpaintedPatience;
  QTimer::singleShot(wait, window_.get(), [this] { WindowShown(); });
}

std::string QtToolkit::CaptureClientArea(std::int32_t& width, std::int32_t& height) {
  const QImage image = window_->grab().toImage().convertToFormat(QImage::Format_RGB888);
  width = image.width();
  height = image.height();
  std::string rgb;
  if (image.isNull() || width <= 0 || height <= 0) return rgb;
  const auto row = static_cast<size_t>(width) * 3;
  rgb.reserve(row * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y)
    rgb.append(reinterpret_cast<const char*>(image.constScanLine(y)), row);
  return rgb;
}

// --- boxes and prompts ---

// The icon of each kind of box, in the order of BoxKind.
constexpr QMessageBox::Icon kBoxIcons[] = {QMessageBox::Critical, QMessageBox::Question,
                                           QMessageBox::Warning, QMessageBox::Information};

// Boxes stand over the window while it is shown, else in the middle of the screen.
QWidget* QtToolkit::BoxOwner() const { return window_->isVisible() ? window_.get() : nullptr; }

// A modal box over the window; a box closed through its frame, without a button, gives
// Cancel.
BoxResult QtToolkit::RunBox(BoxKind icon, const std::string& title, const std::string& text,
                            BoxButtons buttons) {
  QMessageBox::StandardButtons shown = QMessageBox::Ok;
  switch (buttons) {
    case BoxButtons::Ok: break;
    case BoxButtons::OkCancel: shown = QMessageBox::Ok | QMessageBox::Cancel; break;
    case BoxButtons::YesNoCancel:
      shown = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
      break;
    case BoxButtons::YesNo: shown = QMessageBox::Yes | QMessageBox::No; break;
  }
  QMessageBox box(kBoxIcons[static_cast<size_t>(icon)], LiteralWindowTitle(ShownText(title)),
                  ShownLines(text), shown, BoxOwner());
  box.setTextFormat(Qt::PlainText);
  bool pressed = false;
  QObject::connect(&box, &QMessageBox::buttonClicked, &box, [&pressed] { pressed = true; });
  box.exec();
  if (!pressed) return BoxResult::Cancel;
  switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Ok: return BoxResult::Ok;
    case QMessageBox::Yes: return BoxResult::Yes;
    case QMessageBox::No: return BoxResult::No;
    default: return BoxResult::Cancel;
  }
}

// A field left as it was gives the fallback's own bytes, whatever their code page.
std::optional<std::string> QtToolkit::RunInputBox(const std::string& caption,
                                                  const std::string& prompt,
                                                  const std::string& fallback) {
  QInputDialog dialog(BoxOwner());
  dialog.setInputMode(QInputDialog::TextInput);
  dialog.setWindowTitle(LiteralWindowTitle(ShownText(caption)));
  dialog.setLabelText(ShownLines(prompt));
  if (auto* label = dialog.findChild<QLabel*>()) label->setTextFormat(Qt::PlainText);
  if (auto* field = dialog.findChild<QLineEdit*>())
    field->setMaxLength(std::numeric_limits<int>::max());
  const QString shownFallback = ShownText(fallback);
  dialog.setTextValue(shownFallback);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QString typed = dialog.textValue();
  return typed == shownFallback ? fallback : TypedText(typed);
}

// The dialog belongs to the window. After a choice it is destroyed; after a cancel it stays
// with the window until the next dialog of its type replaces it.
std::optional<std::string> QtToolkit::RunFileDialog(FileDialogKind kind, const std::string& filter,
                                                    const std::string& title,
                                                    const std::string& fileName) {
  QPointer<QFileDialog>& slot = fileDialogs_[kind == FileDialogKind::Open ? 0 : 1];
  if (slot) slot->deleteLater();
  auto* dialog = new QFileDialog(window_.get());
  slot = dialog;
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setAcceptMode(kind == FileDialogKind::Open ? QFileDialog::AcceptOpen
                                                     : QFileDialog::AcceptSave);
  dialog->setWindowTitle(LiteralWindowTitle(ShownText(title)));
  dialog->setNameFilters(QtFileFilters(filter));
  if (!fileName.empty()) {
    // A "\" in the name is taken as "/", as in every file name given to the system.
    std::string name = fileName;
    std::replace(name.begin(), name.end(), '\\', '/');
    dialog->selectFile(
        QFile::decodeName(QByteArray(name.data(), static_cast<qsizetype>(name.size()))));
  }
  if (!window_->isVisible()) {
    // Over a hidden window the dialog stands in the middle of the screen.
    dialog->adjustSize();
    if (const QScreen* screen = window_->screen())
      dialog->move(screen->availableGeometry().center() - dialog->rect().center());
  }
  if (dialog->exec() != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog->selectedFiles();
  delete dialog;
  if (chosen.isEmpty()) return std::nullopt;
  return QFile::encodeName(chosen.first()).toStdString();
}

// --- events ---

int QtToolkit::RunEvents() { return QApplication::exec(); }

// Every event loop ends, the outer one with [status].
void QtToolkit::EndEvents(int status) {
  window_->hide();
  QCoreApplication::exit(status);
}

void QtToolkit::HandlePendingEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

}  // namespace

namespace {

// The alternative that the line about a missing display names.
constexpr char kWithoutDisplay[] = "; zrtool test SCRIPT runs a script without one\n";

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

// Why no display can be opened, before Qt tries: nothing to try when neither window system
// is named.
std::optional<std::string> MissingDisplay() {
  if (!Variable("QT_QPA_PLATFORM").empty()) return std::nullopt;
  if (!Variable("DISPLAY").empty() || !Variable("WAYLAND_DISPLAY").empty()) return std::nullopt;
  return std::string("DISPLAY and WAYLAND_DISPLAY are not set");
}

// Why the display named could not be opened, once Qt has given up on it.
std::string UnopenedDisplay() {
  const std::string platform = Variable("QT_QPA_PLATFORM");
  if (!platform.empty()) return "QT_QPA_PLATFORM is " + platform + " and it cannot be opened";
  std::string cause;
  for (const char* name : {"WAYLAND_DISPLAY", "DISPLAY"}) {
    const std::string value = Variable(name);
    if (value.empty()) continue;
    if (!cause.empty()) cause += " and ";
    cause += name;
    cause += " is ";
    cause += value;
  }
  return cause + ", and no window system answers there";
}

// [cause] as the one line the runtime ends with: status 1.
[[noreturn]] void EndWithoutDisplay(const std::string& cause) {
  const std::string line = "zr: cannot open a display (" + cause + ")" + kWithoutDisplay;
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  std::_Exit(1);
}

// What Qt says while it starts, kept back: said after all once Qt has started, replaced by
// one line of the runtime's own when Qt gives up for want of a display.
struct StartMessage {
  QtMsgType type;
  std::string category;
  QString text;
};
std::vector<StartMessage>* startMessages = nullptr;

void KeepStartMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) EndWithoutDisplay(UnopenedDisplay());
  startMessages->push_back(
      {type, context.category != nullptr ? context.category : "default", text});
}

}  // namespace

std::unique_ptr<Toolkit> CreateQtToolkit(int& argc, char** argv, Files& files) {
  if (QApplication::instance() != nullptr) return std::make_unique<QtToolkit>(argc, argv, files);
  if (const std::optional<std::string> cause = MissingDisplay()) EndWithoutDisplay(*cause);
  std::vector<StartMessage> kept;
  startMessages = &kept;
  const QtMessageHandler before = qInstallMessageHandler(KeepStartMessage);
  auto toolkit = std::make_unique<QtToolkit>(argc, argv, files);
  qInstallMessageHandler(before);
  startMessages = nullptr;
  for (const StartMessage& message : kept) {
    const QMessageLogContext context(nullptr, 0, nullptr, message.category.c_str());
    if (before != nullptr) {
      before(message.type, context, message.text);
    } else {
      const QString line = qFormatLogMessage(message.type, context, message.text);
      std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    }
  }
  return toolkit;
}

namespace {

QtMessageHandler louderHandler = nullptr;

void QuietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.startsWith(QLatin1String("This plugin does not support")) ||
      message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
    return;
  louderHandler(type, context, message);
}

}  // namespace

void QuietPlatformNotes() {
  if (louderHandler == nullptr) louderHandler = qInstallMessageHandler(QuietHandler);
}

QWidget* QtDialogWindow(const Toolkit& toolkit) {
  const auto* qt = dynamic_cast<const QtToolkit*>(&toolkit);
  return qt != nullptr ? qt->DialogWidget() : nullptr;
}

QWidget* QtControlWidget(const Control& control) {
  const auto* model = dynamic_cast<const ControlModel*>(&control);
  const auto* view = model != nullptr ? dynamic_cast<const QtControlView*>(model->View()) : nullptr;
  return view != nullptr ? view->Widget() : nullptr;
}

}  // namespace zr
