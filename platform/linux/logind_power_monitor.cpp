#include "platform/linux/logind_power_monitor.h"

namespace velmora {

LogindPowerMonitor::LogindPowerMonitor(QDBusConnection bus, Callback onEvent, QObject* parent)
    : QObject(parent), onEvent_(std::move(onEvent)) {
  // Only from the connection that owns logind's name: the system bus lets
  // every local user send signals, and a forged resume would make every
  // user's driver apply again (and switch its PC-side buttons off until the
  // next click). QtDBus follows the name to its owner, also one that takes
  // it later or anew.
  listening_ =
      bus.isConnected() &&
      bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                  QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
                  SLOT(OnPrepareForSleep(bool)));
}

void LogindPowerMonitor::OnPrepareForSleep(bool sleeping) {
  emit powerEvent(sleeping);
  if (onEvent_) onEvent_(sleeping);
}

}  // namespace velmora
