#include "platform/linux/logind_power_monitor.h"

#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QSignalSpy>

#include "tests/private_bus.h"

namespace velmora {
namespace {

QDBusMessage PrepareForSleep(bool sleeping) {
  QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                   QStringLiteral("org.freedesktop.login1.Manager"),
                                                   QStringLiteral("PrepareForSleep"));
  signal << sleeping;
  return signal;
}

// The system bus lets every local user send signals: only those of the
// connection that owns logind's name are sleep and resume (a forged resume
// made the driver apply again, and switch the PC-side buttons off until the
// next click). Broadcast and sent to the driver alone, a forgery changes
// nothing; logind's own signals, whenever it took its name, still arrive.
TEST(LogindPowerMonitor, OnlyLogindsOwnSignalsReachTheDriver) {
  testing::PrivateBus bus;
  ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
  QDBusConnection driverSide = QDBusConnection::connectToBus(bus.address(), QStringLiteral("driver"));
  QDBusConnection forger = QDBusConnection::connectToBus(bus.address(), QStringLiteral("forger"));
  QDBusConnection logind = QDBusConnection::connectToBus(bus.address(), QStringLiteral("logind"));
  ASSERT_TRUE(driverSide.isConnected());
  ASSERT_TRUE(forger.isConnected());
  ASSERT_TRUE(logind.isConnected());

  LogindPowerMonitor monitor(driverSide);
  ASSERT_TRUE(monitor.listening());
  // The match rule goes to the bus without waiting for an answer; one call
  // answered on the same connection proves the bus has it before anyone
  // speaks.
  ASSERT_TRUE(driverSide.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus")).value());
  QSignalSpy events(&monitor, &LogindPowerMonitor::powerEvent);

  // Before logind is on the bus, and while it is.
  const auto forge = [&] {
    ASSERT_TRUE(forger.send(PrepareForSleep(false)));
    QDBusMessage toDriver = QDBusMessage::createTargetedSignal(
        driverSide.baseService(), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"));
    toDriver << false;
    ASSERT_TRUE(forger.send(toDriver));
    // Answered after the signals above went through the bus.
    ASSERT_TRUE(forger.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus")).value());
  };
  forge();
  ASSERT_TRUE(logind.registerService(QStringLiteral("org.freedesktop.login1")));
  forge();
  for (bool sleeping : {true, false}) ASSERT_TRUE(logind.send(PrepareForSleep(sleeping)));
  while (events.count() < 2 && events.wait(3000)) {
  }
  events.wait(300);  // anything forged would have come by now
  ASSERT_EQ(events.count(), 2);
  EXPECT_EQ(events.at(0).at(0).toBool(), true);
  EXPECT_EQ(events.at(1).at(0).toBool(), false);

  QDBusConnection::disconnectFromBus(QStringLiteral("driver"));
  QDBusConnection::disconnectFromBus(QStringLiteral("forger"));
  QDBusConnection::disconnectFromBus(QStringLiteral("logind"));
}

TEST(LogindPowerMonitor, NoBusMeansNoNotifications) {
  LogindPowerMonitor monitor(QDBusConnection(QStringLiteral("never-connected")));
  EXPECT_FALSE(monitor.listening());
}

}  // namespace
}  // namespace velmora
