// The driver bound to the simulated mouse, for trying it without the hardware
// and for end-to-end tests. Every feature report the mouse receives is printed
// as a line on standard output; commands on standard input press and release
// its buttons, unplug it and close the window. A companion window beside the
// driver's shows the mouse's state and has buttons to press.
//
// Test hook: VELMORA_SIM_POWER_BUS=<D-Bus address> makes the driver listen
// for the login manager's sleep and resume signals on that bus instead of the
// system bus, so that a test can send them from a private bus. Only this
// program reads it.
#include <QApplication>
#include <QFile>
#include <QMetaObject>
#include <QPointer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/control_options.h"
#include "app/driver_main.h"
#include "app/qt_log_sink.h"
#include "app/velmora_dlg.h"
#include "app/window_system.h"
#include "config/mouse_config.h"
#include "i18n/ui_language.h"
#include "platform/platform_bindings.h"
#include "sim/sim_companion_window.h"
#include "sim/sim_console.h"
#include "sim/sim_report_relay.h"
#include "sim/sim_shared_mouse.h"

namespace velmora {
namespace {

constexpr char kSimDevicePath[] = "sim:velmora-sim";
constexpr char kSimHelp[] =
    "Usage: velmora-sim [--hidden]\n"
    "The Velmora driver on a simulated ZarvokRT-537 mouse. Every feature report\n"
    "the mouse receives is printed on standard output; standard input takes\n"
    "press N, release N (N = 1..6), unplug and close.\n"
    "\n"
    "  --hidden   start into the tray, no window; a running one is left as it is\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n";
constexpr char kPowerBusVariable[] = "VELMORA_SIM_POWER_BUS";
// The mouse's report lengths; a feature length of 8 gives the familiar
// "07 10 01 01 00 00 00 00".
constexpr std::size_t kSimInputLength = 8;
constexpr std::size_t kSimFeatureLength = 8;

void PrintError(std::string_view text) {
  // Standard error is unbuffered: the line goes out as one write.
  const std::string line = "velmora-sim: " + std::string(text) + '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) {
  using namespace velmora;
  const std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
  const CommandLine line = ParseCommandLine(args);
  // Help, version and usage errors need no display. The control options
  // belong to velmora, the client of a running driver.
  switch (line.mode) {
    case CommandLine::Mode::kHelp: std::fputs(kSimHelp, stdout); return 0;
    case CommandLine::Mode::kVersion: std::puts("velmora-sim " VELMORA_VERSION); return 0;
    case CommandLine::Mode::kUsageError:
      PrintError(line.error + " (velmora-sim --help lists the options)");
      return 2;
    case CommandLine::Mode::kControl:
      PrintError("the control options are velmora's, which controls a running driver");
      return 2;
    case CommandLine::Mode::kRunDriver: break;
  }

  StartOpeningPlatformBindings();
  velmora::ChooseWindowSystem();
  QApplication app(argc, argv);
  WindowSystemStarted();
  // The driver's log goes to standard error, as the product's does;
  // standard output stays the reports alone.
  InstallQtLogSink();
  i18n::InstallTranslations(i18n::LanguageFromEnvironment());

  // The reports go to standard output as they come; keeping them all as well
  // would grow for as long as the program runs.
  auto mouse =
      std::make_shared<SimulatedMouse>(SimulatedMouse::Options{.inputReportLength = kSimInputLength,
                                                               .featureReportLength = kSimFeatureLength,
                                                               .logFeatureReports = false});
  // Standard output carries the report lines and nothing else (Qt's own
  // messages go to standard error).
  SimReportRelay relay(*mouse, stdout);
  std::unique_ptr<SimCompanionWindow> companion;
  std::unique_ptr<SimConsoleReader> console;

  DriverOptions options;
  options.appFolder = QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString();
  options.hidden = line.hidden;
  // Its own single-instance name: a simulator run never meets a user's
  // driver for the real mouse.
  options.instanceName = QStringLiteral("CVelmoraApp-sim");
  options.findMouse = [mouse](DeviceLink& link) {
    link.Attach(std::make_unique<SharedSimulatedMouse>(mouse), kSimDevicePath);
    return FindMouseResult{MouseSearch::kFound, kSimDevicePath, {}};
  };
  if (const char* address = std::getenv(kPowerBusVariable); address != nullptr && *address != '\0')
    options.powerBusAddress = address;

  options.started = [&](DriverControl& control) {
    auto* driverWindow = dynamic_cast<CVelmoraDlg*>(&control);

    const auto showCompanion = [&, driverWindow] {
      companion = std::make_unique<SimCompanionWindow>(*mouse);
      if (driverWindow != nullptr) companion->PlaceBeside(*driverWindow);
      // A hidden start shows no window at all, the companion's neither.
      if (!line.hidden) companion->show();
      relay.SetWindow(companion.get());
      relay.Refresh();
    };
    // The companion comes after the driver's first frame, so that the
    // simulator starts the driver's window as quickly as the product does.
    if (driverWindow != nullptr && !line.hidden)
      QObject::connect(driverWindow, &CVelmoraDlg::firstPainted, driverWindow, showCompanion,
                       static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    else
      showCompanion();

    // The window goes away before the driver's run returns, while the
    // console may still read a "close"; the request is therefore made on the
    // window's thread and only while the window exists.
    QPointer<QObject> alive = dynamic_cast<QObject*>(&control);
    const bool guarded = alive != nullptr;
    DriverControl* target = &control;
    auto requestClose = [alive, guarded, target] {
      if (!guarded) {
        target->RequestClose();
        return;
      }
      QMetaObject::invokeMethod(
          qApp,
          [alive, target] {
            if (alive) target->RequestClose();
          },
          Qt::QueuedConnection);
    };
    console = std::make_unique<SimConsoleReader>(
        std::cin,
        [mouse, &relay, requestClose](const SimCommand& command) {
          switch (command.kind) {
            case SimCommandKind::kPress: mouse->Press(MouseButtonIndex(command.button)); break;
            case SimCommandKind::kRelease: mouse->Release(MouseButtonIndex(command.button)); break;
            case SimCommandKind::kUnplug:
              mouse->Unplug();
              relay.Refresh();
              break;
            case SimCommandKind::kClose: requestClose(); break;
          }
        },
        PrintError);
    console->Start();
  };

  const int exitCode = RunDriver(options);
  // Standard input may stay open; its reader is left blocked and calls
  // nothing any more.
  if (console) console->Disconnect();
  relay.Detach();
  return exitCode;
}
