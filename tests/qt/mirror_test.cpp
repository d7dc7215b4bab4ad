// The headless window made again in real widgets, as zrtool test --screenshot draws it: a
// window left by a run and the user's actions shows, control by control, what its model
// holds.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <sstream>

#include "platform/posix/posix_platform.h"
#include "platform/qt/qt_toolkit.h"
#include "platform/qt/qt_widgets.h"
#include "tests/qt/qt_harness.h"
#include "tools/zrtool/runner.h"

namespace zr::qttest {
namespace {

// The arguments are writable arrays with static storage, as argv is, so the pointers handed to
// CreateQtToolkit stay valid for as long as a toolkit may use them. The count leaves out the
// closing null.
char kProgramName[] = "zr_qt_tests";
char* kArguments[] = {kProgramName, nullptr};
int kArgumentCount = 1;

QStringList ItemsOf(QListWidget* list) {
  QStringList items;
  for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
  return items;
}

// The search goes through all descendants and matches both name and type. A control made as
// another kind of widget therefore gives null, just as a missing one does.
template <typename W>
W* Named(QWidget* window, const char* name) {
  return window->findChild<W*>(QString::fromLatin1(name));
}

// The copy of [window] in a Qt toolkit, control by control (the window of the test below).
void CheckMirror(const ModelToolkit& window) {
  // Declared before the toolkit that is made with it, so it is destroyed after the toolkit.
  PosixFiles files;
  std::unique_ptr<Toolkit> toolkit = CreateQtToolkit(kArgumentCount, kArguments, files);
  // MirrorInto returns one message for each thing it could not copy, so an empty list means the
  // copy is complete.
  EXPECT_TRUE(window.MirrorInto(*toolkit).empty());
  QWidget* shown = QtDialogWindow(*toolkit);
  EXPECT_EQ(shown->windowTitle(), QStringLiteral("Mirrored"));
  // The script gives top, left, width and height in that order: 40,30,320,260 puts the left edge
  // at 30.
  EXPECT_EQ(toolkit->Window().bounds.width, 320);
  EXPECT_EQ(toolkit->Window().bounds.height, 260);
  EXPECT_EQ(toolkit->Window().bounds.left, 30);

  const QPixmap picture = Named<QLabel>(shown, "pic")->pixmap();
  EXPECT_EQ(picture.toImage().pixelColor(3, 3), QColor(255, 0, 0));
  EXPECT_EQ(Named<QPushButton>(shown, "go")->text(), QStringLiteral("&Go"));
  // Scripts put top before left and QRect puts x first, so "5;40;60;24" becomes QRect(40, 5, 60,
  // 24).
  EXPECT_EQ(Named<QPushButton>(shown, "go")->geometry(), QRect(40, 5, 60, 24));
  EXPECT_FALSE(Named<QCheckBox>(shown, "tick")->isChecked());
  EXPECT_FALSE(Named<QCheckBox>(shown, "tick")->isEnabled());
  auto* combo = Named<QComboBox>(shown, "pick");
  EXPECT_EQ(combo->count(), 2);
  // Rows count from 0, so the action pick=1 chooses "y", the second item added, in place of the
  // text "typed" that the combo was made with.
  EXPECT_EQ(combo->currentIndex(), 1);
  EXPECT_EQ(combo->currentText(), QStringLiteral("y"));
  EXPECT_EQ(Named<QLineEdit>(shown, "name")->text(), QStringLiteral("changed"));
  auto* list = Named<QListWidget>(shown, "items");
  EXPECT_EQ(ItemsOf(list), (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
  EXPECT_EQ(list->currentRow(), 1);
  EXPECT_EQ(Named<Gauge>(shown, "done")->value(), 40);
  // The script starts with a checked; checking b by the action has to clear a, and the copy must
  // show both changes.
  EXPECT_FALSE(Named<QRadioButton>(shown, "a")->isChecked());
  EXPECT_TRUE(Named<QRadioButton>(shown, "b")->isChecked());
  EXPECT_EQ(Named<QLabel>(shown, "label")->text(), QStringLiteral("Label"));
  // isHidden reports a hide of the button itself. isVisible would also be false for a button that
  // was never hidden if its window were not shown.
  EXPECT_TRUE(Named<QPushButton>(shown, "gone")->isHidden());
  EXPECT_EQ(shown->focusWidget(), Named<QLineEdit>(shown, "name"));
  // Each control keeps the line that made it.
  const std::vector<Control*> controls = toolkit->Controls();
  ASSERT_EQ(controls.size(), 11u);
  EXPECT_EQ(controls[0]->CreationLine(), 3);
  EXPECT_EQ(controls[10]->CreationLine(), 13);
}

TEST(QtMirror, TheWindowOfAHeadlessRunIsMadeAgainInRealWidgets) {
  TempDir dir;
  QImage red(8, 8, QImage::Format_RGB32);
  red.fill(qRgb(255, 0, 0));
  // The picture is encoded in memory so that TempDir can write it like any other file. The buffer
  // writes into this array, which therefore has to outlive it.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  red.save(&buffer, "BMP");
  dir.Write("red.bmp", bytes.toStdString());
  const std::string script = dir.Write("mirror.zr",
                                       "dialog create,x,40,30,320,260\n"
                                       "title Mirrored\n"
                                       "bitmap pic;5;5;20;20;red.bmp\n"
                                       "button go;5;40;60;24;&Go\n"
                                       "check tick;35;40;80;20;Tick;0\n"
                                       "combo pick;60;40;100;24;typed\n"
                                       "edit name;90;40;100;24;first\n"
                                       "listbox items;120;40;100;60\n"
                                       "progress done;185;40;100;16;40\n"
                                       "radio a;205;40;60;20;A;1\n"
                                       "radio b;205;110;60;20;B;0\n"
                                       "text label;230;40;80;13;Label\n"
                                       "button gone;5;120;60;24;Gone\n"
                                       "list items, add, one\n"
                                       "list items, add, two\n"
                                       "list pick, add, x\n"
                                       "list pick, add, y\n"
                                       "dialog hide, gone\n"
                                       "dialog disable, tick\n"
                                       "dialog focus, name\n");
  std::ostringstream out, err;
  bool mirrored = false;
  // The model window is handed to the callback after the script and the four actions, so the
  // comparison is made in there. Returning the status passes the result of the run on unchanged.
  RunTest(script,
          {"--type", "name=changed", "--select", "items=1", "--check", "b=1", "--select", "pick=1"},
          out, err, [&](const ModelToolkit& window, int status) {
            CheckMirror(window);
            mirrored = true;
            return status;
          });
  // Had the run failed before reaching the callback, no check would have been made and the test
  // would pass in silence; the flag rules that out, and the run's output tells why.
  EXPECT_TRUE(mirrored) << out.str() << err.str();
}

// A picture file that is no longer where the script found it leaves an empty bitmap in the
// copy, and the copy says so.
TEST(QtMirror, WhatCannotBeDrawnAgainIsLeftOutAndTold) {
  TempDir dir;
  QImage blue(4, 4, QImage::Format_RGB32);
  blue.fill(qRgb(0, 0, 255));
  blue.save(QString::fromStdString(dir.File("blue.bmp")), "BMP");
  // The bitmap is loaded before the file is deleted, so the run itself has its picture. Only the
  // copy, which reads the file again, finds it missing.
  const std::string script =
      dir.Write("gone.zr", "bitmap pic;5;5;20;20;blue.bmp\nfile delete, blue.bmp\n");
  std::ostringstream out, err;
  std::vector<std::string> problems;
  RunTest(script, {}, out, err, [&](const ModelToolkit& window, int status) {
    PosixFiles files;
    std::unique_ptr<Toolkit> toolkit = CreateQtToolkit(kArgumentCount, kArguments, files);
    problems = window.MirrorInto(*toolkit);
    return status;
  });
  // The message has the name as the script wrote it, without the directory. One entry is expected,
  // so this also fails if the callback never ran.
  EXPECT_EQ(problems, (std::vector<std::string>{"Cannot open file blue.bmp"})) << out.str();
}

}  // namespace
}  // namespace zr::qttest
