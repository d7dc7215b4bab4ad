// The nine controls as real Qt widgets: what a script creates and changes is what the
// widgets show, and what the user does to the widgets reaches the script.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>
#include <vector>

#include "platform/common/display_text.h"
#include "platform/common/window_model.h"
#include "platform/platform_error.h"
#include "platform/qt/qt_widgets.h"
#include "tests/qt/qt_harness.h"

namespace zr::qttest {
namespace {

// Reads the texts row by row from the widget itself, so a comparison made with this result checks
// what Qt holds and not what the window model believes it holds. An empty list gives an empty
// QStringList.
QStringList ItemsOf(QListWidget* list) {
  QStringList items;
  for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
  return items;
}

// Collects the drop-down items alone. The text in the combo box's edit field is not among them and
// has to be checked separately through currentText().
QStringList ItemsOf(QComboBox* combo) {
  QStringList items;
  for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
  return items;
}

// A 24-bit bitmap of [width] x [height] pixels, all of [colour], as a .bmp file holds it.
std::string BitmapBytes(int width, int height, QRgb colour) {
  // RGB32 has no alpha channel, so the colour is stored opaque and a pixel read back from the
  // loaded picture can be compared with qRgb() exactly.
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  // The buffer writes into bytes and does not own it, so bytes is declared first and outlives it.
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "BMP");
  return bytes.toStdString();
}

// Runs one script that makes a control of every kind and then inspects the resulting Qt widgets.
// Besides plain captions it covers the cases where a widget does not simply repeat its line: a
// picture smaller than its control, a combo box caption that is not an item, two radio buttons
// both set to 1, and a label that ignores its given size.
TEST(QtControls, EveryKindShowsWhatItsLineSays) {
  Runtime runtime;
  // The picture has to be on disk before Start, because the bitmap line loads it while the script
  // first runs.
  runtime.dir().Write("pic.bmp", BitmapBytes(20, 10, qRgb(255, 0, 0)));
  ASSERT_EQ(runtime.Start("bitmap pic;5;6;40;30;pic.bmp\n"
                          "button ok;10;60;75;25;OK\n"
                          "check agree;40;10;120;17;I agree;1\n"
                          "check later;40;140;120;17;Later;0\n"
                          "combo choice;60;10;120;21;Second\n"
                          "edit name;90;10;120;21;Bob\n"
                          "listbox items;120;10;120;60\n"
                          "list items,add,Apple\n"
                          "list items,add,Pear\n"
                          "list choice,add,First\n"
                          "progress gauge;190;10;120;16;40\n"
                          "radio r1;210;10;80;17;One;1\n"
                          "radio r2;230;10;80;17;Two;1\n"
                          "text hello;250;10;5;5;Hello\n"),
            std::nullopt);

  auto* pic = Widget<QLabel>("pic");
  ASSERT_NE(pic, nullptr);
  // A control's line gives top before left, whereas QRect takes x first: "5;6;40;30" becomes x 6,
  // y 5, width 40, height 30.
  EXPECT_EQ(pic->geometry(), QRect(6, 5, 40, 30));
  EXPECT_EQ(pic->pixmap().size(), QSize(20, 10)) << "a picture keeps its own size";
  EXPECT_EQ(pic->pixmap().toImage().pixel(0, 0), qRgb(255, 0, 0));
  // The 20 by 10 picture does not fill the 40 by 30 label, so the alignment decides where it sits:
  // in the top left corner.
  EXPECT_EQ(pic->alignment(), Qt::AlignLeft | Qt::AlignTop);

  auto* ok = Widget<QPushButton>("ok");
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->geometry(), QRect(60, 10, 75, 25));
  EXPECT_EQ(ok->text(), QStringLiteral("OK"));

  EXPECT_TRUE(Widget<QCheckBox>("agree")->isChecked());
  EXPECT_EQ(Widget<QCheckBox>("agree")->text(), QStringLiteral("I agree"));
  EXPECT_FALSE(Widget<QCheckBox>("later")->isChecked());

  auto* choice = Widget<QComboBox>("choice");
  ASSERT_NE(choice, nullptr);
  EXPECT_TRUE(choice->isEditable());
  EXPECT_EQ(choice->currentText(), QStringLiteral("Second"))
      << "the caption stays when an item is added";
  // "Second" is only the text of the edit field. The list holds just what "list choice,add" put
  // there, and adding "First" must neither select it nor overwrite the caption.
  EXPECT_EQ(ItemsOf(choice), QStringList{QStringLiteral("First")});

  EXPECT_EQ(Widget<QLineEdit>("name")->text(), QStringLiteral("Bob"));

  auto* items = Widget<QListWidget>("items");
  ASSERT_NE(items, nullptr);
  EXPECT_EQ(ItemsOf(items), (QStringList{QStringLiteral("Apple"), QStringLiteral("Pear")}));
  EXPECT_EQ(items->selectionMode(), QAbstractItemView::SingleSelection);
  EXPECT_TRUE(items->selectedItems().isEmpty());

  auto* gauge = Widget<Gauge>("gauge");
  ASSERT_NE(gauge, nullptr);
  EXPECT_EQ(gauge->value(), 40);
  EXPECT_EQ(gauge->geometry(), QRect(10, 190, 120, 16));

  // Both lines ask for a checked button with their final 1. The buttons exclude each other, so the
  // later line wins and r1 is unchecked again.
  EXPECT_FALSE(Widget<QRadioButton>("r1")->isChecked()) << "all radio buttons form one group";
  EXPECT_TRUE(Widget<QRadioButton>("r2")->isChecked());

  auto* hello = Widget<QLabel>("hello");
  ASSERT_NE(hello, nullptr);
  // The expected size is measured with the label's own font, so the check does not depend on how
  // wide the platform draws "Hello". The 5 by 5 given in the line must have no effect.
  const QFontMetrics metrics(hello->font());
  EXPECT_EQ(hello->text(), QStringLiteral("Hello"));
  EXPECT_EQ(hello->size(), metrics.size(0, QStringLiteral("Hello"))) << "a label sizes itself";
  EXPECT_EQ(hello->font().pixelSize(), 11) << "controls take the window's font";
}

