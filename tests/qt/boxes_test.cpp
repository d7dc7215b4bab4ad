// The modal boxes and prompts on Qt: titles, icons, buttons and results, the input box, the
// file dialogs, and the window taking no clicks while one is open.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <vector>

#include "platform/qt/qt_text.h"
#include "tests/qt/qt_harness.h"

namespace zr::qttest {
namespace {

// What a message box showed.
struct Seen {
  QString title;
  QString text;
  // Stays NoIcon when no message box was met; no case expects that value, so a box that never
  // opened fails the test.
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
};

// Answers the next message box by pressing [press], or through its frame when [press] is
// NoButton, and records what it showed.
void Answer(Seen& seen, QMessageBox::StandardButton press) {
  // The call that opens a box returns only once the box is closed, so Answer has to be called
  // before it. The lambda holds seen by reference: seen must live until the box has been answered,
  // while press is copied.
  WhenModal([&seen, press](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    // ASSERT_NE leaves only this lambda, not the test. It keeps a null box from being used, and
    // seen then keeps its defaults, which the caller's checks report.
    ASSERT_NE(box, nullptr);
    seen.title = box->windowTitle();
    seen.text = box->text();
    seen.icon = box->icon();
    seen.buttons = box->standardButtons();
    // A close through the frame needs its own branch, as button() gives null for NoButton. It also
    // gives null for a button the box does not show, so press must be one of the box's own.
    if (press == QMessageBox::NoButton) {
      box->close();
    } else {
      box->button(press)->click();
    }
  });
}

// Each row opens one box on the same toolkit, answers it as told and compares both the result and
// what Answer recorded.
TEST(QtBoxes, MessageBoxKindsButtonsAndResults) {
  using SB = QMessageBox::StandardButton;
  struct Case {
    BoxKind kind;
    BoxButtons buttons;
    SB press;
    // Qt by itself takes a lone button, or the No beside a Yes, as what a close stands for. The
    // last two rows expect Cancel instead of Ok and No, so the result must tell a close from a
    // press.
    BoxResult result;
    const char* title;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons shown;
  } cases[] = {
      {BoxKind::Error, BoxButtons::Ok, SB::Ok, BoxResult::Ok, "Error", QMessageBox::Critical,
       SB::Ok},
      {BoxKind::Confirm, BoxButtons::YesNoCancel, SB::Yes, BoxResult::Yes, "Confirm",
       QMessageBox::Question, SB::Yes | SB::No | SB::Cancel},
      {BoxKind::Confirm, BoxButtons::YesNoCancel, SB::No, BoxResult::No, "Confirm",
       QMessageBox::Question, SB::Yes | SB::No | SB::Cancel},
      {BoxKind::Confirm, BoxButtons::YesNoCancel, SB::Cancel, BoxResult::Cancel, "Confirm",
       QMessageBox::Question, SB::Yes | SB::No | SB::Cancel},
      {BoxKind::Warning, BoxButtons::OkCancel, SB::Cancel, BoxResult::Cancel, "Warning",
       QMessageBox::Warning, SB::Ok | SB::Cancel},
      {BoxKind::Information, BoxButtons::YesNo, SB::No, BoxResult::No, "Information",
       QMessageBox::Information, SB::Yes | SB::No},
      // Closed through the frame, every box gives Cancel.
      {BoxKind::Information, BoxButtons::YesNo, SB::NoButton, BoxResult::Cancel, "Information",
       QMessageBox::Information, SB::Yes | SB::No},
      {BoxKind::Information, BoxButtons::Ok, SB::NoButton, BoxResult::Cancel, "Information",
       QMessageBox::Information, SB::Ok},
  };
  Runtime runtime;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title + std::string(" ") + std::to_string(static_cast<int>(c.buttons)) +
                 " pressing " + std::to_string(c.press));
    Seen seen;
    Answer(seen, c.press);
    EXPECT_EQ(runtime.toolkit().MessageBox(c.kind, c.buttons, "Proceed?\r\nReally?"), c.result);
    EXPECT_EQ(seen.title, QString::fromLatin1(c.title));
    EXPECT_EQ(seen.icon, c.icon);
    EXPECT_EQ(seen.buttons, c.shown);
    // The line break goes in as \r\n and must reach the box as a single \n, with no carriage
    // return left in the text.
    EXPECT_EQ(seen.text, QStringLiteral("Proceed?\nReally?"));
  }
}

