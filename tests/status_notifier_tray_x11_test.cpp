// The tray click on both kinds of notification area, on a real X server
// (Xvfb) and a session bus of the test's own (a real dbus-daemon).
//
// A StatusNotifier host (KDE's panel, GNOME's AppIndicator extension) owns
// org.kde.StatusNotifierWatcher; Qt then exports the tray icon as an item on
// the bus, and the host calls the item's Activate on a single click, the only
// click it passes on. A stand-in watcher plays the host here: it takes the
// item's registration and calls Activate as the panel does. Without a
// watcher Qt embeds the icon in an XEmbed notification area (trayer), which
// delivers single and double clicks apart; a single click restores there
// too.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QMutex>
#include <QProcess>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <QThread>
#include <cstdio>
#include <memory>

#include "tests/private_bus.h"
#include "tests/window_rig.h"

// Under LeakSanitizer: libdbus keeps, for the life of the process, a buffer
// of Qt's session-bus lookups; the driver's own memory is still checked.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n";
}

namespace velmora {
namespace {

const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString kItemPath = QStringLiteral("/StatusNotifierItem");
const QString kItemInterface = QStringLiteral("org.kde.StatusNotifierItem");

// The desktop's StatusNotifierWatcher with a host registered, as far as an
// application's item sees it. It lives on a thread of its own: Qt asks it
// for its properties with blocking calls from the window's thread.
class StandInWatcher : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
  Q_PROPERTY(bool IsStatusNotifierHostRegistered READ IsStatusNotifierHostRegistered)
  Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ RegisteredStatusNotifierItems)
  Q_PROPERTY(int ProtocolVersion READ ProtocolVersion)

 public:
  bool IsStatusNotifierHostRegistered() const { return true; }
  QStringList RegisteredStatusNotifierItems() const {
    const QMutexLocker lock(&mutex_);
    return items_;
  }
  int ProtocolVersion() const { return 0; }

 public slots:
  // The item passes its bus name (or, from some toolkits, only its path:
  // then the sender's name is the service).
  void RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message) {
    const QString name = service.startsWith(QLatin1Char('/')) ? message.service() : service;
    {
      const QMutexLocker lock(&mutex_);
      items_.append(name);
    }
    emit StatusNotifierItemRegistered(name);
  }
  void RegisterStatusNotifierHost(const QString&) { emit StatusNotifierHostRegistered(); }

 signals:
  void StatusNotifierItemRegistered(const QString& service);
  void StatusNotifierItemUnregistered(const QString& service);
  void StatusNotifierHostRegistered();
  void StatusNotifierHostUnregistered();

 private:
  mutable QMutex mutex_;
  QStringList items_;
};

}  // namespace
}  // namespace velmora

#include "status_notifier_tray_x11_test.moc"

// Last: Xlib defines macros (None, Bool, Status, ProtocolVersion) that Qt,
// GoogleTest and the watcher's interface use as names.
// clang-format off
#include "tests/x_client.h"
// clang-format on

namespace velmora {
namespace {

// How long the icon keeps its place before it is clicked.
constexpr int kIconSettleMs = 300;

class TrayClickTest : public ::testing::Test, public testing::WindowRig {
 protected:
  void TearDown() override {
    if (watcher) {
      // Off the bus and back to this thread from its own, so that neither
      // the connection nor the thread outlives the other's use of it.
      QThread* here = QThread::currentThread();
      QMetaObject::invokeMethod(
          watcher.get(),
          [&] {
            host->unregisterObject(kWatcherPath);
            host->unregisterService(kWatcherService);
            host.reset();
            QDBusConnection::disconnectFromBus(QStringLiteral("tray-host"));
            watcher->moveToThread(here);
          },
          Qt::BlockingQueuedConnection);
      watcher.reset();
    }
    hostThread.quit();
    hostThread.wait();
    if (tray.state() != QProcess::NotRunning) {
      tray.terminate();
      tray.waitForFinished(3000);
    }
  }

  // Puts the stand-in watcher on the session bus under the desktop's name,
  // on a connection of its own, as the panel is another process.
  bool StartStatusNotifierHost() {
    watcher = std::make_unique<StandInWatcher>();
    watcher->moveToThread(&hostThread);
    hostThread.start();
    bool registered = false;
    // Registered from the watcher's own thread, where its calls arrive.
    QMetaObject::invokeMethod(
        watcher.get(),
        [&] {
          host = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(
              qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("tray-host")));
          registered =
              host->isConnected() &&
              host->registerObject(kWatcherPath, watcher.get(), QDBusConnection::ExportAllContents) &&
              host->registerService(kWatcherService);
        },
        Qt::BlockingQueuedConnection);
    return registered;
  }

  // The bus name the item registered with, once it has.
  QString RegisteredItem() {
    QString item;
    (void)QTest::qWaitFor(
        [&] {
          const QStringList items = watcher->RegisteredStatusNotifierItems();
          if (!items.isEmpty()) item = items.first();
          return !item.isEmpty();
        },
        10000);
    return item;
  }