// Follows a click through to its result: the button named ok runs the lines under ":ok", and the
// function @upper is evaluated at that time, giving "clicked NOW".
TEST(QtControls, ClickRunsTheButtonsSectionInsideTheClick) {
  Runtime runtime;
  ASSERT_EQ(runtime.Start("button ok;10;10;75;25;OK\n"
                          "text msg;40;10;1;1;before\n"
                          ":ok\n"
                          "dialog set,msg,clicked @upper(now)\n"),
            std::nullopt);
  auto* msg = Widget<QLabel>("msg");
  // QTest::mouseClick delivers press and release before it returns. The label is checked straight
  // afterwards with no event processing in between, so a section that was merely queued would fail
  // here.
  QTest::mouseClick(Widget<QPushButton>("ok"), Qt::LeftButton);
  EXPECT_EQ(msg->text(), QStringLiteral("clicked NOW"));
  // The label must be measured again when its caption changes. Had it kept the size of "before",
  // the longer text would be cut off.
  EXPECT_EQ(msg->size(), QFontMetrics(msg->font()).size(0, QStringLiteral("clicked NOW")));
}

// The section fails in its second line, where "x" stands in the place of the top coordinate. The
// line before it has taken effect and the line after it must not run, so the label is left at
// "started".
TEST(QtControls, PlatformErrorInAClickShowsTheToolkitBoxAndTheWindowStays) {
  Runtime runtime;
  ASSERT_EQ(runtime.Start("button ok;10;10;75;25;OK\n"
                          "text msg;40;10;1;1;before\n"
                          ":ok\n"
                          "dialog set,msg,started\n"
                          "edit bad;x;1;1;1;oops\n"
                          "dialog set,msg,never\n"),
            std::nullopt);
  // The second round shows that an error does not disable the button: the same click gives the
  // same box again. The variables are declared inside the loop, so a second click without a box
  // would leave them empty and fail.
  for (int click = 0; click < 2; ++click) {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // The handler has to be set up before the click, because the click does not return until the
    // message box it opens has been closed.
    WhenModal([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      // A failed ASSERT here leaves only the lambda, not the test, so the expectations after the
      // click still run and report the values that were never filled in.
      ASSERT_NE(box, nullptr);
      title = box->windowTitle();
      text = box->text();
      icon = box->icon();
      box->button(QMessageBox::Ok)->click();
    });
    QTest::mouseClick(Widget<QPushButton>("ok"), Qt::LeftButton);
    EXPECT_EQ(title, QStringLiteral("zr_qt_tests"));
    EXPECT_EQ(text, QStringLiteral("'x' is not a valid integer value."));
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_TRUE(ZrWindow()->isVisible());
    EXPECT_EQ(Widget<QLabel>("msg")->text(), QStringLiteral("started"));
  }
}

// Closes every message box shown while it lives, keeping the texts.
class BoxesClosed {
 public:
  // Checks every 5 ms for a modal message box. The box's own nested event loop delivers the
  // timeouts, which is how a box can be closed while the code that opened it is still waiting.
  // Modal widgets of other types are left alone.
  BoxesClosed() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        // The text is copied before the click, since the click ends the box and the code that
        // opened it may then destroy it.
        texts << box->text();
        box->buttons().first()->click();
      }
    });
    timer_.start();
  }
  QStringList texts;

 private:
  // Declared after texts and therefore destroyed before it, so the timer cannot fire into a list
  // that is already gone.
  QTimer timer_;
};

// Makes two button lines fail after their widgets exist: one because "bad name" is refused as a
// name, one because "taken" is in use. What remains are buttons with no name to look up a section
// by, and pressing them must not run the script from its start instead.
TEST(QtControls, AButtonWhoseLineFailedRunsNothingWhenClicked) {
  Runtime runtime;
  ASSERT_EQ(runtime.Start("button invalid;1;1;40;20;Invalid\n"
                          "button taken;1;50;40;20;Taken\n"
                          ":invalid\n"
                          "button bad name;30;1;40;20;Half one\n"
                          ":taken\n"
                          "button taken;30;50;40;20;Half two\n"),
            std::nullopt);
  // Has to exist before the first click, since both sections end in an error box. It stays alive
  // to the end of the test, so a box caused by pressing a half-made button would be recorded as
  // well.
  BoxesClosed boxes;
  QTest::mouseClick(Widget<QPushButton>("invalid"), Qt::LeftButton);
  QTest::mouseClick(Widget<QPushButton>("taken"), Qt::LeftButton);
  // Both half-made buttons stand on the window, without name, caption or size (their lines
  // failed before those steps), but the keyboard still reaches and presses them.
  QList<QPushButton*> halves;
  for (auto* button : ZrWindow()->findChildren<QPushButton*>())
    if (button->objectName().isEmpty()) halves << button;
  // One nameless button is left by each failed line. The ASSERT keeps the loop below from passing
  // without having pressed anything.
  ASSERT_EQ(halves.size(), 2);
  for (QPushButton* half : halves) {
    EXPECT_TRUE(half->isVisible());
    half->setFocus(Qt::TabFocusReason);
    // Space is sent to the button directly, as a mouse click could not hit a widget that was never
    // given a size.
    QTest::keyClick(half, Qt::Key_Space);
  }
  // A run from the top would have made the first buttons again, which the toolkit refuses.
  EXPECT_EQ(boxes.texts, (QStringList{QStringLiteral("''bad name'' is not a valid component name."),
                                      QStringLiteral("A component named taken already exists.")}));
}

