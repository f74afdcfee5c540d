/*
 * Checks the relay that prints each feature report the simulated mouse receives as a hex line and
 * brings the companion window up to date. Printing is checked through a temporary file, and the
 * window by waiting in the event loop, since reports may come from a thread that must not touch
 * widgets. Detach ends the printing, and a failing output must not stop the window's updates.
 */
#include "sim/sim_report_relay.h"

#include <gtest/gtest.h>

#include <QTest>
#include <cstdio>
#include <string>
#include <thread>

#include "device/command_report.h"
#include "sim/sim_companion_window.h"

namespace velmora {
namespace {

std::string Contents(std::FILE* file) {
  // C requires a reposition between writing and reading the same stream; rewind does that and
  // starts at the first report.
  std::rewind(file);
  std::string text;
  char buffer[256];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  return text;
}

void Send(SimulatedMouse& mouse, Command command, uint8_t a1, uint8_t a2) {
  mouse.SendFeature(CommandReport::Compose(command, a1, a2, mouse.featureReportLength()).bytes);
}

TEST(SimReportRelay, ReportFromAnotherThreadIsPrintedAndShown) {
  SimulatedMouse mouse(SimulatedMouse::Options{.inputReportLength = 8, .featureReportLength = 8});
  SimCompanionWindow window(mouse);
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  SimReportRelay relay(mouse, out);
  // The window is declared before the relay and so outlives it, which keeps this pointer valid.
  relay.SetWindow(&window);

  // The executor's thread sends reports too (a DPI button), not only the
  // window's.
  std::thread executor([&] {
    Send(mouse, Command::kSetButton, 6, 31);
    Send(mouse, Command::kSetDpiLed, 1, DpiLedArgument(2, 3));
  });
  executor.join();
  // Waiting for the later report's effect means that the earlier button code has arrived too.
  QTRY_COMPARE_WITH_TIMEOUT(window.dpiLabel().text(), QStringLiteral("DPI level 1, step 2 (1600 DPI)"), 3000);
  EXPECT_EQ(window.codeLabel(6).text(), "device code 31");
  EXPECT_EQ(window.light().color(), SimLedDarkColor());
  // Code 31 prints as 1F; step 2 with LED mode 3 prints as A3.
  EXPECT_EQ(Contents(out), "07 10 06 1F 00 00 00 00\n07 09 01 A3 00 00 00 00\n");

  // After an unplug, which sends no report, a refresh shows it.
  mouse.Unplug();
  relay.Refresh();
  QTRY_COMPARE_WITH_TIMEOUT(window.statusLabel().text(), QStringLiteral("Unplugged"), 3000);
  std::fclose(out);
}

TEST(SimReportRelay, WritesNothingOnceDetached) {
  SimulatedMouse mouse(SimulatedMouse::Options{.inputReportLength = 8, .featureReportLength = 8});
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  {
    SimReportRelay relay(mouse, out);
    Send(mouse, Command::kClose, 0, 0);
    relay.Detach();
    Send(mouse, Command::kSetWheel, 1, 0);
  }
  // Nor once the relay is gone.
  Send(mouse, Command::kSetWheel, 0, 0);
  EXPECT_EQ(Contents(out), "07 20 00 00 00 00 00 00\n");
  std::fclose(out);
}

TEST(SimReportRelay, WindowGoesOnWhenTheOutputFails) {
  SimulatedMouse mouse(SimulatedMouse::Options{.inputReportLength = 8, .featureReportLength = 8});
  SimCompanionWindow window(mouse);
  // Every flush to /dev/full fails, as a write to a pipe whose reader left.
  std::FILE* out = std::fopen("/dev/full", "w");
  ASSERT_NE(out, nullptr);
  SimReportRelay relay(mouse, out);
  relay.SetWindow(&window);
  Send(mouse, Command::kSetWheel, 1, 0);
  // A second report after the first failed write shows that the relay keeps updating the window.
  Send(mouse, Command::kSetDpiLed, 3, DpiLedArgument(0, 2));
  QTRY_COMPARE_WITH_TIMEOUT(window.dpiLabel().text(), QStringLiteral("DPI level 3, step 0 (3200 DPI)"), 3000);
  // Detaching first ensures that no report is written to a closed stream.
  relay.Detach();
  std::fclose(out);
}

}  // namespace
}  // namespace velmora
