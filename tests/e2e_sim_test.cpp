// velmora-sim end to end: the program as a process under Xvfb, its report
// lines on standard output, its commands on standard input.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "config/ini_file.h"
#include "macros/macro_store.h"
#include "skin/dpi_controls.h"
#include "skin/page_painter.h"
#include "skin/skin_layout.h"
#include "tests/private_bus.h"
#include "tests/sim_run.h"
#include "tests/test_support.h"

#include "tests/x_client.h"  // last: Xlib's macros would break the Qt headers

namespace velmora {
namespace {

using testing::ExpectOnlyReportLines;
using testing::kCloseReport;
using testing::kDefaultApply;
using testing::SimRun;

constexpr char kWindowTitle[] = "ZarvokRT-537游戏鼠标驱动";
constexpr char kMenuTitle[] = "MainMenuDlg";

TEST(VelmoraSim, AppliesAtStartHandsOverAtTheFirstReleaseAndClosesInOrder) {
  SimRun sim;
  ASSERT_TRUE(sim.Start()) << sim.errors().toStdString();
  ASSERT_EQ(sim.NextCommands(8), kDefaultApply) << sim.errors().toStdString();
  EXPECT_EQ(sim.lines().front(), "07 10 01 01 00 00 00 00");

  // Until the mouse's first release the driver does not act on presses; an
  // unknown command is refused on standard error and changes nothing.
  sim.Send("press 6");
  sim.Send("frobnicate 6");
  EXPECT_EQ(sim.NextLine(700), std::nullopt);
  EXPECT_TRUE(sim.errors().contains("unknown command \"frobnicate\"")) << sim.errors().toStdString();

  // The release ends the prompt; button 6 (resolution cycle) then moves to
  // level 1.
  sim.Send("release 6");
  sim.Send("press 6");
  const std::optional<std::string> cycled = sim.NextLine();
  ASSERT_TRUE(cycled.has_value()) << sim.errors().toStdString();
  EXPECT_EQ(cycled->substr(0, 8), "07 09 01");
  sim.Send("release 6");

  sim.CloseFromTheWindow();
  EXPECT_EQ(sim.lines().size(), 10u);
  ExpectOnlyReportLines(sim.lines());
}

TEST(VelmoraSim, UnplugEndsTheProgramWithoutTheCloseReport) {
  SimRun sim;
  ASSERT_TRUE(sim.Start()) << sim.errors().toStdString();
  ASSERT_EQ(sim.NextCommands(8), kDefaultApply) << sim.errors().toStdString();
  sim.Send("unplug");
  // Removal is not a failure of the program.
  EXPECT_EQ(sim.WaitForEnd(), std::optional<int>(0)) << sim.errors().toStdString();
  EXPECT_EQ(sim.lines().size(), 8u);
  for (const std::string& line : sim.lines()) EXPECT_NE(line, kCloseReport);
  ExpectOnlyReportLines(sim.lines());
}

// Resume applies again; the same signal from anyone but logind (any local
// user may send signals on the system bus) changes nothing.
TEST(VelmoraSim, LogindsResumeAppliesTheConfigurationAgainAndAForgedOneDoesNot) {
  testing::PrivateBus bus;
  ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
  QProcessEnvironment env;
  env.insert(QStringLiteral("VELMORA_SIM_POWER_BUS"), bus.address());
  SimRun sim(env);
  ASSERT_TRUE(sim.Start()) << sim.errors().toStdString();
  ASSERT_EQ(sim.NextCommands(8), kDefaultApply) << sim.errors().toStdString();

  // The connections stay until the reports came: a message is sent by the
  // bus thread after send() returns.
  QDBusConnection forger = QDBusConnection::connectToBus(bus.address(), QStringLiteral("e2e-forger"));
  QDBusConnection logind = QDBusConnection::connectToBus(bus.address(), QStringLiteral("e2e-logind"));
  ASSERT_TRUE(forger.isConnected());
  ASSERT_TRUE(logind.isConnected());
  QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                   QStringLiteral("org.freedesktop.login1.Manager"),
                                                   QStringLiteral("PrepareForSleep"));
  signal << false;  // resumed
  ASSERT_TRUE(forger.send(signal));
  EXPECT_EQ(sim.NextLine(1500), std::nullopt) << sim.errors().toStdString();