// The section removes the very button whose click signal is still being delivered, then makes
// another of the same name. The old widget must survive until its click is over, while its name
// must be free at once for the new one.
TEST(QtControls, AButtonMayClearItselfInItsOwnClick) {
  Runtime runtime;
  ASSERT_EQ(runtime.Start("button go;1;1;40;20;first\n"
                          ":go\n"
                          "dialog clear,go\n"
                          "button go;30;1;40;20;again\n"),
            std::nullopt);
  QTest::mouseClick(Widget<QPushButton>("go"), Qt::LeftButton);
  // Lets the pending events run, after which the old widget is expected to be gone. The count of
  // one further down would otherwise include it.
  Settle();
  auto* again = Widget<QPushButton>("go");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->text(), QStringLiteral("again"));
  EXPECT_EQ(ZrWindow()->findChildren<QPushButton*>().size(), 1);
  // The second click shows that the replacement is bound to ":go" just as the first button was.
  // The section clears this button too, so the pointer again must not be used after the click, and
  // the last check looks the button up anew.
  QTest::mouseClick(again, Qt::LeftButton);
  Settle();
  EXPECT_EQ(Widget<QPushButton>("go")->geometry().top(), 30);
}

// A cleared control's widget goes at once, picture and all, in the first run and in a
// click alike: a loop that makes and clears pictures does not pile them up until the run
// ends. Only the button whose click runs stays until then.
TEST(QtControls, ClearedControlsGoAtOnce) {
  // Counts the QLabel children of the window, since each picture is shown by one. The clicked
  // button is the one control allowed to outlive its clear command for a while.
  Runtime runtime;
  runtime.dir().Write("pic.bmp", BitmapBytes(200, 100, qRgb(0, 0, 255)));
  // Makes and clears "a" twice and leaves "b", so exactly one label should remain. If cleared
  // labels were only removed later, this part alone would leave three.
  const std::string pictures =
      "bitmap a;0;0;40;30;pic.bmp\n"
      "dialog clear,a\n"
      "bitmap a;0;0;40;30;pic.bmp\n"
      "dialog clear,a\n"
      "bitmap b;0;0;40;30;pic.bmp\n";
  // The section first clears the "b" of the first run, because making a second control of that
  // name would be refused.
  ASSERT_EQ(runtime.Start(pictures + "button go;1;1;40;20;Go\n:go\ndialog clear,b\n" + pictures +
                          "dialog clear,go\n"),
            std::nullopt);
  EXPECT_EQ(ZrWindow()->findChildren<QLabel*>().size(), 1);
  QTest::mouseClick(Widget<QPushButton>("go"), Qt::LeftButton);
  // Counted before Settle on purpose: labels cleared during the click must be gone by the time the
  // click returns, without help from the event loop.
  EXPECT_EQ(ZrWindow()->findChildren<QLabel*>().size(), 1);
  // The button cleared itself within its own click, so only now, once events have run, can it be
  // expected to have gone.
  Settle();
  EXPECT_EQ(ZrWindow()->findChildren<QPushButton*>().size(), 0);
}

// The first half checks commands given by the script, the second half the same kinds of change
// made directly on the controls and the toolkit. Both ways must end in the same widget state.
TEST(QtControls, DialogCommandsReachTheWidgets) {
  Runtime runtime;
  ASSERT_EQ(runtime.Start("button ok;1;1;40;20;OK\n"
                          "edit name;30;1;80;21;x\n"
                          "listbox lb;60;1;80;60\n"
                          "list lb,add,a\n"
                          "list lb,add,b\n"
                          "list lb,add,c\n"
                          "dialog hide,ok\n"
                          "dialog disable,name\n"
                          "dialog set,lb,z\n"),
            std::nullopt);
  // isHidden() tells the widget's own state. isVisible() would also be false for a shown button
  // whose window is not on the screen, and so would prove nothing about the command.
  EXPECT_TRUE(Widget<QPushButton>("ok")->isHidden());
  EXPECT_FALSE(Widget<QLineEdit>("name")->isEnabled());
  auto* lb = Widget<QListWidget>("lb");
  EXPECT_EQ(ItemsOf(lb), (QStringList{"a", "b", "c", "z"}))
      << "nothing selected: the value is added";

  Control* list = runtime.ControlNamed("lb");
  list->SetSelectedIndex(1);
  EXPECT_EQ(lb->currentRow(), 1);
  EXPECT_TRUE(lb->item(1)->isSelected());
  // Gives the control the name it already has. This must be accepted and not be refused as a name
  // already taken.
  runtime.toolkit().SetControlName(*runtime.ControlNamed("ok"), "ok");
  runtime.ControlNamed("ok")->SetVisible(true);
  runtime.ControlNamed("name")->SetEnabled(true);
  runtime.toolkit().FocusControl(*runtime.ControlNamed("name"));
  EXPECT_FALSE(Widget<QPushButton>("ok")->isHidden());
  EXPECT_TRUE(Widget<QLineEdit>("name")->isEnabled());
  // hasFocus() holds only while the window is active. When the platform has not activated it, the
  // window still remembers which child is to have the focus, and that counts too.
  EXPECT_TRUE(Widget<QLineEdit>("name")->hasFocus() ||
              ZrWindow()->focusWidget() == Widget<QLineEdit>("name"));
  // Item 1 is both selected and current. A Qt item view moves on to a neighbouring row when its
  // current row is removed, so the selection has to be cleared deliberately for the widget to
  // match the model.
  runtime.ControlNamed("lb")->DeleteItem(1);
  EXPECT_EQ(ItemsOf(lb), (QStringList{"a", "c", "z"}));
  EXPECT_TRUE(lb->selectedItems().isEmpty())
      << "deleting the selected item leaves nothing selected";
}

// The script asks for the focus during its first run, before the window is on the screen. Field
// "b" is chosen because it is the second one: a focus that merely fell on the first field would be
// noticed.
TEST(QtControls, FocusOnAHiddenWindowHoldsOnceItIsShown) {
  Runtime runtime;
  ASSERT_EQ(runtime.Start("edit a;1;1;80;21;\n"
                          "edit b;30;1;80;21;\n"
                          "dialog focus,b\n"),
            std::nullopt);
  Settle();
  EXPECT_EQ(ZrWindow()->focusWidget(), Widget<QLineEdit>("b"));
}

