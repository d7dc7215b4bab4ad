// The real runtime, packed with the demo script, shows its window and writes what it shows
// to a PNG file in the build folder: the picture has the size the script asked for and is
// not blank. The runtime runs on the platform the tests run on (offscreen, or xcb under
// Xvfb).
#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <filesystem>
#include <set>

#include "tests/qt/qt_harness.h"

namespace zr::qttest {
namespace {

// Runs [program] with [arguments] and [environment]; its exit status, or -1 when it did
// not end normally within the time allowed.
int RunProgram(const QString& program, const QStringList& arguments,
               const QProcessEnvironment& environment) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.setProcessChannelMode(QProcess::ForwardedChannels);
  process.start(program, arguments);
  if (!process.waitForFinished(30000)) {
    process.kill();
    process.waitForFinished();
    return -1;
  }
  return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// The frame that the platform puts around a shown window.
QMargins FrameOfThisPlatform() {
  QWidget probe;
  probe.setFixedSize(100, 50);
  probe.show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(&probe));
  Settle();
  return probe.windowHandle()->frameMargins();
}

TEST(QtScreenshot, PackedDemoShowsItsWindow) {
  const QString platform = QGuiApplication::platformName();
  TempDir dir;
  const std::string source = ZR_SOURCE_DIR "/examples/";
  const QString packed = QString::fromStdString(dir.File("demo"));
  ASSERT_EQ(RunProgram(QStringLiteral(ZR_TOOL_PATH),
                       {QStringLiteral("pack"), QString::fromStdString(source + "demo.zr"), packed,
                        QStringLiteral("--no-relaunch")},
                       QProcessEnvironment::systemEnvironment()),
            0);
  std::filesystem::copy_file(source + "logo.bmp", dir.File("logo.bmp"));

  const QString shot = QStringLiteral(ZR_BINARY_DIR "/demo-screenshot-%1.png").arg(platform);
  QFile::remove(shot);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
  environment.insert(QStringLiteral("ZR_EXIT_AFTER_SHOW"), QStringLiteral("1"));
  environment.insert(QStringLiteral("ZR_SCREENSHOT"), shot);
  environment.insert(QStringLiteral("ZR_SYSTEM_DIR"), QString::fromStdString(dir.File("system")));
  ASSERT_EQ(RunProgram(packed, {}, environment), 0) << "the window was shown and painted";

  QImage image;
  ASSERT_TRUE(image.load(shot)) << shot.toStdString();
  // "dialog create, setup, 200, 300, 360, 280" sets the outer size: the picture is the
  // client area, which is that less the platform's frame.
  const QMargins frame = FrameOfThisPlatform();
  EXPECT_EQ(image.size() + QSize(frame.left() + frame.right(), frame.top() + frame.bottom()),
            QSize(360, 280));
  QSet<QRgb> colours;
  for (int y = 0; y < image.height(); y += 2)
    for (int x = 0; x < image.width(); x += 2) colours.insert(image.pixel(x, y));
  EXPECT_GT(colours.size(), 20) << "the window shows its controls";
  // The picture stands at 10,10 at its own size: its blue tile, beside the "z".
  const QColor logo = image.pixelColor(16, 34);
  EXPECT_GT(logo.blue(), logo.red() + 60) << "the logo is drawn";
}

// The names of the entries of [directory].
std::set<std::string> Entries(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    names.insert(entry.path().filename().string());
  return names;
}

// zrtool run starts the script where its files are: the picture beside the script is drawn,
// and once the program has ended nothing of the package is left beside the script.
TEST(QtScreenshot, ZrtoolRunShowsThePictureBesideTheScript) {
  TempDir dir;
  TempDir shots;
  QImage red(12, 12, QImage::Format_RGB32);
  red.fill(qRgb(255, 0, 0));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  red.save(&buffer, "BMP");
  dir.Write("banner.bmp", bytes.toStdString());
  const std::string script = dir.Write("setup.zr",
                                       "dialog create, setup, 100, 100, 200, 150\n"
                                       "bitmap banner;0;0;40;40;banner.bmp\n");
  const std::set<std::string> before = Entries(dir.path());

  const QString shot = QString::fromStdString(shots.File("shot.png"));
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QGuiApplication::platformName());
  environment.insert(QStringLiteral("ZR_EXIT_AFTER_SHOW"), QStringLiteral("1"));
  environment.insert(QStringLiteral("ZR_SCREENSHOT"), shot);
  environment.insert(QStringLiteral("ZR_SYSTEM_DIR"), QString::fromStdString(shots.File("system")));
  ASSERT_EQ(RunProgram(QStringLiteral(ZR_TOOL_PATH),
                       {QStringLiteral("run"), QString::fromStdString(script)}, environment),
            0)
      << "the picture was found";

  QImage image;
  ASSERT_TRUE(image.load(shot)) << shot.toStdString();
  EXPECT_EQ(image.pixelColor(6, 6), QColor(255, 0, 0)) << "the picture is drawn";
  EXPECT_EQ(Entries(dir.path()), before) << "nothing is left beside the script";
}

// On an X display a runtime whose Wayland display does not answer (or whose Qt has no
// Wayland plugin) runs through X, as under XWayland; Qt picks the platform, Wayland first.
TEST(QtScreenshot, AWaylandDisplayThatDoesNotAnswerFallsBackToX) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "no X display";
  TempDir dir;
  const std::string script = dir.Write("setup.zr", "dialog create, setup, 100, 100, 200, 150\n");
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
  environment.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("zr-no-such-display"));
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(dir.path()));
  environment.insert(QStringLiteral("ZR_EXIT_AFTER_SHOW"), QStringLiteral("1"));
  environment.insert(QStringLiteral("ZR_SYSTEM_DIR"), QString::fromStdString(dir.File("system")));
  EXPECT_EQ(RunProgram(QStringLiteral(ZR_TOOL_PATH),
                       {QStringLiteral("run"), QString::fromStdString(script)}, environment),
            0);
}

}  // namespace
}  // namespace zr::qttest