  ASSERT_TRUE(logind.registerService(QStringLiteral("org.freedesktop.login1")));
  ASSERT_TRUE(logind.send(signal));
  EXPECT_EQ(sim.NextCommands(8), kDefaultApply) << sim.errors().toStdString();
  QDBusConnection::disconnectFromBus(QStringLiteral("e2e-forger"));
  QDBusConnection::disconnectFromBus(QStringLiteral("e2e-logind"));

  sim.CloseFromTheWindow();
  ExpectOnlyReportLines(sim.lines());
}

// The lines of text that follow "velmora.<category>: <prefix>" in the log.
std::vector<std::string> LogLines(const QString& errors, const QString& category, const QString& prefix) {
  std::vector<std::string> found;
  const QString start = QStringLiteral("velmora.") + category + QStringLiteral(": ") + prefix;
  for (const QString& line : errors.split(QLatin1Char('\n'))) {
    if (line.startsWith(start)) found.push_back(line.mid(start.size()).toStdString());
  }
  return found;
}

TEST(VelmoraSim, DebugLoggingShowsEveryReportSentAsStandardOutputPrintsIt) {
  QProcessEnvironment env;
  env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("velmora.*.debug=true"));
  SimRun sim(env);
  ASSERT_TRUE(sim.Start()) << sim.errors().toStdString();
  ASSERT_EQ(sim.NextCommands(8), kDefaultApply) << sim.errors().toStdString();
  sim.Send("release 6");
  sim.Send("press 6");
  ASSERT_TRUE(sim.NextLine().has_value()) << sim.errors().toStdString();
  sim.Send("release 6");
  sim.CloseFromTheWindow();
  ExpectOnlyReportLines(sim.lines());

  const QString errors = sim.errors();
  EXPECT_EQ(LogLines(errors, QStringLiteral("device"), QStringLiteral("sent ")), sim.lines())
      << errors.toStdString();
  EXPECT_FALSE(LogLines(errors, QStringLiteral("device"), QStringLiteral("input 06 F")).empty())
      << errors.toStdString();
  EXPECT_FALSE(LogLines(errors, QStringLiteral("actions"), QStringLiteral("button 6: ")).empty())
      << errors.toStdString();
  EXPECT_EQ(LogLines(errors, QStringLiteral("config"), QStringLiteral("applied slot ")).size(), 1u)
      << errors.toStdString();
}

TEST(VelmoraSim, WithoutDebugRulesOnlyTheInfoLinesAreLogged) {
  SimRun sim;
  ASSERT_TRUE(sim.Start()) << sim.errors().toStdString();
  ASSERT_EQ(sim.NextCommands(8), kDefaultApply) << sim.errors().toStdString();
  sim.CloseFromTheWindow();
  const QString errors = sim.errors();
  EXPECT_EQ(LogLines(errors, QStringLiteral("ui"), QStringLiteral("Velmora ")).size(), 1u)
      << errors.toStdString();
  EXPECT_EQ(LogLines(errors, QStringLiteral("config"), QStringLiteral("applied slot ")).size(), 1u)
      << errors.toStdString();
  EXPECT_TRUE(LogLines(errors, QStringLiteral("device"), QStringLiteral("sent ")).empty())
      << errors.toStdString();
}