// Goes through the calls that only tell something, then through Ask, which also gives an answer
// back.
TEST(QtBoxes, MessagesQuestionsAndErrorBoxes) {
  Runtime runtime;
  Toolkit& toolkit = runtime.toolkit();
  struct Case {
    const char* what;
    // The lambdas hold toolkit by reference and run only when the loop calls show, after Answer
    // has been set up for that row.
    std::function<void()> show;
    QMessageBox::StandardButton press;
    const char* title;
    QMessageBox::Icon icon;
    // Messages are shown as given except for their line breaks: the markup row must arrive
    // unescaped and unchanged. The two error boxes add to theirs: "Cannot open file x" gains a
    // full stop, and the application error also gets a line before it.
    QString text;
  } cases[] = {
      {"error", [&] { toolkit.ShowMessage(BoxKind::Error, "ERROR - x\r\nLine: 3"); },
       QMessageBox::Ok, "Error", QMessageBox::Critical, QStringLiteral("ERROR - x\nLine: 3")},
      {"warn", [&] { toolkit.ShowMessage(BoxKind::Warning, "careful"); }, QMessageBox::Ok,
       "Warning", QMessageBox::Warning, QStringLiteral("careful")},
      {"info", [&] { toolkit.ShowMessage(BoxKind::Information, "<b>&amp;</b>"); }, QMessageBox::Ok,
       "Information", QMessageBox::Information, QStringLiteral("<b>&amp;</b>")},
      {"platform error", [&] { toolkit.ShowPlatformError("Cannot open file x"); }, QMessageBox::Ok,
       "zr_qt_tests", QMessageBox::Critical, QStringLiteral("Cannot open file x.")},
      {"application error", [&] { toolkit.ShowApplicationError("Cannot open file x"); },
       QMessageBox::Ok, "Application Error", QMessageBox::Critical,
       QStringLiteral("The program ended with an error:\nCannot open file x.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Seen seen;
    Answer(seen, c.press);
    c.show();
    EXPECT_EQ(seen.title, QString::fromLatin1(c.title));
    EXPECT_EQ(seen.icon, c.icon);
    EXPECT_EQ(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_EQ(seen.text, c.text);
  }

  struct Question {
    QMessageBox::StandardButton press;
    // Only a press on Yes counts as yes; closing the box through its frame is the same as No.
    bool yes;
  } questions[] = {
      {QMessageBox::Yes, true}, {QMessageBox::No, false}, {QMessageBox::NoButton, false}};
  for (const Question& q : questions) {
    Seen seen;
    Answer(seen, q.press);
    EXPECT_EQ(toolkit.Ask("Continue?"), q.yes);
    EXPECT_EQ(seen.title, QStringLiteral("Information"));
    EXPECT_EQ(seen.icon, QMessageBox::Information);
    EXPECT_EQ(seen.buttons, QMessageBox::Yes | QMessageBox::No);
  }
}

// A program started under another name (as zrtool run starts its hidden package) shows
// that name in its error box and gives it to the window system as its class; the name is
// not handed on to the programs it starts.
TEST(QtBoxes, TheProgramsGivenNameIsItsCaptionAndWindowClass) {
  // The application name belongs to the whole process. It is put back at the end because other
  // tests expect the usual one, such as the "zr_qt_tests" caption of the platform error box.
  const QString before = QCoreApplication::applicationName();
  // Must be set before the Runtime is built: right after that the variable is expected to be gone
  // and the name taken over.
  setenv("ZR_PROGRAM_NAME", "setup", 1);
  {
    Runtime runtime;
    EXPECT_EQ(std::getenv("ZR_PROGRAM_NAME"), nullptr);
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("setup"));
    Seen seen;
    Answer(seen, QMessageBox::Ok);
    runtime.toolkit().ShowPlatformError("Cannot open file x");
    EXPECT_EQ(seen.title, QStringLiteral("setup"));
  }
  // Does nothing when the test passes, as the variable is gone by then; after a failure it keeps
  // the name from reaching the next Runtime.
  unsetenv("ZR_PROGRAM_NAME");
  QCoreApplication::setApplicationName(before);
}

// The buttons of the boxes speak the user's language where Qt's translations are
// installed (qt6-translations-l10n), and English otherwise.
TEST(QtBoxes, BoxesSpeakTheUsersLanguage) {
  if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                     QStringLiteral("/qtbase_de.qm")))
    GTEST_SKIP() << "Qt's German translations are not installed";
  // A default-made QLocale is a copy of the current default, kept here to be restored after the
  // loop.
  const QLocale before;
  struct Case {
    QLocale locale;
    // Listed in sorted order, to match the sorted texts below; the order in which a box lays out
    // its buttons depends on the platform's style. The & marks the shortcut letter.
    QStringList buttons;
  } cases[] = {
      {QLocale(QLocale::German, QLocale::Germany),
       {QStringLiteral("&Ja"), QStringLiteral("&Nein")}},
      {QLocale(QLocale::English, QLocale::UnitedStates),
       {QStringLiteral("&No"), QStringLiteral("&Yes")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale.name().toStdString());
    // The default locale is set before a new Runtime is built for each case, so nothing made under
    // the previous language is carried over.
    QLocale::setDefault(c.locale);
    Runtime runtime;
    QStringList texts;
    WhenModal([&texts](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(box, nullptr);
      for (QAbstractButton* button : box->buttons()) texts << button->text();
      // The button is found by its role, not its text, so the same press works in each language.
      box->button(QMessageBox::No)->click();
    });
    EXPECT_FALSE(runtime.toolkit().Ask("?"));
    texts.sort();
    EXPECT_EQ(texts, c.buttons);
  }
  QLocale::setDefault(before);
}

TEST(QtBoxes, TheWindowTakesNoClicksWhileABoxIsOpen) {
  Runtime runtime;
  // The label n starts as 0 and turns to "clicked" only when a press of the button runs the script
  // from :ok, so its text shows whether a click got through.
  ASSERT_EQ(runtime.Start("dialog create,x,100,100,200,100\n"
                          "button ok;1;1;40;20;OK\n"
                          "text n;30;1;1;1;0\n"
                          ":ok\n"
                          "dialog set,n,clicked\n"),
            std::nullopt);
  // The click goes through the window system, as a click of the user does.
  const auto clickOk = [] {
    QWidget* ok = Widget<QPushButton>("ok");
    // The event goes to the native window, not to the button, so that the open box can block it.
    // The point is the button's centre in its parent's coordinates.
    QTest::mouseClick(ZrWindow()->windowHandle(), Qt::LeftButton, {}, ok->geometry().center());
    // Handles the queued events at once, so that the label has its new text before it is checked.
    QCoreApplication::processEvents();
  };
  WhenModal([&](QWidget* modal) {
    clickOk();
    // The box is closed only after the click has been tried; otherwise the click would meet a free
    // window.
    qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Ok)->click();
  });
  runtime.toolkit().ShowMessage(BoxKind::Information, "wait");
  EXPECT_EQ(Widget<QLabel>("n")->text(), QStringLiteral("0"))
      << "the click did not reach the button";
  // The very same click has to work now. This shows that the first one was held back by the box
  // and did not just miss the button.
  clickOk();
  EXPECT_EQ(Widget<QLabel>("n")->text(), QStringLiteral("clicked"))
      << "once the box is closed it does";
}

