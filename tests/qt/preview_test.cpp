// zrtool preview: the status line with the mouse's place and the control under it, a click
// with Ctrl that tells where a control was made, the grid, the window's place kept for the
// next preview and the end of a program, in process on the offscreen platform; then the
// real zrtool preview, whose window shows each saved version of the script.
#include <gtest/gtest.h>

#include <signal.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/qt/qt_harness.h"
#include "tools/zrtool/preview_window.h"

namespace zr::qttest {
namespace {

// The first line of the status line.
std::string PlaceLine(PreviewWindow& window) {
  const std::string text = window.preview().StatusText();
  return text.substr(0, text.find('\n'));
}

TEST(QtPreview, TheStatusLineNamesTheControlUnderTheMouse) {
  TempDir dir;
  const std::string script = dir.Write("layout.zr",
                                       "dialog create,x,100,100,300,200\n"
                                       "button ok;10;20;80;25;OK\n"
                                       "\n"
                                       "edit name;50;20;100;24;\n"
                                       "button hidden;100;150;80;25;H\n"
                                       "dialog hide, hidden\n"
                                       "text ;150;20;0;0;Unnamed\n");
  std::ostringstream jumps;
  PreviewWindow window(script, "", jumps);
  ASSERT_EQ(window.Start(), std::nullopt);
  Settle();
  struct Case {
    QPoint at;  // in the window's client area
    std::string line;
  };
  for (const Case& c : std::vector<Case>{
           {{25, 15}, "top;left 15;25   button ok   " + script + ":2"},
           {{30, 60}, "top;left 60;30   edit name   " + script + ":4"},
           {{22, 152}, "top;left 152;22   text (no name)   " + script + ":7"},
           {{160, 110}, "top;left 110;160"},
           {{250, 180}, "top;left 180;250"},
       }) {
    QTest::mouseMove(ZrWindow(), c.at);
    EXPECT_EQ(PlaceLine(window), c.line);
  }
  // Over a control's own widget the place is still the window's.
  QTest::mouseMove(Widget<QPushButton>("ok"), QPoint(5, 6));
  EXPECT_EQ(PlaceLine(window), "top;left 16;25   button ok   " + script + ":2");
}

// A disabled control tells where it was made too.
TEST(QtPreview, ACtrlClickTellsWhereTheControlWasMadeAndRunsNothing) {
  TempDir dir;
  const std::string script = dir.Write("click.zr",
                                       "button ok;10;20;80;25;OK\n"
                                       "edit name;50;20;100;24;\n"
                                       "dialog disable, name\n"
                                       ":ok\n"
                                       "dialog set, ok, clicked\n");
  std::ostringstream jumps;
  PreviewWindow window(script, "", jumps);
  ASSERT_EQ(window.Start(), std::nullopt);
  auto* ok = Widget<QPushButton>("ok");
  QTest::mouseClick(ok, Qt::LeftButton, Qt::ControlModifier, QPoint(5, 5));
  QTest::mouseClick(Widget<QLineEdit>("name"), Qt::LeftButton, Qt::ControlModifier, QPoint(5, 5));
  EXPECT_EQ(jumps.str(), script + ":1\n" + script + ":2\n");
  EXPECT_EQ(ok->text(), QStringLiteral("OK")) << "the button ran nothing";
  // Without Ctrl the button runs its label.
  QTest::mouseClick(ok, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_EQ(ok->text(), QStringLiteral("clicked"));
  EXPECT_EQ(jumps.str(), script + ":1\n" + script + ":2\n");
}

// The grid's lines lie on the script's coordinates: every 10 pixels, then every 5.
TEST(QtPreview, F2ShowsAGridOf10PixelsThen5ThenNone) {
  TempDir dir;
  const std::string script = dir.Write("grid.zr", "dialog create,x,100,100,120,80\n");
  std::ostringstream jumps;
  PreviewWindow window(script, "", jumps);
  ASSERT_EQ(window.Start(), std::nullopt);
  const QColor background = ZrWindow()->grab().toImage().pixelColor(23, 3);
  const auto lineAt = [](int x) { return ZrWindow()->grab().toImage().pixelColor(x, 3); };
  struct Step {
    int spacing;
    int line;     // a column with a line
    int between;  // a column without
  };
  for (const Step& step : std::vector<Step>{{10, 20, 25}, {5, 25, 23}, {0, -1, 20}}) {
    QTest::keyClick(ZrWindow(), Qt::Key_F2);
    Settle();
    EXPECT_EQ(window.preview().GridSpacing(), step.spacing);
    if (step.line >= 0) {
      EXPECT_NE(lineAt(step.line), background) << step.spacing;
    }
    EXPECT_EQ(lineAt(step.between), background) << step.spacing;
  }
  QTest::keyClick(ZrWindow(), Qt::Key_F2);
  EXPECT_NE(window.preview().StatusText().find("F2: grid of 10 pixels"), std::string::npos);
}

// The window goes where the last preview's window was, and where it is moved is kept.
TEST(QtPreview, TheWindowKeepsThePlaceTheLastPreviewLeftItAt) {
  TempDir dir;
  const std::string script = dir.Write("place.zr", "dialog create,x,100,100,200,150\n");
  const std::string place = dir.Write("place", "300 250\n");
  std::ostringstream jumps;
  PreviewWindow window(script, place, jumps);
  ASSERT_EQ(window.Start(), std::nullopt);
  Settle();
  EXPECT_EQ(ZrWindow()->pos(), QPoint(300, 250));
  EXPECT_EQ(window.toolkit().Window().bounds.left, 300);
  EXPECT_EQ(window.toolkit().Window().bounds.top, 250);
  ZrWindow()->move(320, 270);
  QElapsedTimer waited;
  waited.start();
  while (dir.Read("place") != "320 270\n" && waited.elapsed() < 5000) QTest::qWait(20);
  EXPECT_EQ(dir.Read("place"), "320 270\n");
}

// A program that ends by itself leaves the status line saying so until the user closes it;
// closing the window or the status line ends a program that runs.
TEST(QtPreview, TheEndOfTheProgramAndOfThePreview) {
  TempDir dir;
  {
    std::ostringstream jumps;
    PreviewWindow window(dir.Write("exit.zr", "exit\n"), "", jumps);
    std::string shown;
    QTimer::singleShot(0, [&] {
      shown = window.preview().StatusText();
      window.preview().StatusWindow()->close();
    });
    EXPECT_EQ(window.Run(), 0);
    EXPECT_EQ(shown,
              "The program has ended (exit status 0).\nIt runs again when the script is saved.");
  }
  for (const bool statusLine : {false, true}) {
    std::ostringstream jumps;
    PreviewWindow window(dir.Write("run.zr", "button ok;10;20;80;25;OK\n"), "", jumps);
    QTimer::singleShot(
        50, [&] { (statusLine ? window.preview().StatusWindow() : ZrWindow())->close(); });
    EXPECT_EQ(window.Run(), 0) << statusLine;
    EXPECT_TRUE(window.preview().Closed()) << statusLine;
  }
}

// --- the real zrtool preview ---

// A version of the layout: a red bitmap of 20 by 20 pixels at [top];[left].
std::string RedAt(int top, int left) {
  return "dialog create,x,100,100,240,160\nbitmap red;" + std::to_string(top) + ";" +
         std::to_string(left) + ";20;20;red.bmp\n";
}

// The picture at [path] once it has been written whole, or a null picture after a while.
QImage WaitForPicture(const QString& path, QProcess& preview) {
  QElapsedTimer waited;
  waited.start();
  QImage image;
  while (waited.elapsed() < 20000 && preview.state() == QProcess::Running) {
    if (QFile::exists(path) && image.load(path)) return image;
    QTest::qWait(10);
  }
  return QImage();
}

bool IsRed(const QImage& image, int x, int y) {
  return image.pixelColor(x, y) == QColor(255, 0, 0);
}

// The processes whose command line holds [text].
int ProcessesNaming(const std::string& text) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream in(entry.path() / "cmdline", std::ios::binary);
    const std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (line.find(text) != std::string::npos) ++count;
  }
  return count;
}

// The script saved in place and by an editor's rename: each save shows its layout; a
// version that fails shows its error box, and the preview goes on to the next save. Asked
// to end, the preview ends its window and leaves nothing behind.
TEST(ZrtoolPreview, EachSaveOfTheScriptShowsItsLayout) {
  TempDir dir;
  TempDir temporary;
  QImage red(20, 20, QImage::Format_RGB32);
  red.fill(qRgb(255, 0, 0));
  red.save(QString::fromStdString(dir.File("red.bmp")), "BMP");
  const std::string script = dir.Write("layout.zr", RedAt(10, 10));
  const QString shot = QString::fromStdString(dir.File("shot.png"));

  QProcess preview;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  environment.insert(QStringLiteral("ZR_SCREENSHOT"), shot);
  environment.insert(QStringLiteral("TMPDIR"), QString::fromStdString(temporary.path()));
  preview.setProcessEnvironment(environment);
  preview.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  preview.start(QStringLiteral(ZR_TOOL_PATH),
                {QStringLiteral("preview"), QString::fromStdString(script)});
  ASSERT_TRUE(preview.waitForStarted());

  QImage first = WaitForPicture(shot, preview);
  ASSERT_FALSE(first.isNull()) << "the first layout was shown";
  EXPECT_TRUE(IsRed(first, 15, 15));
  EXPECT_FALSE(IsRed(first, 75, 45));

  // An editor writes the new version beside the script and renames it into its place.
  QFile::remove(shot);
  dir.Write("layout.zr.new", RedAt(40, 70));
  std::filesystem::rename(dir.File("layout.zr.new"), script);
  const QImage second = WaitForPicture(shot, preview);
  ASSERT_FALSE(second.isNull()) << "the second layout was shown";
  EXPECT_FALSE(IsRed(second, 15, 15));
  EXPECT_TRUE(IsRed(second, 75, 45));

  // A version whose first run fails shows its box; the window never comes, the preview waits.
  QFile::remove(shot);
  dir.Write("layout.zr", "dialog create,x,top,1,1,1\n");
  QTest::qWait(500);
  EXPECT_EQ(preview.state(), QProcess::Running);
  EXPECT_FALSE(QFile::exists(shot));
  dir.Write("layout.zr", RedAt(100, 150));
  const QImage third = WaitForPicture(shot, preview);
  ASSERT_FALSE(third.isNull()) << "the preview went on after the error";
  EXPECT_TRUE(IsRed(third, 155, 105));

  preview.terminate();
  ASSERT_TRUE(preview.waitForFinished(10000));
  EXPECT_EQ(preview.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(preview.exitCode(), 0);
  // (Qt itself may make its runtime directory there.)
  for (const auto& left : std::filesystem::directory_iterator(temporary.path()))
    EXPECT_FALSE(left.path().filename().string().starts_with("zrtool")) << left.path();
  EXPECT_EQ(ProcessesNaming(temporary.path()), 0) << "no window program is left";
  EXPECT_EQ(preview.readAllStandardOutput(), QByteArray());
}

}  // namespace
}  // namespace zr::qttest