TEST(VelmoraSim, EndOfInputChangesNothing) {
  SimRun sim;
  ASSERT_TRUE(sim.Start()) << sim.errors().toStdString();
  ASSERT_EQ(sim.NextCommands(8), kDefaultApply) << sim.errors().toStdString();
  sim.CloseInput();
  EXPECT_EQ(sim.NextLine(700), std::nullopt);
  ASSERT_TRUE(sim.running());
  // The system's termination request still closes it in order.
  sim.Terminate();
  EXPECT_EQ(sim.NextLine(), std::optional<std::string>(kCloseReport));
  EXPECT_EQ(sim.WaitForEnd(), std::optional<int>(0)) << sim.errors().toStdString();
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

QPoint Centre(const testing::ScreenRect& window, const skin::SkinButton& b) {
  return {window.x + b.x + b.width / 2, window.y + b.y + b.height / 2};
}

// velmora-sim started and applied, its window found on its display, and the
// user's keyboard and pointer there.
class VelmoraSimDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim.Start()) << sim.errors().toStdString();
    ASSERT_EQ(sim.NextCommands(8), kDefaultApply) << sim.errors().toStdString();
    user = std::make_unique<testing::XClient>(sim.display().toLocal8Bit().constData());
    ASSERT_TRUE(user->ok()) << sim.display().toStdString();
    ASSERT_TRUE(skin::LoadPageLayout(testing::SourcePath("skins"), layout, [](std::string_view) {}));
    const std::optional<testing::ScreenRect> found = user->WaitForWindow(kWindowTitle);
    ASSERT_TRUE(found.has_value());
    window = *found;
  }

  const skin::SkinButton& Main(int i) const { return layout.mainButtons[static_cast<std::size_t>(i)]; }
  void ClickAt(QPoint at) { user->Click(at.x(), at.y()); }
  void Click(const skin::SkinButton& b) { ClickAt(Centre(window, b)); }

  void CloseInOrder() {
    user->Close();  // before the program's X server goes
    sim.Send("close");
    EXPECT_EQ(sim.NextLine(), std::optional<std::string>(kCloseReport));
    EXPECT_EQ(sim.WaitForEnd(), std::optional<int>(0)) << sim.errors().toStdString();
  }

  SimRun sim;
  std::unique_ptr<testing::XClient> user;
  skin::SkinLayout layout;
  testing::ScreenRect window;
};

// A user changes a level's step on the slider and a button's function in
// its menu with the pointer, applies, and the mouse receives both.
TEST_F(VelmoraSimDesktop, SettingsChangedWithThePointerReachTheMouseAtApply) {
  Click(Main(48));  // level 1's slider: step code 3
  Click(Main(18));  // the function menu of button 2
  const std::optional<testing::ScreenRect> menu = user->WaitForWindow(kMenuTitle);
  ASSERT_TRUE(menu.has_value());
  // Row 3 of the menu's ten (the middle click).
  ClickAt({menu->x + menu->width / 2, menu->y + menu->height * 5 / 20});
  Click(Main(3));  // apply

  const std::vector<std::string> applied = sim.NextCommands(8);
  ASSERT_EQ(applied.size(), 8u) << sim.errors().toStdString();
  EXPECT_EQ(applied[1], "07 10 02 03");
  EXPECT_EQ(applied[7], "07 09 00 B0");
  CloseInOrder();
}

// A user records a macro from the keyboard, gives it to button 4 in the
// function menu and applies; pressing button 4 then types the macro's keys
// into the window that has the focus, in the order recorded.
TEST_F(VelmoraSimDesktop, AMacroRecordedFromTheKeyboardPlaysWithTheButtonItWasGiven) {
  // The advanced page; the first macro of the list (复制 of the shipped ones)
  // is recorded over.
  Click(Main(skin::kTabAdvanced));
  ClickAt({window.x + layout.macroListRect.left + 12, window.y + layout.macroListRect.top + 6});
  const skin::SkinButton record = layout.advancedButtons[4];
  Click(record);
  ASSERT_FALSE(user->KeyboardFree()) << "the recording did not start";
  user->Key(XK_Shift_L, true);
  user->Tap(XK_h);
  user->Key(XK_Shift_L, false);
  user->Tap(XK_i);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Click(record);
  ASSERT_TRUE(user->KeyboardFree()) << "the recording did not stop";

  // Button 4's menu, the macro row, the first macro of its sub-menu.
  Click(Main(skin::kTabMain));
  Click(Main(skin::kFirstFunctionField + 3));
  const std::optional<testing::ScreenRect> menu = user->WaitForWindow(kMenuTitle);
  ASSERT_TRUE(menu.has_value());
  const QImage menuMask(testing::SourcePath("skins/menu_mask.jpg").c_str());
  const QImage subMenuMask(testing::SourcePath("skins/advanced menu_mask.jpg").c_str());
  ASSERT_FALSE(menuMask.isNull() || subMenuMask.isNull());
  const int menuRowHeight = menuMask.height() / skin::kMenuRows;
  user->MoveTo(menu->x + menuMask.width() / 2,
               menu->y + menuRowHeight * (skin::kRowMacros - 1) + menuRowHeight / 2,
               std::chrono::milliseconds(500));
  // The sub-menu's last item lines up with the macro row: four macros in use.
  const int subMenuTop = menu->y + (skin::kRowMacros - 4) * menuRowHeight;
  ClickAt({menu->x + menuMask.width() + subMenuMask.width() / 2,
           subMenuTop + subMenuMask.height() / skin::kSubMenuMaskRows / 2});
  Click(Main(3));  // apply

  const std::vector<std::string> applied = sim.NextCommands(8);
  ASSERT_EQ(applied.size(), 8u) << sim.errors().toStdString();
  EXPECT_EQ(applied[3], "07 10 05 1F");  // button 4 now reported to the driver

  user->OpenFocusWindow();
  sim.Send("release 4");  // the click the driver asked for after the apply
  sim.Send("press 4");
  std::vector<testing::XInputSeen> typed;
  while (typed.size() < 6) {
    const std::optional<testing::XInputSeen> seen = user->NextInput();
    if (!seen) break;
    typed.push_back(*seen);
  }
  const KeyCode shift = user->Keycode(XK_Shift_L), h = user->Keycode(XK_h), i = user->Keycode(XK_i);
  EXPECT_EQ(typed, (std::vector<testing::XInputSeen>{{KeyPress, shift},
                                                     {KeyPress, h},
                                                     {KeyRelease, h},
                                                     {KeyRelease, shift},
                                                     {KeyPress, i},
                                                     {KeyRelease, i}}));
  EXPECT_EQ(user->NextInput(std::chrono::milliseconds(300)), std::nullopt) << "played more than once";
  sim.Send("release 4");
  CloseInOrder();
}

