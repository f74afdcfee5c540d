// The driver's D-Bus service in the window's own process, on a private bus:
// what the window does is published, what a call does the window shows.
#include "app/driver_bus_service.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QTest>

#include "tests/driver_bus_test_spy.h"
#include "tests/private_bus.h"
#include "tests/window_rig.h"

namespace velmora {
namespace {

const QString kService = QStringLiteral("org.velmora.Driver1");
const QString kPath = QStringLiteral("/org/velmora/Driver1");

class DriverBusServiceTest : public ::testing::Test, public testing::WindowRig {
 protected:
  void SetUp() override {
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    Make();
    ASSERT_TRUE(window->Start());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    service = std::make_unique<DriverBusService>(*context, *window);
    ASSERT_TRUE(service->Register(QDBusConnection::connectToBus(bus.address(), QStringLiteral("driver"))));
    client.emplace(QDBusConnection::connectToBus(bus.address(), QStringLiteral("client")));
    ASSERT_TRUE(client->isConnected());
  }
  void TearDown() override {
    service.reset();
    client.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("client"));
    QDBusConnection::disconnectFromBus(QStringLiteral("driver"));
  }

  // The call runs in this process: the window's event loop turns while the
  // client waits.
  QDBusMessage Call(const QString& method, const QVariantList& args = {}) {
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, method);
    call.setArguments(args);
    return client->call(call, QDBus::BlockWithGui, 10000);
  }

  testing::PrivateBus bus;
  std::unique_ptr<DriverBusService> service;
  std::optional<QDBusConnection> client;
};

// The properties describe the mouse; a slot loaded for editing is named
// beside them and becomes the mouse's only when applied.
TEST_F(DriverBusServiceTest, TheWindowsOwnChangesArePublished) {
  PropertySpy spy(*client, kService, kPath);
  const uint ledBefore = service->LedMode();
  const QList<uint> stepsBefore = service->DpiSteps();
  Click(Main(skin::kSlotButtonBase + 4));  // the slot 4 tab: loaded, not applied
  EXPECT_TRUE(spy.WaitFor(QStringLiteral("EditedSlot"), 4u));
  EXPECT_EQ(service->CurrentSlot(), 1u);
  EXPECT_EQ(service->DpiLevel(), 0u);
  EXPECT_EQ(service->DpiSteps(), stepsBefore);
  EXPECT_EQ(service->LedMode(), ledBefore);

  Click(Main(33));  // an edit, not saved
  EXPECT_TRUE(spy.WaitFor(QStringLiteral("UnsavedChanges"), true));
  Click(Main(3));  // Apply: the mouse holds slot 4, which is saved with it
  EXPECT_TRUE(spy.WaitFor(QStringLiteral("CurrentSlot"), 4u));
  EXPECT_EQ(spy.Last(QStringLiteral("DpiLevel")), QVariant(1u));
  EXPECT_TRUE(spy.WaitFor(QStringLiteral("UnsavedChanges"), false));
}

TEST_F(DriverBusServiceTest, ACallShowsInTheWindowAtOnce) {
  ASSERT_EQ(Call(QStringLiteral("SelectSlot"), {3u}).type(), QDBusMessage::ReplyMessage);
  EXPECT_EQ(window->CurrentView().currentSlot, 3);
  EXPECT_EQ(window->CurrentView().dpiLevel, 1);

  ASSERT_EQ(Call(QStringLiteral("Hide")).type(), QDBusMessage::ReplyMessage);
  EXPECT_TRUE(!window->isVisible() || window->isMinimized());
  ASSERT_EQ(Call(QStringLiteral("Show")).type(), QDBusMessage::ReplyMessage);
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(window->isMinimized());
}

TEST_F(DriverBusServiceTest, WithoutTheMouseNothingIsAppliedAndQuitClosesInOrder) {
  context->link.MarkRemoved();
  mouse->ClearFeatureReports();
  for (const char* method : {"Apply", "NextSlot", "FactoryReset"}) {
    const QDBusMessage reply = Call(QString::fromLatin1(method));
    EXPECT_EQ(reply.errorName(), QStringLiteral("org.velmora.Driver1.Error.NoMouse")) << method;
  }
  EXPECT_EQ(Call(QStringLiteral("SelectSlot"), {2u}).errorName(),
            QStringLiteral("org.velmora.Driver1.Error.NoMouse"));
  EXPECT_EQ(context->config.Snapshot().currentSlot, 1);
  EXPECT_TRUE(mouse->featureReports().empty());

  ASSERT_EQ(Call(QStringLiteral("Quit")).type(), QDBusMessage::ReplyMessage);
  ASSERT_TRUE(QTest::qWaitFor([&] { return finished->count() == 1; }));
  EXPECT_EQ(pointer->current.load(), 10);  // the close sequence ran
  const QDBusMessage late = Call(QStringLiteral("Apply"));
  EXPECT_EQ(late.errorName(), QStringLiteral("org.velmora.Driver1.Error.NoMouse"));
  EXPECT_EQ(late.errorMessage(), QStringLiteral("the driver is closing"));
}

}  // namespace
}  // namespace velmora