// Every change of the items, wherever it falls, leaves the widget with the model's items.
TEST(QtControls, ItemChangesKeepTheWidgetsItemsEqualToTheModels) {
  struct Step {
    const char* what;
    std::function<void(Control&)> apply;
  };
  // The steps build on one another, so their order matters. The items grow to x,a,a,b,b, the first
  // b is selected, and another a goes in before it. The deletions then leave a,a,b, with index 99
  // expected to change nothing. The replacements turn that into a,r,b and s,r,b, before whole
  // lists are set and cleared.
  const std::vector<Step> steps = {
      {"add to empty", [](Control& c) { c.AddItem("a"); }},
      {"add", [](Control& c) { c.AddItem("b"); }},
      {"insert first", [](Control& c) { c.InsertItem(0, "x"); }},
      {"insert middle", [](Control& c) { c.InsertItem(2, "a"); }},
      {"duplicate at end", [](Control& c) { c.AddItem("b"); }},
      {"select", [](Control& c) { c.SetSelectedIndex(3); }},
      {"insert before selection", [](Control& c) { c.InsertItem(1, "a"); }},
      {"delete first", [](Control& c) { c.DeleteItem(0); }},
      {"delete last", [](Control& c) { c.DeleteItem(c.ItemCount() - 1); }},
      {"delete one of equal", [](Control& c) { c.DeleteItem(1); }},
      {"delete out of range", [](Control& c) { c.DeleteItem(99); }},
      {"replace", [](Control& c) { c.ReplaceItem(1, "r"); }},
      {"select again", [](Control& c) { c.SetSelectedIndex(0); }},
      {"replace the selected", [](Control& c) { c.ReplaceItem(0, "s"); }},
      {"replace all",
       [](Control& c) {
         // Holds "p" twice, so that an item cannot be identified by its text, and a byte that is
         // not valid UTF-8 by itself, so that the widget's text differs from the model's bytes.
         c.SetItems({"p", "q", "p", "\x80"});
       }},
      {"select the last", [](Control& c) { c.SetSelectedIndex(3); }},
      {"replace all while selected", [](Control& c) { c.SetItems({"one"}); }},
      {"clear", [](Control& c) { c.ClearItems(); }},
      {"add after clear", [](Control& c) { c.AddItem("\xe9"); }},
  };
  for (ControlKind kind : {ControlKind::ListBox, ControlKind::Combo}) {
    // Each kind starts with a fresh runtime, so the steps begin with no items and the name
    // "target" is free again.
    Runtime runtime;
    Control& control = runtime.toolkit().CreateControl(kind);
    runtime.toolkit().SetControlName(control, "target");
    // For the combo box this is the text of the edit field. It must survive every step below,
    // including those that select an item or replace the selected one.
    control.SetCaption("typed");
    for (const Step& step : steps) {
      SCOPED_TRACE(step.what);
      step.apply(control);
      // The expectation is built from the model after each step. The test therefore checks that
      // widget and model agree, not that a step produced a particular list.
      QStringList expected;
      for (const std::string& item : control.Items())
        expected << QString::fromUtf8(DisplayText(item));
      if (kind == ControlKind::ListBox) {
        auto* list = Widget<QListWidget>("target");
        EXPECT_EQ(ItemsOf(list), expected);
        // Asks for the selected item and not the current one, since Qt lets the two differ. No
        // selection is turned into -1, the value SelectedIndex() has to give in that case.
        const auto selected = list->selectedItems();
        EXPECT_EQ(selected.isEmpty() ? -1 : list->row(selected.first()), control.SelectedIndex());
      } else {
        auto* combo = Widget<QComboBox>("target");
        EXPECT_EQ(ItemsOf(combo), expected);
        EXPECT_EQ(combo->currentIndex(), control.SelectedIndex());
        EXPECT_EQ(combo->currentText(), QStringLiteral("typed"));
      }
    }
  }
}

// The opposite direction: input goes to the widgets, and the results are read from the controls,
// which is where the script gets its values.
TEST(QtControls, WhatTheUserDoesReachesTheScript) {
  Runtime runtime;
  ASSERT_EQ(runtime.Start("edit name;1;1;80;21;Bob\n"
                          "check c;30;1;80;17;C;0\n"
                          "radio r1;50;1;80;17;One;1\n"
                          "radio r2;70;1;80;17;Two;0\n"
                          "listbox lb;90;1;80;60\n"
                          "list lb,add,a\n"
                          "list lb,add,b\n"
                          "combo cb;160;1;80;21;\n"
                          "list cb,add,first\n"
                          "list cb,add,second\n"),
            std::nullopt);
  QTest::keyClicks(Widget<QLineEdit>("name"), QStringLiteral("by "));
  // The accented letter is sent as a hand-made event that carries it as text, with no key code of
  // its own. It follows the typed "by ", so "Bob" becomes "Bobby " and then the letter, held as
  // the two bytes C3 A9.
  QKeyEvent accented(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("\u00e9"));
  QApplication::sendEvent(Widget<QLineEdit>("name"), &accented);
  EXPECT_EQ(runtime.ControlNamed("name")->Caption(), "Bobby \xc3\xa9") << "typed text is UTF-8";

  // Aimed at the box at the left edge. The default target is the middle of the widget, 40 pixels
  // in, which lies beyond the short caption, where Qt does not count a click as a hit.
  QTest::mouseClick(Widget<QCheckBox>("c"), Qt::LeftButton, {}, QPoint(5, 8));
  EXPECT_TRUE(runtime.ControlNamed("c")->Checked());

  QTest::mouseClick(Widget<QRadioButton>("r2"), Qt::LeftButton, {}, QPoint(5, 8));
  EXPECT_TRUE(runtime.ControlNamed("r2")->Checked());
  // Choosing r2 must also reset r1 in the model, although the user never touched r1. Its widget is
  // checked as well, so the two cannot drift apart.
  EXPECT_FALSE(runtime.ControlNamed("r1")->Checked());
  EXPECT_FALSE(Widget<QRadioButton>("r1")->isChecked());
  QTest::mouseClick(Widget<QRadioButton>("r2"), Qt::LeftButton, {}, QPoint(5, 8));
  EXPECT_TRUE(Widget<QRadioButton>("r2")->isChecked()) << "a click never unchecks a radio button";
  EXPECT_TRUE(runtime.ControlNamed("r2")->Checked());

  auto* lb = Widget<QListWidget>("lb");
  // visualItemRect() answers in viewport coordinates, so the click is sent to the viewport and not
  // to the list box around it.
  const QRect second = lb->visualItemRect(lb->item(1));
  QTest::mouseClick(lb->viewport(), Qt::LeftButton, {}, second.center());
  EXPECT_EQ(runtime.ControlNamed("lb")->SelectedIndex(), 1);

  auto* cb = Widget<QComboBox>("cb");
  cb->setCurrentIndex(1);  // as choosing from the drop-down list does
  EXPECT_EQ(runtime.ControlNamed("cb")->SelectedIndex(), 1);
  // A choice made by the user also becomes the caption. This differs from SetSelectedIndex() on
  // the model, which leaves the typed text as it is.
  EXPECT_EQ(runtime.ControlNamed("cb")->Caption(), "second");
}