  // The screen centre of the embedded icon's window, once it is mapped
  // inside the notification area.
  static bool IconCentre(testing::XClient& user, QPoint& centre) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (!widget->inherits("QSystemTrayIconSys") || !widget->isVisible()) continue;
      XWindowAttributes attributes;
      ::Window child = 0;
      int x = 0;
      int y = 0;
      const auto icon = static_cast<::Window>(widget->winId());
      if (!XGetWindowAttributes(user.display(), icon, &attributes) || attributes.map_state != IsViewable ||
          !XTranslateCoordinates(user.display(), icon, DefaultRootWindow(user.display()), 0, 0, &x, &y,
                                 &child))
        return false;
      centre = QPoint(x + attributes.width / 2, y + attributes.height / 2);
      return true;
    }
    return false;
  }

  std::unique_ptr<StandInWatcher> watcher;
  QThread hostThread;
  std::unique_ptr<QDBusConnection> host;
  QProcess tray;
};

// The panel's single click reaches the window over the bus as Activate(x, y):
// the window comes back, not minimised, and the item leaves the panel.
TEST_F(TrayClickTest, AStatusNotifierHostsSingleClickRestoresTheWindow) {
  ASSERT_TRUE(StartStatusNotifierHost());
  StartShown();
  window->HideToTray();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 5000));
  ASSERT_TRUE(window->trayIcon()->isVisible());
  const QString item = RegisteredItem();
  ASSERT_FALSE(item.isEmpty()) << "the tray icon never registered with the StatusNotifier watcher";
  ASSERT_TRUE(host->interface()->isServiceRegistered(item).value());

  QSignalSpy activated(window->trayIcon(), &QSystemTrayIcon::activated);
  QDBusMessage click =
      QDBusMessage::createMethodCall(item, kItemPath, kItemInterface, QStringLiteral("Activate"));
  click << 600 << 460;
  const QDBusPendingCall call = host->asyncCall(click);
  ASSERT_TRUE(QTest::qWaitFor([&] { return call.isFinished(); }, 10000));
  ASSERT_FALSE(call.isError()) << call.error().name().toStdString() << ": "
                               << call.error().message().toStdString();
  ASSERT_EQ(activated.count(), 1);
  EXPECT_EQ(activated.at(0).at(0).value<QSystemTrayIcon::ActivationReason>(), QSystemTrayIcon::Trigger);

  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(window->isMinimized());
  EXPECT_FALSE(window->trayIcon()->isVisible());
  // The hidden icon takes its item off the bus, so the panel drops it.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !host->interface()->isServiceRegistered(item).value(); }, 10000));
}

