// The main window on a real X server (Xvfb): its shape as the server holds
// it, a screenshot for the record, and the tray with a notification area
// host (trayer) and without one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include "skin/function_menu.h"
#include "tests/window_rig.h"

// Last: Xlib defines macros (None, Bool, Status) that Qt and GoogleTest use
// as names.
// clang-format off
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>
#include "tests/x_client.h"
// clang-format on

namespace velmora {
namespace {

class X11WindowTest : public ::testing::Test, public testing::WindowRig {
 protected:
  // The bounding shape of the window as the X server has it.
  QRegion ServerShape() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return {};
    int count = 0;
    int ordering = 0;
    XRectangle* rects =
        XShapeGetRectangles(display, static_cast<Window>(window->winId()), ShapeBounding, &count, &ordering);
    QRegion region;
    for (int i = 0; i < count; ++i) region += QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
    if (rects) XFree(rects);
    XCloseDisplay(display);
    return region;
  }

  // Starts openbox, a window manager that iconifies and places windows.
  bool StartWindowManager() {
    windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (!windowManager.waitForStarted(5000)) return false;
    // Managed once openbox has reparented a test window into a frame.
    QWidget probe;
    probe.show();
    const bool managed = QTest::qWaitFor(
        [&] {
          Display* display = XOpenDisplay(nullptr);
          if (!display) return false;
          Window root = 0, parent = 0, *children = nullptr;
          unsigned int count = 0;
          XQueryTree(display, static_cast<Window>(probe.winId()), &root, &parent, &children, &count);
          if (children) XFree(children);
          XCloseDisplay(display);
          return parent != root;
        },
        10000);
    return managed;
  }

  void TearDown() override {
    for (QProcess* process : {&tray, &windowManager}) {
      if (process->state() == QProcess::NotRunning) continue;
      process->terminate();
      process->waitForFinished(3000);
    }
  }

  QProcess tray;
  QProcess windowManager;
};

TEST_F(X11WindowTest, TheServerHoldsTheMaskShapeAndTheScreenShowsThePage) {
  StartShown();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !ServerShape().isEmpty(); }, 5000));
  const QRegion shape = ServerShape();
  EXPECT_EQ(shape, context->windowRegion);
  EXPECT_GT(shape.rectCount(), 1);  // shaped, not a plain rectangle
  EXPECT_NE(shape, QRegion(0, 0, window->width(), window->height()));

  QApplication::processEvents();
  QTest::qWait(200);
  const QPoint origin = window->mapToGlobal(QPoint(0, 0));
  const QImage screen = QGuiApplication::primaryScreen()
                            ->grabWindow(0, origin.x(), origin.y(), window->width(), window->height())
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
  const QImage page = window->Compose();
  // Inside the shape the screen shows the composed page; the cut-away
  // corners show what lies behind the window.
  int inside = 0;
  int insideSame = 0;
  int cutDifferent = 0;
  for (int y = 0; y < page.height(); y += 7) {
    for (int x = 0; x < page.width(); x += 7) {
      const bool same = screen.pixel(x, y) == page.pixel(x, y);
      if (shape.contains(QPoint(x, y))) {
        ++inside;
        insideSame += same;
      } else {
        cutDifferent += !same;
      }
    }
  }
  EXPECT_GT(insideSame, inside * 95 / 100);
  EXPECT_GT(cutDifferent, 0);
  // A screenshot for a person to look at, where one is asked for.
  const QString screens = qEnvironmentVariable("VELMORA_SCREENS_DIR");
  if (!screens.isEmpty() && QDir(screens).exists()) {
    QGuiApplication::primaryScreen()->grabWindow(0).save(screens + QStringLiteral("/window_xvfb.png"));
  }
}

// The system menu through the X server, as another client's pointer and
// keyboard give it: a right click on the background (where a press moves
// the window) opens it at the pointer, one on a button does not, and
// Alt+Space opens it at the window's corner.
TEST_F(X11WindowTest, TheSystemMenuOpensFromTheServersRightClickAndAltSpace) {
  testing::XClient user;
  ASSERT_TRUE(user.ok());
  StartShown();
  QMenu* menu = window->systemMenu();
  ASSERT_NE(menu, nullptr);
  const auto rightClick = [&](QPoint at) {
    const QPoint global = window->mapToGlobal(at);
    user.MoveTo(global.x(), global.y(), std::chrono::milliseconds(50));
    XTestFakeButtonEvent(user.display(), 3, True, CurrentTime);
    XTestFakeButtonEvent(user.display(), 3, False, CurrentTime);
    XSync(user.display(), False);
  };

  rightClick(Centre(Main(18)));  // a function field
  QTest::qWait(300);
  EXPECT_FALSE(menu->isVisible());
  EXPECT_EQ(window->mainPage().menus().menu(), nullptr);

  rightClick({window->width() / 2, window->height() - 8});  // the background below the buttons
  ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 3000));
  EXPECT_LE((menu->pos() - window->mapToGlobal(QPoint(window->width() / 2, window->height() - 8)))
                .manhattanLength(),
            8);
  user.Tap(XK_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !menu->isVisible(); }, 3000));

  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  user.Key(XK_Alt_L, true);
  user.Tap(XK_space);
  user.Key(XK_Alt_L, false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 3000));
  user.Tap(XK_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !menu->isVisible(); }, 3000));
  EXPECT_EQ(finished->count(), 0);
  user.Close();
}

