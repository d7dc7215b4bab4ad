// The real runtime, packed with the demo script, shows its window and writes what it shows
// to a PNG file in the build folder: the picture has the size the script asked for and is
// not blank. The runtime runs on the platform the tests run on (offscreen, or xcb under
// Xvfb). zrtool test --screenshot draws every example the same way, offscreen.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <vector>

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

// --- zrtool test --screenshot ---

struct Output {
  int status = -1;
  QByteArray out;
};

// Runs zrtool with [arguments]; its exit status and standard output.
Output RunTool(const QStringList& arguments) {
  QProcess process;
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.start(QStringLiteral(ZR_TOOL_PATH), arguments);
  if (!process.waitForFinished(60000)) {
    process.kill();
    process.waitForFinished();
    return {};
  }
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          process.readAllStandardOutput()};
}

// A window or a control as --dump gives it: its kind word, name, place and whether it is
// drawn (visible, and for a text label not empty).
struct Dumped {
  QString kind, name;
  QRect place;
  bool drawn = false;
};

std::vector<Dumped> DumpedOf(const QByteArray& transcript) {
  static const QRegularExpression line(QStringLiteral(
      R"(^(\w+) ?(\w*): (?:caption=\[.*\] )?visible=(\d)(?: enabled=\d)? left=(-?\d+) )"
      R"(top=(-?\d+) width=(\d+) height=(\d+)(.*)$)"));
  std::vector<Dumped> all;
  for (const QByteArray& text : transcript.split('\n')) {
    const QRegularExpressionMatch match = line.match(QString::fromLatin1(text));
    if (!match.hasMatch()) continue;
    Dumped dumped{match.captured(1), match.captured(2),
                  QRect(match.captured(4).toInt(), match.captured(5).toInt(),
                        match.captured(6).toInt(), match.captured(7).toInt()),
                  match.captured(3) == QLatin1String("1")};
    if (dumped.kind == QLatin1String("text") &&
        match.captured(8).contains(QLatin1String("caption=[]")))
      dumped.drawn = false;
    all.push_back(dumped);
  }
  return all;
}

// The colour that most pixels of [image] have: the window's own.
QRgb Background(const QImage& image) {
  std::map<QRgb, int> counts;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y)];
  return std::max_element(counts.begin(), counts.end(),
                          [](const auto& a, const auto& b) { return a.second < b.second; })
      ->first;
}

// Every example drawn as the window stands after its first run: the picture has the outer
// size the script set less the offscreen platform's frame, and in the place of each control
// that is drawn something other than the window's colour; the transcript is the one
// without the picture. The pictures stay in the build folder, to be looked at.
TEST(ZrtoolScreenshot, EveryExampleIsDrawnWithItsControls) {
  const QMargins frame = FrameOfThisPlatform();
  const std::filesystem::path pictures = std::filesystem::path(ZR_BINARY_DIR) / "examples";
  std::filesystem::create_directories(pictures);
  int examples = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(ZR_SOURCE_DIR) / "examples")) {
    if (entry.path().extension() != ".zr") continue;
    ++examples;
    const QString script = QString::fromStdString(entry.path().string());
    const QString shot = QString::fromStdString((pictures / entry.path().stem()).string() + ".png");
    QFile::remove(shot);
    const Output plain = RunTool({QStringLiteral("test"), script, QStringLiteral("--dump")});
    const Output drawn = RunTool({QStringLiteral("test"), script, QStringLiteral("--screenshot"),
                                  shot, QStringLiteral("--dump")});
    ASSERT_EQ(drawn.status, plain.status) << script.toStdString();
    EXPECT_EQ(drawn.out, plain.out) << script.toStdString();

    QImage image;
    ASSERT_TRUE(image.load(shot)) << shot.toStdString();
    const std::vector<Dumped> dumped = DumpedOf(plain.out);
    ASSERT_GT(dumped.size(), 1u) << "the window and its controls: " << plain.out.toStdString();
    ASSERT_EQ(dumped.front().kind, QStringLiteral("window"));
    EXPECT_EQ(image.size() + QSize(frame.left() + frame.right(), frame.top() + frame.bottom()),
              dumped.front().place.size())
        << script.toStdString();
    const QRgb background = Background(image);
    for (auto it = dumped.begin() + 1; it != dumped.end(); ++it) {
      const QRect place = it->place & image.rect();
      if (!it->drawn || place.isEmpty()) continue;
      bool shown = false;
      for (int y = place.top(); y <= place.bottom() && !shown; ++y)
        for (int x = place.left(); x <= place.right() && !shown; ++x)
          shown = image.pixel(x, y) != background;
      EXPECT_TRUE(shown) << script.toStdString() << ": " << it->kind.toStdString() << " "
                         << it->name.toStdString();
    }
  }
  EXPECT_GT(examples, 0);
}

// The demo's own pixels, after the user picked a part and ticked the shortcut off: the
// logo, the list box's selection in the highlight colour, the gauge's border.
TEST(ZrtoolScreenshot, TheDemoShowsWhatTheUserChose) {
  TempDir dir;
  const QString shot = QString::fromStdString(dir.File("demo.png"));
  const Output run =
      RunTool({QStringLiteral("test"), QStringLiteral(ZR_SOURCE_DIR "/examples/demo.zr"),
               QStringLiteral("--select"), QStringLiteral("parts=1"), QStringLiteral("--check"),
               QStringLiteral("shortcut=0"), QStringLiteral("--screenshot"), shot});
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(run.out, QByteArray("exit: 0\n"));
  QImage image;
  ASSERT_TRUE(image.load(shot));
  const QColor logo = image.pixelColor(16, 34);
  EXPECT_GT(logo.blue(), logo.red() + 60) << "the logo is drawn";
  // The second item of the list box at 10,70 (210 by 96) is selected.
  QWidget probe;
  const QColor highlight = probe.palette().color(QPalette::Active, QPalette::Highlight);
  bool selected = false;
  for (int x = 12; x < 200 && !selected; ++x) selected = image.pixelColor(x, 91) == highlight;
  EXPECT_TRUE(selected) << "the chosen part is highlighted";
  // The gauge at 10,204 (330 by 20): its black border around white, at 0 per cent.
  EXPECT_EQ(image.pixelColor(10, 214), QColor(0, 0, 0));
  EXPECT_EQ(image.pixelColor(20, 214), QColor(255, 255, 255));
}

}  // namespace
}  // namespace zr::qttest