// The item exports its menu over DBusMenu, so that the panel draws it at the
// icon: the layout names the tray menu's commands, and choosing "show the
// window" there (an Event "clicked" from the host) restores the window.
TEST_F(TrayClickTest, AStatusNotifierItemExportsItsMenuAndItsCommandsWork) {
  ASSERT_TRUE(StartStatusNotifierHost());
  StartShown();
  window->HideToTray();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 5000));
  const QString item = RegisteredItem();
  ASSERT_FALSE(item.isEmpty()) << "the tray icon never registered with the StatusNotifier watcher";
  // An item added once the menu is exported (the application slots start
  // after the tray) is exported too.
  bool appSlotsOpened = false;
  window->SetAppSlotsOpener([&] { appSlotsOpened = true; });
  // The item answers on this thread: the host's calls wait in its loop.
  const auto call = [&](const QDBusMessage& message) {
    QDBusPendingCall pending = host->asyncCall(message);
    (void)QTest::qWaitFor([&] { return pending.isFinished(); },
                          10000);  // an unfinished call replies with an error
    return pending.reply();
  };

  QDBusMessage get = QDBusMessage::createMethodCall(
      item, kItemPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
  get << kItemInterface << QStringLiteral("Menu");
  const QDBusMessage menuReply = call(get);
  ASSERT_EQ(menuReply.type(), QDBusMessage::ReplyMessage) << menuReply.errorMessage().toStdString();
  const QString menuPath =
      menuReply.arguments().front().value<QDBusVariant>().variant().value<QDBusObjectPath>().path();
  ASSERT_FALSE(menuPath.isEmpty());
  ASSERT_NE(menuPath, QStringLiteral("/NO_DBUSMENU"));
  // The tip says what the mouse holds.
  EXPECT_TRUE(window->trayIcon()->toolTip().contains(QStringLiteral("Slot 1, DPI level 1: 1200 DPI")))
      << window->trayIcon()->toolTip().toStdString();

  // The layout, read as the panel reads it: the labels and ids of the
  // top-level items.
  QDBusMessage layout = QDBusMessage::createMethodCall(
      item, menuPath, QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("GetLayout"));
  layout << 0 << -1 << QStringList{QStringLiteral("label")};
  const QDBusMessage layoutReply = call(layout);
  ASSERT_EQ(layoutReply.type(), QDBusMessage::ReplyMessage) << layoutReply.errorMessage().toStdString();
  ASSERT_GE(layoutReply.arguments().size(), 2);
  const QDBusArgument root = layoutReply.arguments().at(1).value<QDBusArgument>();
  int rootId = 0;
  QVariantMap rootProperties;
  QVariantList children;
  root.beginStructure();
  root >> rootId >> rootProperties >> children;
  root.endStructure();
  QMap<QString, int> ids;
  for (const QVariant& child : children) {
    // Each child is a variant holding the item's structure.
    const QVariant inner = child.canConvert<QDBusVariant>() ? child.value<QDBusVariant>().variant() : child;
    const QDBusArgument entry = inner.value<QDBusArgument>();
    int id = 0;
    QVariantMap properties;
    QVariantList grandChildren;
    entry.beginStructure();
    entry >> id >> properties >> grandChildren;
    entry.endStructure();
    ids.insert(properties.value(QStringLiteral("label")).toString().trimmed(), id);
  }
  const QString show = window->trayMenu().SubMenu(0)->actions().front()->text().trimmed();
  ASSERT_TRUE(ids.contains(show)) << "the exported menu lacks " << show.toStdString() << "; it has "
                                  << QStringList(ids.keys()).join(QStringLiteral(", ")).toStdString();

  const QString appSlots = QCoreApplication::translate("velmora::Menus", "Application slots...");
  ASSERT_TRUE(ids.contains(appSlots)) << QStringList(ids.keys()).join(QStringLiteral(", ")).toStdString();
  QDBusMessage open = QDBusMessage::createMethodCall(item, menuPath, QStringLiteral("com.canonical.dbusmenu"),
                                                     QStringLiteral("Event"));
  open << ids.value(appSlots) << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(0)) << 0u;
  host->asyncCall(open);
  EXPECT_TRUE(QTest::qWaitFor([&] { return appSlotsOpened; }, 5000));

  // Show window last: the item goes when the window is back.
  QDBusMessage event = QDBusMessage::createMethodCall(
      item, menuPath, QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("Event"));
  event << ids.value(show) << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(0)) << 0u;
  host->asyncCall(event);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  EXPECT_FALSE(window->isMinimized());
}

// In an XEmbed notification area a real single click on the icon restores
// the window as on a StatusNotifier panel; the double click's second click
// then finds the icon gone and does nothing more.
TEST_F(TrayClickTest, AnXEmbedTraysSingleClickRestoresTheWindow) {
  ASSERT_FALSE(QDBusConnection::sessionBus().interface()->isServiceRegistered(kWatcherService).value());
  ASSERT_TRUE(testing::StartXEmbedTray(tray)) << "trayer is needed (apt-get install trayer)";
  StartShown();
  window->HideToTray();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 5000));
  ASSERT_TRUE(window->trayIcon()->isVisible());
  testing::XClient user;
  ASSERT_TRUE(user.ok());
  // Where the notification area put the icon: Qt places it at (0, 0) of the
  // area's window, so the server says where that is on the screen. The area
  // may still move it just after showing it (a click there then missed it
  // now and then on a loaded machine): the click goes where it has stayed
  // for a moment.
  QPoint iconCentre(-1, -1);
  QElapsedTimer sinceMoved;
  sinceMoved.start();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        QPoint now;
        if (!IconCentre(user, now)) return false;
        if (now != iconCentre) {
          iconCentre = now;
          sinceMoved.restart();
        }
        return sinceMoved.elapsed() >= kIconSettleMs;
      },
      10000))
      << "the icon never got a place in the notification area";

  QSignalSpy activated(window->trayIcon(), &QSystemTrayIcon::activated);
  user.Click(iconCentre.x(), iconCentre.y());
  ASSERT_TRUE(QTest::qWaitFor([&] { return activated.count() > 0; }, 10000))
      << "the click never reached the icon";
  EXPECT_EQ(activated.at(0).at(0).value<QSystemTrayIcon::ActivationReason>(), QSystemTrayIcon::Trigger);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  EXPECT_FALSE(window->isMinimized());
  EXPECT_FALSE(window->trayIcon()->isVisible());

  emit window->trayIcon()->activated(QSystemTrayIcon::DoubleClick);
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(window->trayIcon()->isVisible());
  user.Close();
}

}  // namespace
}  // namespace velmora

// The session bus is the test's own and must be in place before the
// application exists: Qt connects to it once, on first use, and decides
// then between the StatusNotifier tray and the XEmbed one.
int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "xcb");
  velmora::testing::PrivateBus bus;
  if (bus.address().isEmpty()) {
    std::fprintf(stderr, "dbus-daemon did not start (apt-get install dbus)\n");
    return 1;
  }
  qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
