#include "platform/linux/logind_power_monitor.h"

namespace velmora {

LogindPowerMonitor::LogindPowerMonitor(QDBusConnection bus, Callback onEvent, QObject* parent)
    : QObject(parent), onEvent_(std::move(onEvent)) {
  listening_ = bus.isConnected() &&
               bus.connect(QString(), QStringLiteral("/org/freedesktop/login1"),
                           QStringLiteral("org.freedesktop.login1.Manager"),
                           QStringLiteral("PrepareForSleep"), this, SLOT(OnPrepareForSleep(bool)));
}

void LogindPowerMonitor::OnPrepareForSleep(bool sleeping) {
  emit powerEvent(sleeping);
  if (onEvent_) onEvent_(sleeping);
}

}  // namespace velmora
