// The driver for the real mouse, found through hidapi; with a control option,
// the client of the driver already running.
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <chrono>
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

// A driver that ran for a shorter time is not started again by the removal
// of its mouse: a device that comes and goes at once must not make it start
// over and over.
constexpr std::chrono::seconds kShortestRunBeforeRestart{2};

// Whether the mouse can be found now (opened and closed again).
bool MouseIsBack() {
  velmora::DeviceLink link;
  return velmora::FindMouse(link).status == velmora::MouseSearch::kFound;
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
  bool mouseRemoved = false;
  options.mouseRemoved = [&mouseRemoved] { mouseRemoved = true; };
  const auto started = std::chrono::steady_clock::now();
  const int code = RunDriver(options);
  if (mouseRemoved && std::chrono::steady_clock::now() - started >= kShortestRunBeforeRestart &&
      MouseIsBack()) {
    // A quick re-plug while this driver was ending: the start the plug caused
    // found this driver still there (its user unit still active, or the lock
    // still held by a hidden start) and did nothing. The driver starts again
    // as the plug starts it, in this process, so that a user unit keeps
    // running it; a driver started by the plug meanwhile keeps the lock, and
    // this start then ends quietly.
    LogInfo(LogCategory::Ui, "the mouse is back already: the driver starts again");
    const std::string why = RunProgramAgain({argc > 0 ? argv[0] : "velmora", "--hidden"});
    LogWarning(LogCategory::Ui, "cannot start the driver again: " + why);
  }
  return code;
}
