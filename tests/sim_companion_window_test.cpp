/*
 * Checks that the companion window shows a simulated mouse's state, feeds button presses back into
 * the mouse and finds a place beside the driver's window. Settings go in through Send as feature
 * reports, and the tests then hand the mouse's state to ShowState themselves, since nothing else
 * connects the two here. Presses run the other way: a click on a press button comes out as an
 * input report of the mouse. Rows and press buttons go by the driver's numbers, in which 4 and 5
 * are swapped against the mouse's indexes.
 */
#include "sim/sim_companion_window.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <array>
#include <vector>

#include "device/command_report.h"

namespace velmora {
namespace {

// Sends the mouse a command as the driver would, at the mouse's own length.
void Send(SimulatedMouse& mouse, Command command, uint8_t a1, uint8_t a2) {
  mouse.SendFeature(CommandReport::Compose(command, a1, a2, mouse.featureReportLength()).bytes);
}

TEST(SimCompanionWindow, ShowsWhatTheReportsSet) {
  SimulatedMouse mouse;
  SimCompanionWindow window(mouse);
  // Entry i - 1 is the code for the mouse's index i. Indexes 4 and 5 get the codes 5 and 4, so a
  // window that forgot the swap would fail: row 4 reads index 5, whose code is 4.
  const std::array<uint8_t, kSimulatedButtons> codes = {1, 2, 3, 5, 4, 31};
  for (int i = 1; i <= kSimulatedButtons; ++i) {
    Send(mouse, Command::kSetButton, static_cast<uint8_t>(i), codes[static_cast<std::size_t>(i - 1)]);
  }
  // Level 2, step 4 (2400 DPI), LED mode 2: steady in level 2's colour.
  Send(mouse, Command::kSetDpiLed, 2, DpiLedArgument(4, 2));
  window.ShowState(mouse.state(), mouse.unplugged());

  EXPECT_EQ(window.codeLabel(1).text(), "device code 1");
  // Rows by the driver's button numbers: button 4 is the mouse's index 5.
  EXPECT_EQ(window.codeLabel(4).text(), "device code 4");
  EXPECT_EQ(window.codeLabel(5).text(), "device code 5");
  EXPECT_EQ(window.codeLabel(6).text(), "device code 31");
  EXPECT_EQ(window.dpiLabel().text(), "DPI level 2, step 4 (2400 DPI)");
  EXPECT_TRUE(window.ledLabel().text().startsWith("LED mode 2"));
  EXPECT_EQ(window.light().color(), SimLevelColor(2));
  EXPECT_EQ(window.light().phaseMilliseconds(), 0);

  // The light as painted, not only as remembered.
  window.resize(window.sizeHint());
  // The centre is taken from the image's own size, because on a scaled screen the grabbed image
  // has more pixels than the widget has units.
  const QImage lamp = window.light().grab().toImage();
  EXPECT_EQ(lamp.pixelColor(lamp.width() / 2, lamp.height() / 2), SimLevelColor(2));

  mouse.Unplug();
  window.ShowState(mouse.state(), mouse.unplugged());
  EXPECT_EQ(window.statusLabel().text(), "Unplugged");
}

TEST(SimCompanionWindow, LightFollowsTheLedMode) {
  SimLedLight light;
  struct Case {
    uint8_t mode;
    uint8_t level;
    QColor color;
    int phase;
  };
  // Modes 0 and 1 change with time and so have a phase; the steady and dark lights have 0. Mode 9
  // checks that an unknown mode gives the same dark, still light as mode 3.
  const std::vector<Case> cases = {
      {0, 1, SimLevelColor(1), 1200}, {1, 3, SimLevelColor(3), 800}, {2, 0, SimLevelColor(0), 0},
      {3, 2, SimLedDarkColor(), 0},   {9, 2, SimLedDarkColor(), 0},
  };
  for (const Case& c : cases) {
    light.SetMode(c.mode, c.level);
    EXPECT_EQ(light.color(), c.color) << "mode " << int(c.mode);
    EXPECT_EQ(light.phaseMilliseconds(), c.phase) << "mode " << int(c.mode);
  }
}

// Level 3 wraps round to level 0, with a dark phase between them. The waiting macros run the event
// loop, without which no timer could change the light, and 3000 ms leaves ample slack over the 800
// ms phase.
TEST(SimCompanionWindow, CyclingLightGoesDarkThenToTheNextLevel) {
  SimLedLight light;
  light.SetMode(1, 3);
  ASSERT_EQ(light.color(), SimLevelColor(3));
  QTRY_COMPARE_WITH_TIMEOUT(light.color(), SimLedDarkColor(), 3000);
  QTRY_COMPARE_WITH_TIMEOUT(light.color(), SimLevelColor(0), 3000);
}

TEST(SimCompanionWindow, ButtonPressesAndReleasesTheMouseButton) {
  SimulatedMouse mouse;
  SimCompanionWindow window(mouse);
  Send(mouse, Command::kSetButton, 6, 31);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  QPushButton& button = window.pressButton(6);
  QTest::mousePress(&button, Qt::LeftButton);
  std::vector<uint8_t> report(mouse.inputReportLength());
  ASSERT_EQ(mouse.ReadInput(report), ReadResult::kReport);
  EXPECT_EQ(report[0], 0x06);
  // With code 31 the second byte is 0xF0 plus the mouse's index: 0xF6 here, and 0xF5 below for the
  // driver's button 4. The release clears it to 0x00.
  EXPECT_EQ(report[1], 0xF6);

  QTest::mouseRelease(&button, Qt::LeftButton);
  ASSERT_EQ(mouse.ReadInput(report), ReadResult::kReport);
  EXPECT_EQ(report[0], 0x06);
  EXPECT_EQ(report[1], 0x00);

  // The driver's button 4 is the mouse's index 5.
  Send(mouse, Command::kSetButton, 5, 31);
  QTest::mousePress(&window.pressButton(4), Qt::LeftButton);
  ASSERT_EQ(mouse.ReadInput(report), ReadResult::kReport);
  EXPECT_EQ(report[1], 0xF5);
  QTest::mouseRelease(&window.pressButton(4), Qt::LeftButton);
}

TEST(SimCompanionWindow, StandsBesideTheDriverWindowInsideTheScreen) {
  SimulatedMouse mouse;
  // Placed before it is first shown, as the program does.
  SimCompanionWindow companion(mouse);
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  const QSize size = companion.sizeHint();
  ASSERT_LT(size.width() * 2, screen.width()) << "the screen leaves no room to test with";

  enum class Side { kRight, kLeft, kBelow, kAbove, kAnywhere, kLeastCover };
  struct Case {
    const char* name;
    QRect driver;
    Side side;
  };
  // QRect's right() and bottom() are inclusive, so a strip 60 px high that starts at bottom() - 59
  // ends exactly on the last row. The case near the bottom still expects the right side: the
  // companion has to move up to stay inside the screen, not change sides.
  const Case cases[] = {
      {"room on the right", QRect(screen.left() + 10, screen.top() + 20, 200, 150), Side::kRight},
      {"at the right edge", QRect(screen.right() - 200, screen.top() + 20, 200, 150), Side::kLeft},
      {"near the bottom", QRect(screen.left() + 10, screen.bottom() - 40, 200, 30), Side::kRight},
      {"screen-wide at the top", QRect(screen.left(), screen.top(), screen.width(), 60), Side::kBelow},
      {"screen-wide at the bottom", QRect(screen.left(), screen.bottom() - 59, screen.width(), 60),
       Side::kAbove},
      {"covering the screen", screen, Side::kAnywhere},
      // No side has room: the least of the driver's window is covered, a
      // strip 20 px wide at its right edge.
      {"no room on any side",
       QRect(screen.left(), screen.top(), screen.width() - size.width() + 20, screen.height()),
       Side::kLeastCover},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget driver;
    driver.setGeometry(c.driver);
    companion.PlaceBeside(driver);
    const QRect placed(companion.pos(), size);
    const QRect frame = driver.frameGeometry();
    EXPECT_TRUE(screen.contains(placed)) << placed.x() << "," << placed.y();
    if (c.side != Side::kAnywhere && c.side != Side::kLeastCover) {
      EXPECT_FALSE(placed.intersects(frame));
    }
    switch (c.side) {
      case Side::kRight: EXPECT_GT(placed.left(), frame.right()); break;
      case Side::kLeft: EXPECT_LT(placed.right(), frame.left()); break;
      case Side::kBelow: EXPECT_GT(placed.top(), frame.bottom()); break;
      case Side::kAbove: EXPECT_LT(placed.bottom(), frame.top()); break;
      case Side::kAnywhere: break;
      case Side::kLeastCover: {
        // On a screen 1280 px wide with a companion of 300, the driver's window is 1000 wide and
        // leaves 280 free, so a companion at the right edge covers 20 px. The overlap has the
        // companion's full height because the driver's window is as high as the screen.
        const QRect both = placed & frame;
        EXPECT_EQ(both.width(), 20);
        EXPECT_EQ(both.height(), size.height());
        break;
      }
    }
  }
}

}  // namespace
}  // namespace velmora