// Captions in the model are bytes and have to be decoded for display. The single byte E9 appears
// as an e with acute accent, 80 as the euro sign, and the pair CR LF as one line break.
TEST(QtControls, TextsAreShownDecodedWithTheirLineBreaks) {
  Runtime runtime;
  Control& label = runtime.toolkit().CreateControl(ControlKind::Text);
  runtime.toolkit().SetControlName(label, "t");
  label.SetCaption("one\r\ntwo\xe9");
  auto* widget = Widget<QLabel>("t");
  EXPECT_EQ(widget->text(), QStringLiteral("one\ntwo\u00e9"));
  const QFontMetrics metrics(widget->font());
  EXPECT_EQ(widget->size(), metrics.size(0, QStringLiteral("one\ntwo\u00e9")));
  EXPECT_GT(widget->height(), metrics.height()) << "two lines";
  // Left to guess, a QLabel would take this caption for rich text and show a bold ampersand. The
  // plain text format keeps the tags as characters.
  label.SetCaption("<b>&amp;</b>");
  EXPECT_EQ(widget->textFormat(), Qt::PlainText);
  label.SetCaption("");
  EXPECT_EQ(widget->height(), metrics.height()) << "an empty label keeps one line";

  Control& button = runtime.toolkit().CreateControl(ControlKind::Button);
  runtime.toolkit().SetControlName(button, "b");
  button.SetCaption("\x80 \xe9");
  EXPECT_EQ(Widget<QPushButton>("b")->text(), QStringLiteral("\u20ac \u00e9"));
}

// Checks the limits on the value first, then the drawing. With a width of 102 and a border of one
// pixel on each side, the inside is 100 pixels wide, so one per cent is one pixel.
TEST(QtControls, GaugeDrawsItsBarAndKeepsItsRange) {
  Runtime runtime;
  Control& gauge = runtime.toolkit().CreateControl(ControlKind::Progress);
  runtime.toolkit().SetControlName(gauge, "g");
  gauge.SetLeft(0);
  gauge.SetTop(0);
  gauge.SetWidth(102);
  gauge.SetHeight(30);
  struct Case {
    std::int32_t set;
    // Values outside 0 to 100 are moved to the nearer end: 150 shows 100 and -5 shows 0. The two
    // extreme integers make sure that no arithmetic overflows on the way.
    int shown;
  } cases[] = {{50, 50}, {150, 100}, {-5, 0}, {INT32_MIN, 0}, {INT32_MAX, 100}};
  auto* widget = Widget<Gauge>("g");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    gauge.SetProgress(c.set);
    EXPECT_EQ(widget->value(), c.shown);
  }
  // The last case left the gauge at 100, so the value is set again before drawing. At 50 the bar
  // covers x 1 to 50, which puts x 10 inside it and x 90 outside. Row 3 is near the top edge,
  // clear of the text in the middle.
  gauge.SetProgress(50);
  const QImage image = widget->grab().toImage();
  EXPECT_EQ(image.pixelColor(0, 15), QColor(Qt::black)) << "the border";
  EXPECT_EQ(image.pixelColor(10, 3), QColor(Qt::black)) << "the bar";
  EXPECT_EQ(image.pixelColor(90, 3), QColor(Qt::white)) << "the rest";
  // Looks only at the unfilled half and keeps away from the border, so a dark pixel found there
  // can only belong to the percentage.
  bool textOnWhite = false;
  for (int x = 51; x < 90; ++x)
    for (int y = 2; y < 28; ++y) textOnWhite |= image.pixelColor(x, y).lightness() < 128;
  EXPECT_TRUE(textOnWhite) << "the percentage is written in the middle";
}

// Runs [act] when a message box is about to show, before its own event loop has taken
// any event, for as long as it lives.
class OnBoxShown : public QObject {
 public:
  explicit OnBoxShown(std::function<void(QMessageBox*)> act) : act_(std::move(act)) {
    // Installed on the application, the filter sees events for every object, so the box need not
    // be known beforehand. Qt sends the Show event from within the call that shows the box, before
    // that box's event loop starts.
    qApp->installEventFilter(this);
  }
  // The callbacks used here capture local variables by reference. The filter has to end before
  // those variables do, so the tests declare it after them.
  ~OnBoxShown() override { qApp->removeEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (auto* box = qobject_cast<QMessageBox*>(watched); box && event->type() == QEvent::Show)
      act_(box);
    // The event is only observed. Returning true would swallow it, and the box would not handle
    // its own showing.
    return false;
  }

 private:
  std::function<void(QMessageBox*)> act_;
};

// What the screen shows of the window now: the window system's copy of it, not a fresh
// rendering of its widgets.
QImage OnScreen(QWidget* window) { return window->screen()->grabWindow(window->winId()).toImage(); }

// The share of [gauge]'s inner width that [shown] draws filled, in per cent.
int FilledPercent(const QImage& shown, const QWidget* gauge) {
  // Takes off the one-pixel border. The geometry is relative to the gauge's parent, so the gauge
  // must be a direct child of the window in the picture, and the picture must have one pixel per
  // logical pixel.
  const QRect inner = gauge->geometry().adjusted(1, 1, -1, -1);
  int filled = 0;
  // Counts black pixels from the left in the second inner row, which the centred text does not
  // reach. A gauge 202 wide has 200 inner pixels: at 40 per cent 80 are black, and 80 * 100 / 200
  // gives 40.
  while (filled < inner.width() &&
         shown.pixelColor(inner.left() + filled, inner.top() + 1) == QColor(Qt::black))
    ++filled;
  return filled * 100 / inner.width();
}

