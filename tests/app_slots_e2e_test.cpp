// Application slots end to end on X11: velmora-sim on an Xvfb of its own
// with openbox managing two windows of different WM_CLASS, the focus moved
// by the window manager at wmctrl's request. The mouse gets the rule's slot
// after the settle time and the base slot when the focus leaves; config.ini
// keeps the base slot; alt-tab through several windows switches once; the
// driver's own windows never switch; a macro playing holds the switch back
// until it ends; a damaged rules file is named and left as it is.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "config/ini_file.h"
#include "macros/macro_store.h"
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

  // firstApply: what start-up's apply of slot 1 sends.
  void StartAll(const std::vector<std::string>& firstApply = kDefaultApply) {
    ASSERT_TRUE(sim->Start()) << sim->errors().toStdString();
    ASSERT_EQ(sim->NextCommands(8), firstApply) << sim->errors().toStdString();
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

  // The top-level window the window manager manages with this title
  // (_NET_CLIENT_LIST, _NET_WM_NAME); 0 when there is none.
  Window ClientTitled(const std::string& title) {
    Display* display = windows->display();
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* list = nullptr;
    XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_CLIENT_LIST", False),
                       0, 1024, False, XA_WINDOW, &type, &format, &count, &after, &list);
    Window found = 0;
    for (unsigned long i = 0; list != nullptr && i < count && found == 0; ++i) {
      const Window client = reinterpret_cast<Window*>(list)[i];
      unsigned long length = 0;
      unsigned char* name = nullptr;
      XGetWindowProperty(display, client, netName, 0, 256, False, utf8, &type, &format, &length, &after,
                         &name);
      if (name != nullptr && std::string(reinterpret_cast<char*>(name), length) == title) found = client;
      if (name != nullptr) XFree(name);
    }
    if (list != nullptr) XFree(list);
    return found;
  }

  // Asks the window manager to activate window as a pager does, from this
  // client without a program in between (alt-tab is quicker than the
  // settle time), until it has.
  bool ActivateNow(Window window) {
    Display* display = windows->display();
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = window;
    request.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    request.xclient.format = 32;
    request.xclient.data.l[0] = 2;  // from a pager: openbox obeys it
    request.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &request);
    XSync(display, False);
    return QTest::qWaitFor([&] { return ActiveWindow() == window; }, 1000);
  }

  // The keys the X server has down now.
  std::vector<KeyCode> KeysDown() {
    char keys[32];
    XQueryKeymap(windows->display(), keys);
    std::vector<KeyCode> down;
    for (int code = 0; code < 256; ++code)
      if ((keys[code / 8] >> (code % 8)) & 1) down.push_back(static_cast<KeyCode>(code));
    return down;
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

// Alt-tab through five windows, each in front for less than the settle
// time, ending on the rule's window: one switch, to the rule's slot. The
// driver saw each window (its log says so): the quick ones did not count.
TEST_F(AppSlotsE2eTest, AltTabThroughSeveralWindowsSwitchesOnce) {
  testing::WriteFile(sim->folder() / "app-slots.conf", "velmora-app-slots 1\non 3 app supergame\n");
  StartAll();
  const Window terminal = MakeWindow("Terminal", "~");
  const Window browser = MakeWindow("Browser", "News");
  Activate(editor);
  EXPECT_EQ(sim->NextLine(700), std::nullopt) << "the base slot was in effect already";

  for (const Window window : {game, terminal, browser, editor, game}) {
    ASSERT_TRUE(ActivateNow(window));
    QTest::qWait(60);
  }
  const std::vector<std::string> slot3 = sim->NextCommands(8);
  ASSERT_EQ(slot3.size(), 8u) << sim->errors().toStdString();
  EXPECT_EQ(slot3[4], "07 10 04 01");  // button 5 as slot 3 has it
  EXPECT_EQ(sim->NextLine(1000), std::nullopt) << sim->errors().toStdString();
  const QString log = sim->errors();
  for (const char* seen : {"in front \"Terminal\"", "in front \"Browser\"", "in front \"Editor\""})
    EXPECT_TRUE(log.contains(QLatin1String(seen))) << seen << "\n" << log.toStdString();
  EXPECT_EQ(log.count(QStringLiteral(" in front, slot ")), 1) << log.toStdString();
}

// The driver's own window and the simulator's companion in front are no
// change: the rule's slot stays, and the next window is followed as usual.
TEST_F(AppSlotsE2eTest, TheDriversOwnWindowsInFrontSwitchNothing) {
  testing::WriteFile(sim->folder() / "app-slots.conf", "velmora-app-slots 1\non 3 app supergame\n");
  StartAll();
  Activate(game);
  const std::vector<std::string> slot3 = sim->NextCommands(8);
  ASSERT_EQ(slot3.size(), 8u) << sim->errors().toStdString();

  Window driverWindow = 0, companion = 0;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        driverWindow = ClientTitled("ZarvokRT-537游戏鼠标驱动");
        companion = ClientTitled("velmora-sim: simulated mouse");
        return driverWindow != 0 && companion != 0;
      },
      10000));
  Activate(driverWindow);
  EXPECT_EQ(sim->NextLine(1000), std::nullopt) << sim->errors().toStdString();
  Activate(companion);
  EXPECT_EQ(sim->NextLine(1000), std::nullopt) << sim->errors().toStdString();
  Activate(editor);
  EXPECT_EQ(sim->NextCommands(8), kDefaultApply) << sim->errors().toStdString();
}

