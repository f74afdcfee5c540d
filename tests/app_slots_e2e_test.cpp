// Application slots end to end on X11: velmora-sim on an Xvfb of its own
// with openbox managing two windows of different WM_CLASS, the focus moved
// by the window manager at wmctrl's request. The mouse gets the rule's slot
// after the settle time and the base slot when the focus leaves; config.ini
// keeps the base slot; a damaged rules file is named and left as it is.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTest>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "config/ini_file.h"
#include "tests/sim_run.h"
#include "tests/test_support.h"

#include <X11/Xatom.h>
#include "tests/x_client.h"  // last: Xlib's macros would break the Qt headers

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::kDefaultApply;
using testing::SimRun;

bool OnPath(const char* program) {
  return QProcess::execute(QStringLiteral("sh"),
                           {QStringLiteral("-c"),
                            QStringLiteral("command -v %1 >/dev/null").arg(QString::fromLatin1(program))}) ==
         0;
}

class AppSlotsE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!OnPath("openbox") || !OnPath("wmctrl")) GTEST_SKIP() << "needs openbox and wmctrl";
    QProcessEnvironment env;
    // The switcher's steps, for a failure's message.
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("velmora.config.debug=true"));
    sim = std::make_unique<SimRun>(env);
    // Slot 3 tells itself apart by button 5's report.
    ASSERT_TRUE(ini::WriteString(sim->folder() / "config.ini", "Config3", "K5", "1", testing::TestFiles()));
  }

  void TearDown() override {
    // The X connection goes before its server: Xlib ends a process whose
    // connection breaks.
    windows.reset();
    if (sim) {
      sim->Send("close");
      sim->WaitForEnd();
    }
    if (windowManager.state() != QProcess::NotRunning) {
      windowManager.terminate();
      windowManager.waitForFinished(3000);
    }
  }

  void StartAll() {
    ASSERT_TRUE(sim->Start()) << sim->errors().toStdString();
    ASSERT_EQ(sim->NextCommands(8), kDefaultApply) << sim->errors().toStdString();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), sim->display());
    windowManager.setProcessEnvironment(env);
    windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    ASSERT_TRUE(windowManager.waitForStarted(5000));
    windows = std::make_unique<testing::XClient>(sim->display().toLatin1().constData());
    ASSERT_TRUE(windows->ok());
    game = MakeWindow("SuperGame", "Level 1");
    editor = MakeWindow("Editor", "notes.txt");
  }

  // A window of the class, mapped until the window manager manages it (one
  // mapped while openbox starts can be missed).
  Window MakeWindow(const char* resClass, const char* title) {
    Display* display = windows->display();
    const Window window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 100, 80, 0, 0, 0xFFFFFF);
    XClassHint hint{const_cast<char*>(resClass), const_cast<char*>(resClass)};
    XSetClassHint(display, window, &hint);
    XStoreName(display, window, title);
    const Atom wmState = XInternAtom(display, "WM_STATE", False);
    for (int attempt = 0; attempt < 10; ++attempt) {
      XUnmapWindow(display, window);
      XMapWindow(display, window);
      XSync(display, False);
      const bool managed = QTest::qWaitFor(
          [&] {
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            XGetWindowProperty(display, window, wmState, 0, 2, False, wmState, &type, &format, &items, &after,
                               &data);
            if (data != nullptr) XFree(data);
            return items > 0;
          },
          2000);
      if (managed) break;
    }
    return window;
  }

  Window ActiveWindow() {
    Display* display = windows->display();
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_ACTIVE_WINDOW", False),
                       0, 1, False, XA_WINDOW, &type, &format, &items, &after, &data);
    Window active = 0;
    if (data != nullptr && items == 1) active = *reinterpret_cast<Window*>(data);
    if (data != nullptr) XFree(data);
    return active;
  }

  // Asks the window manager to activate window, as a pager or alt-tab does,
  // until it has (openbox may refuse a request while it still starts).
  void Activate(Window window) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), sim->display());
    for (int attempt = 0; attempt < 5; ++attempt) {
      QProcess wmctrl;
      wmctrl.setProcessEnvironment(env);
      wmctrl.start(QStringLiteral("wmctrl"),
                   {QStringLiteral("-i"), QStringLiteral("-a"), QStringLiteral("0x%1").arg(window, 0, 16)});
      ASSERT_TRUE(wmctrl.waitForFinished(5000));
      ASSERT_EQ(wmctrl.exitCode(), 0);
      if (QTest::qWaitFor([&] { return ActiveWindow() == window; }, 1000)) return;
    }
    FAIL() << "openbox did not activate the window";
  }

  std::unique_ptr<SimRun> sim;
  QProcess windowManager;
  std::unique_ptr<testing::XClient> windows;
  Window game = 0;
  Window editor = 0;
};

TEST_F(AppSlotsE2eTest, TheRulesSlotFollowsItsWindowAndTheBaseSlotComesBack) {
  testing::WriteFile(sim->folder() / "app-slots.conf", "velmora-app-slots 1\non 3 app supergame\n");
  StartAll();
  const std::string configBefore = testing::ReadFile(sim->folder() / "config.ini");

  Activate(game);
  const std::vector<std::string> slot3 = sim->NextCommands(8);
  ASSERT_EQ(slot3.size(), 8u) << sim->errors().toStdString();
  EXPECT_NE(slot3, kDefaultApply);
  EXPECT_EQ(slot3[4], "07 10 04 01");  // button 5 as slot 3 has it

  Activate(editor);
  EXPECT_EQ(sim->NextCommands(8), kDefaultApply) << sim->errors().toStdString();
  // The same window again, and a title change of one without a rule:
  // nothing more.
  Activate(editor);
  XStoreName(windows->display(), editor, "notes.txt (edited)");
  XSync(windows->display(), False);
  EXPECT_EQ(sim->NextLine(1000), std::nullopt);
  EXPECT_EQ(testing::ReadFile(sim->folder() / "config.ini"), configBefore);
}

TEST_F(AppSlotsE2eTest, ADamagedRulesFileIsNamedLeftAsItIsAndSwitchesNothing) {
  const std::string damaged = "velmora-app-slots 1\non 3 app supergame\non 7 app editor\n";
  testing::WriteFile(sim->folder() / "app-slots.conf", damaged);
  StartAll();
  Activate(game);
  EXPECT_EQ(sim->NextLine(1500), std::nullopt);
  EXPECT_TRUE(sim->errors().contains(QStringLiteral("app-slots.conf: line 3:")))
      << sim->errors().toStdString();
  EXPECT_EQ(testing::ReadFile(sim->folder() / "app-slots.conf"), damaged);
}

}  // namespace
}  // namespace velmora