// In the middle of a run the gauge already shows the progress reached, and the wait cursor
// stands: the screen is read while the run waits in a box, before that box takes an event.
TEST(QtControls, TheGaugeAndTheWaitCursorShowAtOnceInTheMiddleOfARun) {
  Runtime runtime;
  ASSERT_EQ(runtime.Start("dialog create,x,100,100,300,200\n"
                          "progress g;10;10;202;20;0\n"
                          "button go;50;10;60;25;Go\n"
                          ":go\n"
                          "dialog cursor,wait\n"
                          "dialog set,g,40\n"
                          "info working\n"
                          "dialog set,g,100\n"
                          "dialog cursor,default\n"),
            std::nullopt);
  QWidget* window = ZrWindow();
  // Until the window system has exposed the window there is nothing of it to grab, so the readings
  // below depend on this wait.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  Settle();
  auto* gauge = Widget<Gauge>("g");
  ASSERT_EQ(FilledPercent(OnScreen(window), gauge), 0);

  // -1 is no possible percentage, so a box that never appeared cannot be mistaken for an empty
  // gauge.
  int inRun = -1;
  Qt::CursorShape cursor = Qt::ArrowCursor;
  OnBoxShown whileWaiting([&](QMessageBox*) {
    inRun = FilledPercent(OnScreen(window), gauge);
    cursor = window->cursor().shape();
  });
  // Closes the "info" box so that the run can go on to 100. The reading above is taken first,
  // because this timer needs the box's event loop, which has not started when the box is shown.
  BoxesClosed boxes;
  QTest::mouseClick(Widget<QPushButton>("go"), Qt::LeftButton);
  EXPECT_EQ(inRun, 40) << "the gauge shows the progress reached while the run goes on";
  EXPECT_EQ(cursor, Qt::WaitCursor);
  EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("working")});
  // Read right after the click, without Settle: the last value must also have been drawn by the
  // time the run ends.
  EXPECT_EQ(FilledPercent(OnScreen(window), gauge), 100);
}

// When the gauge is drawn in the middle of a run, so is every other control that the run
// changed before it: the label shows its new caption beside the gauge's new value. No
// input is taken meanwhile: a key waiting for the edit field stays waiting.
TEST(QtControls, WhatTheRunChangedIsDrawnWithTheGauge) {
  Runtime runtime;
  ASSERT_EQ(runtime.Start("dialog create,x,100,100,300,200\n"
                          "progress g;10;10;202;20;0\n"
                          "text t;40;10;200;20;Copied part 0 of 10\n"
                          "check c;70;10;150;20;Done;0\n"
                          "edit e;100;10;100;21;\n"
                          "button go;130;10;60;25;Go\n"
                          ":go\n"
                          "dialog set,t,Copied part 4 of 10\n"
                          "dialog set,c,All done\n"
                          "dialog set,g,40\n"
                          "info working\n"),
            std::nullopt);
  QWidget* window = ZrWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  Settle();
  auto* edit = Widget<QLineEdit>("e");
  // Posted, not sent, so the key waits in the queue for whoever next processes input. Drawing in
  // the middle of the run must leave it there. The queue takes ownership of the event.
  QCoreApplication::postEvent(
      edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));

  std::vector<std::pair<const char*, bool>> drawn;
  // Replaced only when a box shows. If none did, the comparison with an empty string would fail
  // and not pass by accident.
  QString typed = QStringLiteral("(no box)");
  OnBoxShown whileWaiting([&](QMessageBox*) {
    const QImage screen = OnScreen(window);
    for (const char* name : {"t", "c"}) {
      auto* widget = window->findChild<QWidget*>(QString::fromLatin1(name));
      // grab() renders the widget anew in its present state, while the other picture is what was
      // on the screen. They are equal only if the change had already been painted. Both are
      // converted to one format, so that a difference in format alone does not count.
      const QImage fresh = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
      const QImage shown = screen.copy(widget->geometry()).convertToFormat(QImage::Format_RGB32);
      drawn.emplace_back(name, shown == fresh);
    }
    typed = edit->text();
  });
  BoxesClosed boxes;
  QTest::mouseClick(Widget<QPushButton>("go"), Qt::LeftButton);
  // Two entries mean that exactly one box was shown and both controls were compared. With an empty
  // list the loop below would check nothing.
  ASSERT_EQ(drawn.size(), 2u);
  for (const auto& [name, same] : drawn) EXPECT_TRUE(same) << name << " is drawn as it is now";
  EXPECT_EQ(typed, QString()) << "no key was taken in the middle of the run";
}

// While nothing is selected a list box or combo box draws no item as selected, with the
// focus on it too (its focus frame alone), and the first Down selects the first item.
TEST(QtControls, NothingSelectedIsDrawnSoAndTheFirstDownSelectsTheFirstItem) {
  Runtime runtime;
  ASSERT_EQ(runtime.Start("dialog create,x,100,100,300,250\n"
                          "listbox l;10;10;200;80\n"
                          "list l, add, Program files\nlist l, add, Help and examples\n"
                          "combo co;100;10;200;100;\n"
                          "list co, add, red\nlist co, add, blue\n"
                          "button b;150;10;60;25;B\n"
                          "dialog focus,l\n"),
            std::nullopt);
  QWidget* window = ZrWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  Settle();
  auto* list = Widget<QListWidget>("l");
  auto* combo = Widget<QComboBox>("co");
  // The focus matters here: a Qt item view that receives it without a current item makes the first
  // one current, and this is what the list box must not show or keep.
  ASSERT_TRUE(list->hasFocus());
  EXPECT_FALSE(list->currentIndex().isValid()) << "no item stands for the selection";
  EXPECT_TRUE(list->selectedItems().isEmpty());
  // No pixel of the list is drawn in the colour of a selection.
  const QColor highlight = list->palette().color(QPalette::Active, QPalette::Highlight);
  const QImage shown = OnScreen(window).copy(list->geometry());
  bool highlighted = false;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x) highlighted |= shown.pixelColor(x, y) == highlight;
  EXPECT_FALSE(highlighted) << "an item is drawn selected";

  // Must give index 0. Had the first item silently been current already, this key would have moved
  // on to the second.
  QTest::keyClick(list, Qt::Key_Down);
  EXPECT_EQ(runtime.ControlNamed("l")->SelectedIndex(), 0);
  QTest::keyClick(list, Qt::Key_Down);
  EXPECT_EQ(runtime.ControlNamed("l")->SelectedIndex(), 1);

  combo->setFocus();
  Settle();
  // Gaining the focus must not choose an item in the combo box either. The Down key then chooses
  // the first, and as with any choice by the user the caption follows.
  EXPECT_EQ(combo->currentIndex(), -1);
  QTest::keyClick(combo, Qt::Key_Down);
  EXPECT_EQ(runtime.ControlNamed("co")->SelectedIndex(), 0);
  EXPECT_EQ(runtime.ControlNamed("co")->Caption(), "red");
}