TEST(QtBoxes, InputBoxGivesTheFieldOnOkAndTheFallbackOtherwise) {
  enum class Act { OkUnchanged, OkEdited, Cancel, Frame };
  struct Case {
    Act act;
    std::string fallback;
    // An unedited field gives the fallback's bytes back, not the field's text converted: the byte
    // e9 stays e9, although the field shows it as a letter. Only the edited row gives the two
    // bytes c3 a9 for that letter.
    std::string result;
  } cases[] = {
      {Act::OkUnchanged, "Bob", "Bob"},
      {Act::OkUnchanged, "Ren\xe9", "Ren\xe9"},  // the fallback's own bytes
      {Act::OkEdited, "Bob", "Ren\xc3\xa9"},     // typed text is UTF-8
      {Act::Cancel, "Bob", "Bob"},
      {Act::Frame, "Bob", "Bob"},
  };
  Runtime runtime;
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.act));
    QString title, label, field;
    WhenModal([&](QWidget* modal) {
      auto* dialog = qobject_cast<QInputDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      title = dialog->windowTitle();
      label = dialog->findChild<QLabel*>()->text();
      field = dialog->textValue();
      switch (c.act) {
        case Act::OkEdited:
          // Changes the field and then falls through to press OK, so the two OK rows differ only
          // in the edit.
          dialog->findChild<QLineEdit*>()->setText(QStringLiteral("Ren\u00e9"));
          [[fallthrough]];
        case Act::OkUnchanged:
          dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
          break;
        case Act::Cancel:
          dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
          break;
        case Act::Frame: dialog->close(); break;
      }
    });
    EXPECT_EQ(runtime.toolkit().InputBox("Input", "Your name?", c.fallback), c.result);
    EXPECT_EQ(title, QStringLiteral("Input"));
    EXPECT_EQ(label, QStringLiteral("Your name?"));
    // The field is preset with the fallback as ShownText decodes it, also for the rows that are
    // then cancelled.
    EXPECT_EQ(field, ShownText(c.fallback));
  }
}

