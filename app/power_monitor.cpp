/*
 * Passes logind's PrepareForSleep D-Bus signal on as the Qt signal powerEvent, its flag unchanged.
 */
#include "app/power_monitor.h"

namespace velmora {

PowerMonitor::PowerMonitor(QDBusConnection bus, QObject* parent) : QObject(parent) {
  // SLOT names the slot as text, so a renamed slot still compiles and fails only here, at run
  // time.
  listening_ = bus.isConnected() &&
               bus.connect(QString(), QStringLiteral("/org/freedesktop/login1"),
                           QStringLiteral("org.freedesktop.login1.Manager"),
                           QStringLiteral("PrepareForSleep"), this, SLOT(OnPrepareForSleep(bool)));
}

void PowerMonitor::OnPrepareForSleep(bool sleeping) {
  emit powerEvent(sleeping);
}

}  // namespace velmora