// The radio buttons are reached and chosen with the keyboard: the keys that compared the
// two toolkits (Tab, Right, Down, Space, Tab, Tab, then Go) choose the third radio here as
// on Windows.
TEST(QtControls, TheKeyboardChoosesARadioButtonAsOnWindows) {
  Runtime runtime;
  ASSERT_EQ(runtime.Start("dialog create,x,100,100,300,200\n"
                          "edit e;1;1;100;21;\n"
                          "radio r1;30;1;100;20;R1;1\n"
                          "radio r2;30;110;100;20;R2;0\n"
                          "radio r3;60;110;100;20;R3;0\n"
                          "button go;100;1;75;25;&Go\n"
                          ":go\n"
                          "info [@value(r1)] [@value(r2)] [@value(r3)]\n"),
            std::nullopt);
  QWidget* window = ZrWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  // The loop below sends each key to QApplication::focusWidget(), which is null while no window of
  // the program is active.
  window->activateWindow();
  Widget<QLineEdit>("e")->setFocus();
  Settle();
  BoxesClosed boxes;
  // The receiver is asked for anew for each key, so the keys follow the focus as it moves. Tab
  // goes from the edit field to r1, Right to r2 beside it, and Down to r3 below that. Space leaves
  // r3 chosen, and the remaining Tabs must not alter the choice.
  for (const Qt::Key key :
       {Qt::Key_Tab, Qt::Key_Right, Qt::Key_Down, Qt::Key_Space, Qt::Key_Tab, Qt::Key_Tab})
    QTest::keyClick(QApplication::focusWidget(), key);
  std::string states;
  for (const char* name : {"r1", "r2", "r3"})
    states += runtime.ControlNamed(name)->Checked() ? '1' : '0';
  EXPECT_EQ(states, "001");
  QTest::mouseClick(Widget<QPushButton>("go"), Qt::LeftButton);
  // Reads the same state through the script, so what @value returns is checked along with the
  // model.
  EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("[0] [0] [1]")});
}

// Both the main Return key and the keypad's Enter must press the button that has the focus. A
// second button with a section of its own shows that the key is not simply passed to the first
// one.
TEST(QtControls, EnterOnAFocusedButtonClicksIt) {
  Runtime runtime;
  ASSERT_EQ(runtime.Start("button ok;10;10;75;25;OK\n"
                          "button other;10;100;75;25;Other\n"
                          "text msg;40;10;1;1;before\n"
                          "dialog focus,ok\n"
                          ":ok\n"
                          "dialog set,msg,ok pressed\n"
                          ":other\n"
                          "dialog set,msg,other pressed\n"),
            std::nullopt);
  auto* msg = Widget<QLabel>("msg");
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
    SCOPED_TRACE(key);
    // Resets the label in each round, so that a text left by the previous key cannot satisfy the
    // check.
    runtime.ControlNamed("msg")->SetCaption("before");
    QTest::keyClick(Widget<QPushButton>("ok"), key);
    EXPECT_EQ(msg->text(), QStringLiteral("ok pressed"));
    Widget<QPushButton>("other")->setFocus();
    QTest::keyClick(Widget<QPushButton>("other"), key);
    EXPECT_EQ(msg->text(), QStringLiteral("other pressed")) << "the focused button, no other";
    Widget<QPushButton>("ok")->setFocus();
  }
}

// "&" marks a text label's mnemonic as it marks a button's: the mark is not shown, "&&" shows
// one "&", and the mnemonic moves the focus to the next control that takes it.
TEST(QtControls, ATextLabelShowsItsMnemonicAndPassesTheFocusOn) {
  Runtime runtime;
  ASSERT_EQ(runtime.Start("text name;10;10;1;1;&Name:\n"
                          "text both;40;10;1;1;Tom && Jerry\n"
                          "edit field;10;60;100;21;\n"
                          "edit other;40;60;100;21;\n"
                          "dialog focus,other\n"),
            std::nullopt);
  auto* name = Widget<QLabel>("name");
  const QFontMetrics metrics(name->font());
  // The sizes are measured on the text as it is shown, without the mark. Measuring "&Name:" as it
  // stands in the script would make the label too wide.
  EXPECT_EQ(name->size(), metrics.size(0, QStringLiteral("Name:")));
  EXPECT_EQ(Widget<QLabel>("both")->size(), metrics.size(0, QStringLiteral("Tom & Jerry")));
  // The script gave a width of 1. The label's own size must be written back to the model, or the
  // script would work with a width that is not on the screen.
  EXPECT_EQ(runtime.ControlNamed("name")->GetBounds().width, name->width());

  QWidget* window = ZrWindow();
  window->activateWindow();
  // Qt triggers a mnemonic only in the active window, so the key must wait for the activation.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  // The focus starts on the last field, so finding it on "field" later proves that it moved. That
  // field is the first control after the label that takes the focus, as the label "both" in
  // between does not.
  ASSERT_EQ(window->focusWidget(), Widget<QLineEdit>("other"));
  QTest::keyClick(window, Qt::Key_N, Qt::AltModifier);
  EXPECT_EQ(window->focusWidget(), Widget<QLineEdit>("field"));
}