// The pointer crosses row 8 on its diagonal way from row 7 to that row's
// sub-menu, moved by the server: row 7's sub-menu stays, and its last item
// (beside row 8) is the one chosen.
TEST_F(X11WindowTest, ADiagonalWayToASubMenuKeepsIt) {
  testing::XClient user;
  ASSERT_TRUE(user.ok());
  StartShown();
  skin::FunctionMenus& menus = window->mainPage().menus();
  menus.SetSubMenuSwitchDelay(std::chrono::milliseconds(1500));
  const QPoint field = window->mapToGlobal(Centre(Main(skin::kFirstFunctionField + 1)));
  user.Click(field.x(), field.y());
  ASSERT_TRUE(QTest::qWaitFor([&] { return menus.menu() != nullptr; }, 3000));
  QPointer<skin::CMenuDlg> menu = menus.menu();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu.data()));
  const QPoint top = menu->mapToGlobal(QPoint(0, 0));
  const int width = menu->menuWidth();
  const int row = menu->rowHeight();
  const QPoint onSeven(top.x() + width / 4, top.y() + 6 * row + row / 2);
  user.MoveTo(onSeven.x(), onSeven.y());
  ASSERT_TRUE(QTest::qWaitFor([&] { return menu && menu->subMenu() && menu->subMenu()->isVisible(); }, 3000));
  ASSERT_EQ(menu->subMenu()->menuRow(), 7);

  // Item 9 of row 7's sub-menu lies beside row 8.
  const QPoint lastItem(top.x() + width + 20, top.y() + 7 * row + row / 2);
  constexpr int kSteps = 8;
  for (int step = 1; step <= kSteps; ++step) {
    const QPoint at = onSeven + (lastItem - onSeven) * step / kSteps;
    user.MoveTo(at.x(), at.y(), std::chrono::milliseconds(0));
    // Each move handled on its own, as a hand moves the pointer.
    QTest::qWait(40);
  }
  QTest::qWait(static_cast<int>(menus.subMenuSwitchDelay().count() * 3 / 2));
  ASSERT_FALSE(menu.isNull());
  EXPECT_EQ(menu->hotRow(), 7);
  ASSERT_NE(menu->subMenu(), nullptr);
  EXPECT_EQ(menu->subMenu()->menuRow(), 7);
  user.Click(lastItem.x(), lastItem.y());
  EXPECT_TRUE(QTest::qWaitFor([&] { return context->config.Snapshot().config.buttonCodes[1] == 19; }, 3000))
      << context->config.Snapshot().config.buttonCodes[1];
  user.Close();
}

TEST_F(X11WindowTest, HideToTrayAndBackByDoubleClickAndByTheMenu) {
  ASSERT_TRUE(testing::StartXEmbedTray(tray)) << "trayer is needed (apt-get install trayer)";
  StartShown();
  Click(Main(13));
  QTest::qWait(100);
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(window->trayIcon()->isVisible());

  emit window->trayIcon()->activated(QSystemTrayIcon::DoubleClick);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  EXPECT_FALSE(window->isMinimized());
  EXPECT_FALSE(window->trayIcon()->isVisible());

  // Cancel hides too, having gone back to the settings last applied.
  Click(Main(2));
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(window->trayIcon()->isVisible());
  QMenu* popup = window->trayMenu().SubMenu(0);
  ASSERT_NE(popup, nullptr);
  popup->actions().at(0)->trigger();  // "显示界面   "
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  EXPECT_FALSE(window->trayIcon()->isVisible());

  // A right click opens the owner-drawn menu at the pointer; closing it
  // without a choice changes nothing.
  Click(Main(13));
  emit window->trayIcon()->activated(QSystemTrayIcon::Context);
  EXPECT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }, 2000));
  popup->close();
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(finished->count(), 0);

  popup->actions().at(1)->trigger();  // "退出驱动"
  EXPECT_EQ(finished->count(), 1);
  EXPECT_FALSE(window->trayIcon()->isVisible());
  EXPECT_TRUE(mouse->state().closed);
  EXPECT_EQ(input->count(), 6u);
}

// Under a real window manager, many trips to the tray and back: each one
// ends with the window shown, not minimised, where it was, and the tray icon
// gone. (Activation is asked for; whether the window manager grants it to a
// window without a user's click is its focus policy's call.)
TEST_F(X11WindowTest, EveryRestoreFromTheTrayUnderAWindowManagerShowsTheWindowWhereItWas) {
  ASSERT_TRUE(StartWindowManager()) << "openbox is needed (apt-get install openbox)";
  ASSERT_TRUE(testing::StartXEmbedTray(tray)) << "trayer is needed (apt-get install trayer)";
  StartShown();
  window->move(120, 90);
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->pos() == QPoint(120, 90); }, 3000));
  for (int trip = 0; trip < 120; ++trip) {
    Click(Main(13));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 3000)) << "trip " << trip;
    ASSERT_TRUE(window->trayIcon()->isVisible());
    emit window->trayIcon()->activated(QSystemTrayIcon::DoubleClick);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isVisible() && !window->isMinimized(); }, 3000))
        << "trip " << trip << ": visible " << window->isVisible() << ", minimised " << window->isMinimized();
    EXPECT_FALSE(window->trayIcon()->isVisible()) << "trip " << trip;
    EXPECT_EQ(window->pos(), QPoint(120, 90)) << "trip " << trip;
  }
}

TEST_F(X11WindowTest, WithoutATrayHostHidingMinimisesInstead) {
  ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
  StartShown();
  Click(Main(13));
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(window->trayIcon()->isVisible());
  EXPECT_TRUE(window->windowState() & Qt::WindowMinimized);
}

}  // namespace
}  // namespace velmora
