#include "platform/linux/logind_power_monitor.h"

#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QSignalSpy>

#include "tests/private_bus.h"

namespace velmora {
namespace {

TEST(LogindPowerMonitor, SleepAndResumeSignalsReachTheDriver) {
  testing::PrivateBus bus;
  ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
  QDBusConnection driverSide = QDBusConnection::connectToBus(bus.address(), QStringLiteral("driver"));
  QDBusConnection logind = QDBusConnection::connectToBus(bus.address(), QStringLiteral("logind"));
  ASSERT_TRUE(driverSide.isConnected());
  ASSERT_TRUE(logind.isConnected());

  LogindPowerMonitor monitor(driverSide);
  ASSERT_TRUE(monitor.listening());
  // The match rule goes to the bus without waiting for an answer; one call
  // answered on the same connection proves the bus has it before logind
  // speaks.
  ASSERT_TRUE(driverSide.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus")).value());
  QSignalSpy events(&monitor, &LogindPowerMonitor::powerEvent);
  for (bool sleeping : {true, false}) {
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                     QStringLiteral("org.freedesktop.login1.Manager"),
                                                     QStringLiteral("PrepareForSleep"));
    signal << sleeping;
    ASSERT_TRUE(logind.send(signal));
  }
  while (events.count() < 2 && events.wait(3000)) {
  }
  ASSERT_EQ(events.count(), 2);
  EXPECT_EQ(events.at(0).at(0).toBool(), true);
  EXPECT_EQ(events.at(1).at(0).toBool(), false);

  QDBusConnection::disconnectFromBus(QStringLiteral("driver"));
  QDBusConnection::disconnectFromBus(QStringLiteral("logind"));
}

TEST(LogindPowerMonitor, NoBusMeansNoNotifications) {
  LogindPowerMonitor monitor(QDBusConnection(QStringLiteral("never-connected")));
  EXPECT_FALSE(monitor.listening());
}

}  // namespace
}  // namespace velmora