// Button 4 plays a macro that holds a key for two seconds; the rule's
// window comes in front while it plays. The switch waits for the macro's
// end, past the settle time, and leaves no key held.
TEST_F(AppSlotsE2eTest, AMacroPlayingHoldsTheSwitchBackUntilItEnds) {
  testing::WriteFile(sim->folder() / "app-slots.conf", "velmora-app-slots 1\non 3 app supergame\n");
  {
    auto config = ini::Document::Load(sim->folder() / "config.ini");
    config.Write("Config1", "K4", "41");  // macro 1 on button 4
    config.Write("Config1", "MACRO_MODE2", "0");
    ASSERT_TRUE(config.Save(sim->folder() / "config.ini", testing::TestFiles()));
    MacroTable table;
    MacroRecord& holdA = table.records[0];
    SetMacroName(holdA, u"hold a");
    holdA.eventCount = 2;
    holdA.events[0] = {0x41, kActionPress};
    holdA.events[1] = {0x41, kActionRelease};
    holdA.delayAfter[0] = 2000;
    holdA.delayAfter[1] = 20;
    table.macroNum = 1;
    ini::Document macros;
    WriteMacroDocument(macros, table);
    ASSERT_TRUE(macros.Save(sim->folder() / "Macro.dat", testing::TestFiles()));
  }
  std::vector<std::string> slot1 = kDefaultApply;
  slot1[3] = "07 10 05 1F";  // button 4 reported to the driver
  StartAll(slot1);
  Activate(editor);
  const KeyCode a = XKeysymToKeycode(windows->display(), XK_a);

  sim->Send("release 4");  // the click the driver asks for after the apply
  sim->Send("press 4");
  sim->Send("release 4");
  ASSERT_TRUE(QTest::qWaitFor([&] { return KeysDown() == std::vector<KeyCode>{a}; }, 5000))
      << "the macro did not start\n"
      << sim->errors().toStdString();
  Activate(game);
  // Past the settle time, the macro still plays: no switch yet.
  EXPECT_EQ(sim->NextLine(700), std::nullopt) << sim->errors().toStdString();
  EXPECT_EQ(KeysDown(), std::vector<KeyCode>{a}) << "the macro ended early: the test proves nothing";

  const std::vector<std::string> slot3 = sim->NextCommands(8);
  ASSERT_EQ(slot3.size(), 8u) << sim->errors().toStdString();
  EXPECT_EQ(slot3[3], "07 10 05 05");  // button 4 as slot 3 has it: the mouse's own
  EXPECT_EQ(slot3[4], "07 10 04 01");
  EXPECT_TRUE(KeysDown().empty()) << "keys held after the switch";
  EXPECT_EQ(sim->NextLine(700), std::nullopt) << sim->errors().toStdString();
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
