// Power notifications: the session's login manager announces sleep and
// resume; on each, the configuration is applied to the mouse again, since the
// mouse may have lost it while the machine slept.
#pragma once

#include <QDBusConnection>
#include <QObject>

namespace velmora {

class PowerMonitor : public QObject {
  Q_OBJECT

 public:
  // Listens for logind's PrepareForSleep on bus (the system bus in the
  // product). False when the bus is not connected; the driver then simply
  // gets no power notifications.
  explicit PowerMonitor(QDBusConnection bus, QObject* parent = nullptr);

  bool listening() const { return listening_; }

 signals:
  // Before sleep (sleeping true) and after resume (false).
  void powerEvent(bool sleeping);

 private slots:
  void OnPrepareForSleep(bool sleeping);

 private:
  bool listening_ = false;
};

}  // namespace velmora
