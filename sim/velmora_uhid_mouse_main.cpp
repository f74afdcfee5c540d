// velmora-uhid-mouse: the simulated mouse as a HID device of the running
// kernel (through /dev/uhid), so that the real driver, velmora, finds and
// drives it as it would the mouse. Like velmora-sim it prints every feature
// report the mouse receives as a line on standard output and takes press N,
// release N and unplug on standard input; unplug removes the device and ends
// the program, as do Ctrl+C and closing its window.
//
//   velmora-uhid-mouse [--layout=one|split] [--window]
//
// --layout=one (the default): the pointer and both vendor collections in one
// interface, one hidraw node. --layout=split: each vendor collection in an
// interface of its own, two hidraw nodes with the same ids. --window shows
// the companion window velmora-sim shows beside the driver.
#include <QApplication>
#include <QCoreApplication>
#include <QMetaObject>
#include <QSocketNotifier>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "sim/sim_companion_window.h"
#include "sim/sim_console.h"
#include "sim/sim_report_relay.h"
#include "config/mouse_config.h"
#include "platform/termination_signals.h"
#include "sim/uhid_mouse.h"

namespace velmora {
namespace {

// The lengths velmora-sim's mouse has, so that both print the same lines.
constexpr std::size_t kInputLength = 8;
constexpr std::size_t kFeatureLength = 8;
constexpr int kUsageError = 2;
constexpr int kNoDevice = 1;

void PrintError(std::string_view text) {
  const std::string line = "velmora-uhid-mouse: " + std::string(text) + '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
}

struct Arguments {
  UhidLayout layout = UhidLayout::kOneInterface;
  bool window = false;
};

bool ParseArguments(int argc, char** argv, Arguments& arguments) {
  constexpr std::string_view kLayoutOption = "--layout=";
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--window") {
      arguments.window = true;
    } else if (argument.starts_with(kLayoutOption)) {
      if (!ParseUhidLayout(argument.substr(kLayoutOption.size()), arguments.layout)) return false;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) {
  using namespace velmora;
  Arguments arguments;
  if (!ParseArguments(argc, argv, arguments)) {
    PrintError("usage: velmora-uhid-mouse [--layout=one|split] [--window]");
    return kUsageError;
  }
  std::unique_ptr<QCoreApplication> app = arguments.window ? std::make_unique<QApplication>(argc, argv)
                                                           : std::make_unique<QCoreApplication>(argc, argv);

  SimulatedMouse mouse(SimulatedMouse::Options{
      .inputReportLength = kInputLength, .featureReportLength = kFeatureLength, .logFeatureReports = false});
  SimReportRelay relay(mouse, stdout);
  std::string error;
  std::unique_ptr<UhidMouse> device = UhidMouse::Create(mouse, arguments.layout, &error);
  if (!device) {
    PrintError("cannot make the mouse's HID device: " + error);
    return kNoDevice;
  }
  std::string nodes;
  for (const std::string& node : device->hidrawNodes()) nodes += (nodes.empty() ? "" : " ") + node;
  PrintError("the ZarvokRT-537 is plugged in: " + nodes);

  std::unique_ptr<SimCompanionWindow> companion;
  if (arguments.window) {
    companion = std::make_unique<SimCompanionWindow>(mouse);
    companion->setWindowTitle(QStringLiteral("velmora-uhid-mouse"));
    companion->show();
    relay.SetWindow(companion.get());
    relay.Refresh();
    QObject::connect(qApp, &QGuiApplication::lastWindowClosed, qApp, &QCoreApplication::quit);
  }

  std::unique_ptr<QSocketNotifier> signalWatch;
  if (const int fd = WatchTerminationSignals(); fd >= 0) {
    signalWatch = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(signalWatch.get(), &QSocketNotifier::activated, qApp, [fd] {
      if (TakeTerminationSignal(fd)) QCoreApplication::quit();
    });
  }

  SimConsoleReader console(
      std::cin,
      [&](const SimCommand& command) {
        switch (command.kind) {
          case SimCommandKind::kPress: mouse.Press(MouseButtonIndex(command.button)); break;
          case SimCommandKind::kRelease: mouse.Release(MouseButtonIndex(command.button)); break;
          case SimCommandKind::kUnplug:
            device->Unplug();
            relay.Refresh();
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
            break;
          case SimCommandKind::kClose:
            PrintError("close asks the driver's window; close the driver itself");
            break;
        }
      },
      PrintError);
  console.Start();

  const int exitCode = QCoreApplication::exec();
  // Standard input may stay open: its reader is left blocked and calls
  // nothing any more.
  console.Disconnect();
  relay.Detach();
  device.reset();
  return exitCode;
}
