// The driver's whole run on the simulated mouse: one instance per name (a
// second start restores the first window and ends silently), and the ends
// by the DriverControl and by SIGTERM, each through the close sequence.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <filesystem>

#include "app/driver_main.h"
#include "app/velmora_dlg.h"
#include "sim/simulated_mouse.h"
#include "tests/test_support.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // RunDriver takes the platform's bindings: without a display they are the
    // null ones, so that a run on a developer's desktop neither types Alt
    // releases into it nor changes its pointer speed.
    qunsetenv("DISPLAY");
    fs::copy(testing::SourcePath("skins"), dir / "skins", fs::copy_options::recursive);
    fs::copy_file(testing::SourcePath("packaging/config.ini"), dir / "config.ini");
    fs::copy_file(testing::SourcePath("skins/defMacro.dat"), dir / "Macro.dat");
    options.appFolder = dir.path();
    options.instanceName =
        QStringLiteral("velmora-test-%1-%2")
            .arg(QCoreApplication::applicationPid())
            .arg(QString::fromStdString(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    options.powerBusAddress = "";
    options.findMouse = [this](DeviceLink& link) {
      auto device = std::make_unique<SimulatedMouse>();
      device->SetFeatureObserver([this](std::span<const uint8_t> report) {
        if (report.size() > 1 && report[1] == 0x20) closeReports.fetch_add(1);
      });
      link.Attach(std::move(device), "/dev/hidraw5");
      return FindMouseResult{MouseSearch::kFound, "/dev/hidraw5", {}};
    };
  }

  testing::TempDir dir;
  DriverOptions options;
  std::atomic<int> closeReports{0};
};

TEST_F(DriverTest, ASecondStartRestoresTheFirstWindowAndEndsSilently) {
  bool restored = false;
  int secondResult = -1;
  options.started = [&](DriverControl& control) {
    auto& window = dynamic_cast<CVelmoraDlg&>(control);
    window.showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isMinimized(); }));
    DriverOptions second = options;
    second.started = [](DriverControl&) { ADD_FAILURE() << "the second instance started a window"; };
    second.findMouse = [](DeviceLink&) {
      ADD_FAILURE() << "the second instance searched the mouse";
      return FindMouseResult{};
    };
    secondResult = RunDriver(second);
    restored = QTest::qWaitFor([&] { return !window.isMinimized() && window.isVisible(); });
    control.RequestClose();
  };
  EXPECT_EQ(RunDriver(options), 0);
  EXPECT_EQ(secondResult, 0);
  EXPECT_TRUE(restored);
  EXPECT_EQ(closeReports.load(), 1);
}

TEST_F(DriverTest, SigtermRunsTheOrderlyClose) {
  options.started = [](DriverControl&) { ::kill(::getpid(), SIGTERM); };
  EXPECT_EQ(RunDriver(options), 0);
  EXPECT_EQ(closeReports.load(), 1);
}

TEST_F(DriverTest, WithoutTheMouseTheRunEndsAfterTheMessage) {
  options.findMouse = [](DeviceLink&) { return FindMouseResult{MouseSearch::kNotFound, {}, {}}; };
  bool started = false;
  options.started = [&](DriverControl&) { started = true; };
  // The message box is modal: closed by its OK button as soon as it shows.
  QTimer closer;
  QString text;
  QString caption;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      text = box->text();
      caption = box->windowTitle();
      icon = box->icon();
      box->button(QMessageBox::Ok)->click();
    }
  });
  closer.start(20);
  EXPECT_EQ(RunDriver(options), 0);
  EXPECT_FALSE(started);
  EXPECT_EQ(text, QStringLiteral("请插入【ZarvokRT-537】USB鼠标"));
  EXPECT_EQ(caption, QStringLiteral("Velmora"));  // the product's name, whatever the program file is called
  EXPECT_EQ(icon, QMessageBox::Information);
}

TEST_F(DriverTest, SigtermDuringAStartUpMessageEndsTheRun) {
  options.findMouse = [](DeviceLink&) { return FindMouseResult{MouseSearch::kNotFound, {}, {}}; };
  bool started = false;
  options.started = [&](DriverControl&) { started = true; };
  bool signalled = false;
  QTimer killer;
  QObject::connect(&killer, &QTimer::timeout, [&] {
    if (!signalled && QApplication::activeModalWidget()) {
      signalled = true;
      ::kill(::getpid(), SIGTERM);
    }
  });
  killer.start(20);
  EXPECT_EQ(RunDriver(options), 0);  // returns: nobody clicked the message
  EXPECT_TRUE(signalled);
  EXPECT_FALSE(started);
}

// Test names stay short: they name the single-instance socket, whose path
// has a length limit.
// A hidden start shows only the tray icon; a second hidden start leaves it
// hidden, a plain one shows the window.
TEST_F(DriverTest, HiddenStartStaysInTheTray) {
  options.hidden = true;
  bool hiddenAfterSecond = false;
  bool shownAfterPlain = false;
  options.started = [&](DriverControl& control) {
    auto& window = dynamic_cast<CVelmoraDlg&>(control);
    EXPECT_FALSE(window.isVisible());
    ASSERT_NE(window.trayIcon(), nullptr);
    EXPECT_TRUE(window.trayIcon()->isVisible());

    DriverOptions second = options;
    second.started = [](DriverControl&) { ADD_FAILURE() << "the second instance started a window"; };
    EXPECT_EQ(RunDriver(second), 0);
    // Any request would have arrived by now: the events of the local socket
    // are handled while the first run waits here.
    QTest::qWait(300);
    hiddenAfterSecond = !window.isVisible();

    // A plain start, from the application menu, still brings it up.
    second.hidden = false;
    EXPECT_EQ(RunDriver(second), 0);
    shownAfterPlain = QTest::qWaitFor([&] { return window.isVisible(); });
    control.RequestClose();
  };
  EXPECT_EQ(RunDriver(options), 0);
  EXPECT_TRUE(hiddenAfterSecond);
  EXPECT_TRUE(shownAfterPlain);
}

TEST_F(DriverTest, HiddenWithoutMouseIsQuiet) {
  options.hidden = true;
  options.findMouse = [](DeviceLink&) { return FindMouseResult{MouseSearch::kNotFound, {}, {}}; };
  bool started = false;
  options.started = [&](DriverControl&) { started = true; };
  // A message box would hold the run: one that shows is closed and counted.
  QTimer closer;
  int messages = 0;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      ++messages;
      box->button(QMessageBox::Ok)->click();
    }
  });
  closer.start(20);
  EXPECT_EQ(RunDriver(options), 0);
  EXPECT_FALSE(started);
  EXPECT_EQ(messages, 0);
}

}  // namespace
}  // namespace velmora
