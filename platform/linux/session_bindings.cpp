// The bindings of platform_bindings.h that live on the window's event loop:
// the single-instance lock and socket (QLockFile, QSocketNotifier), the
// login manager's power signals and the on-screen feedback's services
// (QtDBus).
#include <QDBusConnection>
#include <QString>

#include "platform/focus_sources.h"
#include "platform/linux/feedback_chain.h"
#include "platform/linux/gnome_shell_focus_source.h"
#include "platform/linux/kwin_script_focus_source.h"
#include "platform/linux/local_socket_single_instance.h"
#include "platform/linux/logind_power_monitor.h"
#include "platform/log.h"
#include "platform/platform_bindings.h"

namespace velmora {

std::unique_ptr<SingleInstance> CreateSingleInstance(const std::string& name) {
  return std::make_unique<LocalSocketSingleInstance>(QString::fromStdString(name), DefaultInstanceFolder());
}

std::unique_ptr<PowerMonitor> CreatePowerMonitor(const std::optional<std::string>& busAddress,
                                                 PowerMonitor::Callback onEvent) {
  if (!busAddress)
    return std::make_unique<LogindPowerMonitor>(QDBusConnection::systemBus(), std::move(onEvent));
  if (busAddress->empty())
    return std::make_unique<LogindPowerMonitor>(QDBusConnection(QStringLiteral("velmora-no-power-bus")),
                                                std::move(onEvent));
  QDBusConnection bus =
      QDBusConnection::connectToBus(QString::fromStdString(*busAddress), QStringLiteral("velmora-power"));
  if (!bus.isConnected())
    LogWarning(LogCategory::Platform, "cannot connect to the D-Bus bus at " + *busAddress);
  return std::make_unique<LogindPowerMonitor>(bus, std::move(onEvent));
}

std::unique_ptr<FeedbackSink> CreateFeedbackSink(std::function<std::unique_ptr<FeedbackSink>()> ownWindow) {
  return std::make_unique<FeedbackChain>(QDBusConnection::sessionBus(), std::move(ownWindow));
}

std::unique_ptr<FocusSource> WatchDesktopFocus(const std::string& kwinScript,
                                               const FocusSource::Callback& onChange) {
  // The shells' own sources first: on their Wayland sessions nothing else
  // sees the native windows, and on X11 they know the window in front
  // better than the root window's property does.
  const QDBusConnection bus = QDBusConnection::sessionBus();
  std::vector<std::unique_ptr<FocusSource>> shells;
  shells.push_back(std::make_unique<KWinScriptFocusSource>(bus, kwinScript));
  shells.push_back(std::make_unique<GnomeShellFocusSource>(bus, IsWaylandSession()));
  return WatchFocus(onChange, std::move(shells));
}

}  // namespace velmora
