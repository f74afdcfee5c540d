// PowerMonitor on logind's PrepareForSleep signal, through QtDBus.
#pragma once

#include <QDBusConnection>
#include <QObject>

#include "platform/power_monitor.h"

namespace velmora {

class LogindPowerMonitor : public QObject, public PowerMonitor {
  Q_OBJECT

 public:
  // Listens on bus (the system bus in the product) to the signals of the
  // owner of org.freedesktop.login1 alone; onEvent may be empty.
  explicit LogindPowerMonitor(QDBusConnection bus, Callback onEvent = {}, QObject* parent = nullptr);

  bool listening() const override { return listening_; }

 signals:
  // Before sleep (sleeping true) and after resume (false), as the callback.
  void powerEvent(bool sleeping);

 private slots:
  void OnPrepareForSleep(bool sleeping);

 private:
  Callback onEvent_;
  bool listening_ = false;
};

}  // namespace velmora