// Checks the name that assistive tools read. Where the caption labels the control it is used,
// without mnemonic marks. Where it is a value or is missing, as with an edit field, a list box or
// a button with an empty caption, the control's script name takes its place.
TEST(QtControls, EveryControlHasAnAccessibleName) {
  Runtime runtime;
  runtime.dir().Write("pic.bmp", BitmapBytes(2, 2, qRgb(0, 0, 0)));
  ASSERT_EQ(runtime.Start("bitmap logo;1;1;10;10;pic.bmp\n"
                          "button ok;1;20;40;20;&OK\n"
                          "button blank;1;70;40;20;\n"
                          "check agree;30;1;80;17;I &agree;0\n"
                          "combo colour;50;1;80;21;red\n"
                          "edit city;80;1;80;21;Paris\n"
                          "listbox files;110;1;80;40\n"
                          "progress done;160;1;80;16;10\n"
                          "radio fast;180;1;80;17;Fast && safe;1\n"
                          "text hint;200;1;1;1;Press &Go\n"),
            std::nullopt);
  const std::pair<const char*, QString> cases[] = {
      {"logo", QStringLiteral("logo")},        {"ok", QStringLiteral("OK")},
      {"blank", QStringLiteral("blank")},      {"agree", QStringLiteral("I agree")},
      {"colour", QStringLiteral("colour")},    {"city", QStringLiteral("city")},
      {"files", QStringLiteral("files")},      {"done", QStringLiteral("done")},
      {"fast", QStringLiteral("Fast & safe")}, {"hint", QStringLiteral("Press Go")},
  };
  for (const auto& [control, accessible] : cases) {
    SCOPED_TRACE(control);
    QWidget* widget = Widget<QWidget>(control);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->accessibleName(), accessible);
    // Qt's own combo box reports its text as its name on Linux; every other control gives
    // screen readers the name it was given.
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(widget);
    ASSERT_NE(reader, nullptr);
    if (qobject_cast<QComboBox*>(widget) == nullptr) {
      EXPECT_EQ(reader->text(QAccessible::Name), accessible);
    }
  }
  // The name must be set again with every new caption, not just when the control is made.
  runtime.ControlNamed("ok")->SetCaption("&Done");
  EXPECT_EQ(QAccessible::queryAccessibleInterface(Widget<QWidget>("ok"))->text(QAccessible::Name),
            QStringLiteral("Done"))
      << "the name follows the caption";
}

// A one-line edit field and a drop-down combo box are as high as their style makes them,
// whatever height their lines give; the window model keeps the line's numbers.
TEST(QtControls, EditFieldsAndComboBoxesKeepTheirStylesHeight) {
  // The two lines ask for heights that would do harm if obeyed: 120 would lay the combo box over
  // the button at top 40, and 2 would squash the edit field. Position and width are still taken
  // from the line.
  Runtime runtime;
  ASSERT_EQ(runtime.Start("combo tall;10;10;120;120;text\n"
                          "edit flat;150;10;120;2;text\n"
                          "button below;40;10;120;25;Below\n"
                          "listbox list;10;150;120;120\n"),
            std::nullopt);
  auto* combo = Widget<QComboBox>("tall");
  auto* edit = Widget<QLineEdit>("flat");
  EXPECT_EQ(combo->height(), combo->sizeHint().height());
  EXPECT_EQ(edit->height(), edit->sizeHint().height());
  EXPECT_EQ(combo->geometry().topLeft(), QPoint(10, 10));
  EXPECT_EQ(combo->width(), 120);
  EXPECT_FALSE(combo->geometry().intersects(Widget<QPushButton>("below")->geometry()))
      << "the combo box covers no control below it";
  EXPECT_EQ(Widget<QListWidget>("list")->height(), 120) << "a list box takes its height";
  // The model returns the requested 120 and 2, not the heights on the screen, so a script reads
  // back the numbers it wrote.
  EXPECT_EQ(runtime.ControlNamed("tall")->GetBounds().height, 120);
  EXPECT_EQ(runtime.ControlNamed("flat")->GetBounds().height, 2);
}

// Loads a picture that is no BMP, then a file that cannot be read as a picture. The failure must
// be reported with the full path and leave both the shown picture and the remembered file name
// untouched.
TEST(QtControls, PicturesLoadByTheirFormatOrFailNamingTheFile) {
  Runtime runtime;
  Control& picture = runtime.toolkit().CreateControl(ControlKind::Bitmap);
  runtime.toolkit().SetControlName(picture, "p");
  auto* label = Widget<QLabel>("p");

  QImage icon(16, 16, QImage::Format_ARGB32);
  icon.fill(qRgb(0, 0, 255));
  const std::string iconPath = runtime.dir().File("blue.ico");
  // The test needs Qt's support for writing ICO files. Without it there would be nothing to load,
  // so it stops here.
  ASSERT_TRUE(icon.save(QString::fromStdString(iconPath), "ICO"));
  picture.LoadPicture(iconPath);
  EXPECT_EQ(label->pixmap().size(), QSize(16, 16));
  EXPECT_EQ(picture.PictureFile(), iconPath);

  // Starts with "BM", the signature of a bitmap file, so the format looks right and the failure
  // comes from the contents after it.
  const std::string broken = runtime.dir().Write("broken.bmp", "BM this is no bitmap");
  // Only PlatformError is caught. An exception of another type would escape and fail the test, so
  // the type of the error is checked as well as its message.
  try {
    picture.LoadPicture(broken);
    ADD_FAILURE() << "a broken bitmap loads";
  } catch (const PlatformError& error) {
    EXPECT_EQ(error.Message(), "Cannot draw picture " + broken);
  }
  EXPECT_EQ(label->pixmap().size(), QSize(16, 16)) << "a failed load keeps the old picture";
  EXPECT_EQ(picture.PictureFile(), iconPath);
}

}  // namespace
}  // namespace zr::qttest
