// The object the desktop's own reporter (the driver's KWin script, its GNOME
// Shell extension) calls with the window in front:
// org.velmora.Driver1 at /org/velmora/Driver1/Focus, interface
// org.velmora.FocusReport1, method Report(s appId, s instanceName, s title,
// s pid). All strings: KWin's callDBus sends JavaScript numbers as doubles,
// and a method answers only the exact signature it declares. The driver's
// connection owns org.velmora.Driver1 (its D-Bus service); the receiver is
// registered on that same connection.
//
// Lives on the thread of the connection's event loop (the main thread);
// the callback runs there.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QTimer>

#include "platform/focus_source.h"

namespace velmora {

inline constexpr char kFocusReportService[] = "org.velmora.Driver1";
inline constexpr char kFocusReportPath[] = "/org/velmora/Driver1/Focus";
inline constexpr char kFocusReportInterface[] = "org.velmora.FocusReport1";

class FocusReportReceiver final : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.velmora.FocusReport1")

 public:
  FocusReportReceiver(QDBusConnection bus, FocusSource::Callback onChange);
  // Unregisters the object.
  ~FocusReportReceiver() override;

  // false when another object holds the path already (logged).
  bool Register();

 public Q_SLOTS:
  // From the desktop. pid: decimal, "0" or anything else when unknown.
  Q_SCRIPTABLE void Report(const QString& appId, const QString& instanceName, const QString& title,
                           const QString& pid);

 private:
  void Deliver(const FocusedApplication& app);

  QDBusConnection bus_;
  FocusSource::Callback onChange_;
  bool registered_ = false;
  // Desktops announce "no window" between two windows (KWin deactivates
  // the one before activating the next): an empty report waits this long
  // for the next window before it is passed on.
  QTimer emptyDelay_;
  FocusedApplication last_;
  bool deliveredOnce_ = false;
};

}  // namespace velmora
