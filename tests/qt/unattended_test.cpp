// Unattended runs of the real runtime (ZR_EXIT_AFTER_SHOW=1): the program always ends by
// itself. A box that would wait for an answer is written to standard error and taken as
// closed; an Application Error ends the program with status 1; a window that is never
// painted ends it too.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/qt/qt_harness.h"

namespace zr::qttest {
namespace {

// How a packed runtime ended: its exit status (-1 when it did not end by itself within the
// time allowed and was killed) and what it wrote to standard error.
struct Ending {
  int status = -1;
  QString errors;
};

// Packs [script] as [dir]/app (all the same when the check finds its errors) and starts it
// unattended, offscreen.
Ending RunUnattended(const TempDir& dir, const std::string& script, bool keepScriptFile = true) {
  const std::string source = dir.Write("app.zr", script);
  const QString packed = QString::fromStdString(dir.File("app"));
  QProcess pack;
  pack.start(QStringLiteral(ZR_TOOL_PATH),
             {QStringLiteral("pack"), QString::fromStdString(source), packed,
              QStringLiteral("--no-relaunch"), QStringLiteral("--force")});
  EXPECT_TRUE(pack.waitForFinished(30000) && pack.exitCode() == 0) << "zrtool pack";
  if (!keepScriptFile) std::filesystem::remove(dir.File("app.dll"));

  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  environment.insert(QStringLiteral("ZR_EXIT_AFTER_SHOW"), QStringLiteral("1"));
  environment.insert(QStringLiteral("ZR_SYSTEM_DIR"), QString::fromStdString(dir.File("system")));
  QProcess app;
  app.setProcessEnvironment(environment);
  app.start(packed, {});
  Ending ending;
  if (!app.waitForFinished(30000)) {
    app.kill();
    app.waitForFinished();
  } else if (app.exitStatus() == QProcess::NormalExit) {
    ending.status = app.exitCode();
  }
  ending.errors = QString::fromUtf8(app.readAllStandardError());
  return ending;
}

TEST(QtUnattended, EveryRunEndsByItselfAndWritesItsBoxes) {
  struct Case {
    const char* what;
    std::string script;
    bool keepScriptFile;
    int status;
    const char* written;  // a line on standard error, or nothing
  };
  const Case cases[] = {
      {"no script file beside the program", "exit\r\n", false, 1,
       "app: Application Error: Cannot open file "},
      {"a platform error in the first run", "edit e;x;1;1;1;t\r\n", true, 1,
       "app: Application Error: 'x' is not a valid integer value.\n"},
      {"a script error in the first run", "dialog bogus\r\n", true, 0,
       "app: Error: ERROR - Unknown dialog command \"bogus\"\nLine: 1\n"},
      {"boxes and prompts of the first run", "info hello\r\n%A = @ask(Go on?)\r\ninfo %A\r\n", true,
       0, "app: Information: hello\napp: Information: Go on?\napp: Information: -1\n"},
      {"a window without a client area", "dialog create,x,10,10,0,0\r\n", true, 0, nullptr},
      {"a plain window", "dialog create,x,10,10,200,100\r\n", true, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const Ending ending = RunUnattended(dir, c.script, c.keepScriptFile);
    EXPECT_EQ(ending.status, c.status) << ending.errors.toStdString();
    if (c.written != nullptr) {
      EXPECT_TRUE(ending.errors.contains(QString::fromUtf8(c.written)))
          << ending.errors.toStdString();
    }
  }
}

// zrtool run starts a package of the script under a hidden name: the program still names
// itself by the script, as its own package would.
TEST(QtUnattended, ZrtoolRunNamesTheProgramByItsScript) {
  TempDir dir;
  const std::string source = dir.Write("setup.zr", "info hello\r\n");
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  environment.insert(QStringLiteral("ZR_EXIT_AFTER_SHOW"), QStringLiteral("1"));
  environment.insert(QStringLiteral("ZR_SYSTEM_DIR"), QString::fromStdString(dir.File("system")));
  QProcess run;
  run.setProcessEnvironment(environment);
  run.start(QStringLiteral(ZR_TOOL_PATH), {QStringLiteral("run"), QString::fromStdString(source)});
  ASSERT_TRUE(run.waitForFinished(30000));
  EXPECT_EQ(run.exitCode(), 0);
  const QString errors = QString::fromUtf8(run.readAllStandardError());
  EXPECT_TRUE(errors.contains(QStringLiteral("\nsetup: Information: hello\n")) ||
              errors.startsWith(QStringLiteral("setup: Information: hello\n")))
      << errors.toStdString();
  EXPECT_FALSE(errors.contains(QStringLiteral("zrtool-run"))) << errors.toStdString();
}

// Without a display the runtime, and zrtool run with it, end with one line that names the
// cause and the alternative, and status 1, instead of Qt's abort.
TEST(QtUnattended, WithoutADisplayOneLineAndStatusOne) {
  TempDir dir;
  const std::string source = dir.Write("app.zr", "info hello\r\n");
  const QString packed = QString::fromStdString(dir.File("app"));
  QProcess pack;
  pack.start(QStringLiteral(ZR_TOOL_PATH), {QStringLiteral("pack"), QString::fromStdString(source),
                                            packed, QStringLiteral("--no-relaunch")});
  ASSERT_TRUE(pack.waitForFinished(30000) && pack.exitCode() == 0);
  const QString alternative = QStringLiteral("; zrtool test SCRIPT runs a script without one\n");
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, const char*>> set;
    bool zrtoolRun;
    const char* cause;
  } cases[] = {
      {"nothing set", {}, false, "DISPLAY and WAYLAND_DISPLAY are not set"},
      {"nothing set, zrtool run", {}, true, "DISPLAY and WAYLAND_DISPLAY are not set"},
      {"an X display that is not there",
       {{"DISPLAY", ":4711"}},
       false,
       "DISPLAY is :4711, and no window system answers there"},
      {"a Wayland display that is not there",
       {{"WAYLAND_DISPLAY", "zr-no-such-display"}},
       false,
       "WAYLAND_DISPLAY is zr-no-such-display, and no window system answers there"},
      {"a platform asked for that cannot be opened",
       {{"QT_QPA_PLATFORM", "xcb"}},
       false,
       "QT_QPA_PLATFORM is xcb and it cannot be opened"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
      environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(dir.path()));
    environment.insert(QStringLiteral("ZR_SYSTEM_DIR"), QString::fromStdString(dir.File("system")));
    for (const auto& [name, value] : c.set)
      environment.insert(QString::fromLatin1(name), QString::fromLatin1(value));
    QProcess app;
    app.setProcessEnvironment(environment);
    if (c.zrtoolRun) {
      app.start(QStringLiteral(ZR_TOOL_PATH),
                {QStringLiteral("run"), QString::fromStdString(source)});
    } else {
      app.start(packed, {});
    }
    ASSERT_TRUE(app.waitForFinished(30000));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 1);
    EXPECT_EQ(QString::fromUtf8(app.readAllStandardError()),
              QStringLiteral("zr: cannot open a display (") + QString::fromLatin1(c.cause) +
                  QLatin1Char(')') + alternative);
  }
}

}  // namespace
}  // namespace zr::qttest
