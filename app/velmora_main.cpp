// The driver for the real mouse, found through hidapi; with a control option,
// the client of the driver already running.
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/control_client.h"
#include "app/control_options.h"
#include "app/driver_main.h"
#include "app/qt_log_sink.h"
#include "app/window_system.h"
#include "i18n/ui_language.h"
#include "platform/log.h"
#include "platform/mouse_search.h"
#include "platform/platform_bindings.h"

namespace {

// Whether a window system can be reached at all: an X11 or Wayland display,
// or a platform named for Qt.
bool DisplayConfigured() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace velmora;
  const std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
  const CommandLine command = ParseCommandLine(args);
  // Help, version, usage errors and the client need no display.
  if (command.mode != CommandLine::Mode::kRunDriver) {
    QCoreApplication app(argc, argv);
    i18n::InstallTranslations(i18n::LanguageFromEnvironment());
    // Read again once the translators are in: its errors are in the user's
    // language.
    const CommandLine translated = ParseCommandLine(args);
    switch (translated.mode) {
      case CommandLine::Mode::kHelp: std::fputs(HelpText().c_str(), stdout); return kExitDone;
      case CommandLine::Mode::kVersion: std::puts("velmora " VELMORA_VERSION); return kExitDone;
      case CommandLine::Mode::kUsageError:
        std::fputs(
            ("velmora: " + translated.error + "\n" +
             QCoreApplication::translate("velmora::CommandLine", "Try 'velmora --help' for the options.")
                 .toStdString() +
             "\n")
                .c_str(),
            stderr);
        return kExitUsage;
      case CommandLine::Mode::kControl: {
        // A connection of its own, closed before the application object goes:
        // a message that arrives while the process ends would otherwise meet
        // QtDBus's types already gone.
        const QString name = QStringLiteral("velmora-client");
        int code = kExitUsage;
        {
          const QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
          code = RunControlClient(translated, bus, stdout, stderr);
        }
        QDBusConnection::disconnectFromBus(name);
        // Everything is said; the bus library's teardown at exit has nothing
        // to save and, after an error reply, warns about its own types.
        std::fflush(nullptr);
        std::_Exit(code);
      }
      case CommandLine::Mode::kRunDriver: break;
    }
  }
  if (command.hidden && !DisplayConfigured()) {
    // The user unit started by a plug before the desktop is up: the
    // session's autostart starts the driver once it is.
    LogInfo(LogCategory::Ui, "no display yet; the hidden start ends");
    return kExitDone;
  }

  StartOpeningPlatformBindings();
  ChooseWindowSystem();
  QApplication app(argc, argv);
  InstallQtLogSink();
  WindowSystemStarted();
  i18n::InstallTranslations(i18n::LanguageFromEnvironment());
  DriverOptions options;
  options.appFolder = QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString();
  options.hidden = command.hidden;
  options.findMouse = [](DeviceLink& link) { return FindMouse(link); };
  return RunDriver(options);
}