// A config.ini edited by hand to MACRO_MODE2=2, which the window never
// writes: a macro that repeats is still stopped by the next press, as in
// mode 0, instead of typing on with nothing able to stop it.
TEST(VelmoraSim, AStoredMacroModeOfTwoLeavesAMacroStoppableByTheNextPress) {
  SimRun sim;
  {
    auto config = ini::Document::Load(sim.folder() / "config.ini");
    config.Write("Init", "CurConfig", "1");
    config.Write("Config1", "K4", "41");  // macro 1 on button 4
    config.Write("Config1", "MACRO_MODE2", "2");
    ASSERT_TRUE(config.Save(sim.folder() / "config.ini", testing::TestFiles()));
    MacroTable table;
    MacroRecord& typeA = table.records[0];
    SetMacroName(typeA, u"aaaa");
    typeA.repeatMode = 1;
    typeA.repeatCount = 1000;  // 40 s
    typeA.eventCount = 2;
    typeA.events[0] = {0x41, kActionPress};
    typeA.events[1] = {0x41, kActionRelease};
    typeA.delayAfter[0] = 20;
    typeA.delayAfter[1] = 20;
    table.macroNum = 1;
    ini::Document macros;
    WriteMacroDocument(macros, table);
    ASSERT_TRUE(macros.Save(sim.folder() / "Macro.dat", testing::TestFiles()));
  }
  ASSERT_TRUE(sim.Start()) << sim.errors().toStdString();
  const std::vector<std::string> applied = sim.NextCommands(8);
  ASSERT_EQ(applied.size(), 8u) << sim.errors().toStdString();
  EXPECT_EQ(applied[3], "07 10 05 1F");  // button 4 reported to the driver
  testing::XClient user(sim.display().toLocal8Bit().constData());
  ASSERT_TRUE(user.ok());
  user.OpenFocusWindow();

  sim.Send("release 4");  // the click the driver asks for after the apply
  sim.Send("press 4");
  // Generous windows: on a loaded machine the first keys and the stop take
  // longer to arrive, and only whether they arrive matters here.
  ASSERT_GE(user.KeyPressesWithin(std::chrono::milliseconds(2000)), 3) << "the macro did not play";
  sim.Send("press 4");
  user.KeyPressesWithin(std::chrono::milliseconds(1000));  // what was on its way
  EXPECT_EQ(user.KeyPressesWithin(std::chrono::milliseconds(500)), 0) << "the macro went on after the press";
  sim.Send("release 4");
  user.Close();
  sim.Send("close");
  EXPECT_EQ(sim.WaitForEnd(), std::optional<int>(0)) << sim.errors().toStdString();
}

}  // namespace
}  // namespace velmora