TEST(QtBoxes, FileDialogsChooseAFullPathOrNothing) {
  Runtime runtime;
  // The file has to exist because an open dialog accepts only existing files; new.txt in the save
  // row does not.
  const std::string existing = runtime.dir().Write("notes.txt", "x");
  const QString dir = QString::fromStdString(runtime.dir().path());
  struct Case {
    FileDialogKind kind;
    std::string fileName;
    QString choose;  // empty: cancel
    std::optional<std::string> result;
  } cases[] = {
      {FileDialogKind::Open, "", dir + "/notes.txt", existing},
      {FileDialogKind::Open, "notes.txt", QString(), std::nullopt},
      {FileDialogKind::Save, "", dir + "/new.txt", runtime.dir().File("new.txt")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fileName);
    QString title, presetName;
    QStringList filters;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    // This and ownedByWindow start with the values the checks below refuse, so they cannot pass if
    // the dialog was never looked at.
    bool native = true;
    bool ownedByWindow = false;
    WhenModal([&](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      title = dialog->windowTitle();
      filters = dialog->nameFilters();
      mode = dialog->acceptMode();
      native = !dialog->testOption(QFileDialog::DontUseNativeDialog);
      ownedByWindow = dialog->parentWidget() == ZrWindow();
      // fileNameEdit is the name of the field inside Qt's own dialog, so it is not found in a
      // native one; presetName then stays empty and the row that presets notes.txt fails.
      if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        presetName = name->text();
      if (c.choose.isEmpty()) {
        dialog->reject();
      } else {
        dialog->setDirectory(dir);
        dialog->selectFile(c.choose);
        // accept() is protected in QFileDialog, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
      }
    });
    const std::optional<std::string> chosen =
        runtime.toolkit().FileDialog(c.kind, "Text files|*.txt|All|*.*", "Choose", c.fileName);
    EXPECT_EQ(chosen, c.result);
    EXPECT_EQ(title, QStringLiteral("Choose"));
    // The pattern *.* turns into a plain *, which also takes names without a dot.
    EXPECT_EQ(filters,
              (QStringList{QStringLiteral("Text files (*.txt)"), QStringLiteral("All (*)")}));
    EXPECT_EQ(mode,
              c.kind == FileDialogKind::Open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    EXPECT_FALSE(native);
    EXPECT_TRUE(ownedByWindow);
    EXPECT_EQ(presetName, QString::fromStdString(c.fileName));
  }
}

// A filter is a chain of descriptions and patterns split by |, with ; between the patterns of one
// entry, which become blanks in Qt's notation.
TEST(QtBoxes, FiltersTranslateToQtsNotation) {
  struct Case {
    std::string filter;
    // A missing half is filled from the other: "|*.ini" uses the pattern as description, "Odd|"
    // the description as pattern. With nothing in either half, as in "" and "|||", a single filter
    // for all files is left. Brackets in a description stay, and the byte e9 is decoded to its
    // letter.
    QStringList filters;
  } cases[] = {
      {"Text files|*.txt|All|*.*", {"Text files (*.txt)", "All (*)"}},
      {"Docs|*.doc;*.txt", {"Docs (*.doc *.txt)"}},
      {"*.txt", {"*.txt (*.txt)"}},
      {"|*.ini", {"*.ini (*.ini)"}},
      {"Pictures (old)|*.bmp", {"Pictures (old) (*.bmp)"}},
      {"Odd|", {"Odd (Odd)"}},
      {"", {"(*)"}},
      {"|||", {"(*)"}},
      {"Caf\xe9|*.caf", {QString::fromUtf8("Caf\xc3\xa9 (*.caf)")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    EXPECT_EQ(QtFileFilters(c.filter), c.filters);
  }
}

}  // namespace
}  // namespace zr::qttest
