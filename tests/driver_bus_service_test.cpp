// The driver's D-Bus service in the window's own process, on a private bus:
// what the window does is published, what a call does the window shows.
#include "app/driver_bus_service.h"

#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QTest>

#include "tests/driver_bus_test_spy.h"
#include "tests/private_bus.h"
#include "tests/window_rig.h"

namespace fs = std::filesystem;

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
    appSlots = std::make_unique<AppSlots>(*context, *window);
    service = std::make_unique<DriverBusService>(*context, *window, *appSlots);
    ASSERT_TRUE(service->Register(QDBusConnection::connectToBus(bus.address(), QStringLiteral("driver"))));
    client.emplace(QDBusConnection::connectToBus(bus.address(), QStringLiteral("client")));
    ASSERT_TRUE(client->isConnected());
  }
  void TearDown() override {
    service.reset();
    appSlots.reset();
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
  std::unique_ptr<AppSlots> appSlots;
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

// A script reports the application in front (as on a desktop without a
// focus source): its rule's slot reaches the mouse after the settle time,
// the base slot comes back when another application is in front, and
// config.ini is never written for it.
TEST_F(DriverBusServiceTest, AScriptsApplicationInFrontSwitchesToItsRulesSlotAndBack) {
  PropertySpy spy(*client, kService, kPath);
  const fs::path configIni = dir.path() / "config.ini";
  const std::string configBefore = testing::ReadFile(configIni);
  const QList<AppRuleEntry> rules{{QStringLiteral("app"), QStringLiteral("supergame"), 3, true},
                                  {QStringLiteral("title"), QStringLiteral("Spreadsheet"), 4, false}};
  ASSERT_EQ(Call(QStringLiteral("SetRules"), {QVariant::fromValue(rules)}).type(),
            QDBusMessage::ReplyMessage);
  const QDBusMessage got = Call(QStringLiteral("GetRules"));
  ASSERT_EQ(got.type(), QDBusMessage::ReplyMessage);
  QList<AppRuleEntry> back;
  got.arguments().value(0).value<QDBusArgument>() >> back;
  ASSERT_EQ(back.size(), 2);
  EXPECT_EQ(back[0].text, QStringLiteral("supergame"));
  EXPECT_FALSE(back[1].enabled);

  mouse->ClearFeatureReports();
  ASSERT_EQ(Call(QStringLiteral("SetActiveApplication"),
                 {QStringLiteral("SuperGame"), QStringLiteral("Level 1"), 4242u})
                .type(),
            QDBusMessage::ReplyMessage);
  EXPECT_TRUE(spy.WaitFor(QStringLiteral("ActiveApplication"), QStringLiteral("SuperGame")));
  EXPECT_TRUE(spy.WaitFor(QStringLiteral("CurrentSlot"), 3u));
  EXPECT_EQ(mouse->featureReports().size(), 8u);
  EXPECT_EQ(window->CurrentView().currentSlot, 3);
  EXPECT_EQ(service->BaseSlot(), 1u);

  // A disabled rule does not count: the base slot returns.
  ASSERT_EQ(Call(QStringLiteral("SetActiveApplication"),
                 {QStringLiteral("calc"), QStringLiteral("Spreadsheet"), 0u})
                .type(),
            QDBusMessage::ReplyMessage);
  EXPECT_TRUE(spy.WaitFor(QStringLiteral("CurrentSlot"), 1u));
  EXPECT_EQ(mouse->featureReports().size(), 16u);
  EXPECT_EQ(testing::ReadFile(configIni), configBefore);

  // Switched off: the game no longer switches, and the choice is kept.
  service->SetAutoSwitch(false);
  EXPECT_TRUE(spy.WaitFor(QStringLiteral("AutoSwitch"), false));
  Call(QStringLiteral("SetActiveApplication"), {QStringLiteral("SuperGame"), QStringLiteral("Level 2"), 0u});
  QTest::qWait(800);
  EXPECT_EQ(context->config.Snapshot().currentSlot, 1);
  EXPECT_NE(testing::ReadFile(context->paths.appSlotsFile).find("auto-switch off"), std::string::npos);
}

TEST_F(DriverBusServiceTest, ABadRuleIsRefusedAndChangesNothing) {
  for (const AppRuleEntry& bad : {AppRuleEntry{QStringLiteral("window"), QStringLiteral("x"), 1, true},
                                  AppRuleEntry{QStringLiteral("app"), QStringLiteral("x"), 9, true},
                                  AppRuleEntry{QStringLiteral("app"), QString(), 1, true}}) {
    const QDBusMessage reply =
        Call(QStringLiteral("SetRules"), {QVariant::fromValue(QList<AppRuleEntry>{bad})});
    EXPECT_EQ(reply.errorName(), QStringLiteral("org.velmora.Driver1.Error.InvalidRule"))
        << reply.errorMessage().toStdString();
    EXPECT_TRUE(reply.errorMessage().startsWith(QStringLiteral("rule 1: ")))
        << reply.errorMessage().toStdString();
  }
  EXPECT_TRUE(appSlots->Rules().isEmpty());
  EXPECT_FALSE(fs::exists(context->paths.appSlotsFile));
}

}  // namespace
}  // namespace velmora
