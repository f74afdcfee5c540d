// The main page's resolution controls, its markers and function menus as
// the real window uses them, on the simulated mouse.
#include "app/main_page.h"

#include <gtest/gtest.h>

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include "app/velmora_dlg.h"
#include "skin/function_menu.h"
#include "skin/page_painter.h"
#include "skin/skin_images.h"
#include "skin/warning_dlg.h"
#include "tests/window_rig.h"

namespace velmora {
namespace {

class MainPageTest : public ::testing::Test, public testing::WindowRig {
 protected:
  void Run() {
    Make();
    ASSERT_TRUE(window->Start());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Out of every button, so nothing shows its hover look.
    MoveTo({2, window->height() - 2});
  }

  // Moves onto row (1..10) of the menu, presses and releases there.
  static void ChooseRow(skin::CMenuDlg& menu, int row) {
    const QPoint at(menu.menuWidth() / 2, menu.rowHeight() * (row - 1) + menu.rowHeight() / 2);
    for (QEvent::Type type : {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
      const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
      QMouseEvent event(type, QPointF(at), QPointF(menu.mapToGlobal(at)), button, held, Qt::NoModifier);
      QApplication::sendEvent(&menu, &event);
    }
  }

  // Pixels of the shown window that differ from the resting image inside b.
  int Differing(const skin::SkinButton& b) {
    QApplication::processEvents();
    const QImage shown = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage normal =
        skin::LoadSkinImage(dir / "skins" / "main_normal.jpg").convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = b.y; y < b.y + b.height; ++y) {
      for (int x = b.x; x < b.x + b.width; ++x) n += shown.pixel(x, y) != normal.pixel(x, y);
    }
    return n;
  }
};

TEST_F(MainPageTest, ASliderStopMovesTheKnobAndApplySendsTheStep) {
  Run();
  ASSERT_EQ(context->config.Snapshot().config.dpiSteps[0], 1);  // the default, stop 46
  Click(Main(48));
  MoveTo({2, window->height() - 2});
  const ConfigState state = context->config.Snapshot();
  EXPECT_EQ(state.config.dpiSteps[0], 3);
  EXPECT_EQ(state.sliderStops[0], 48);
  const int atNew = Differing(Main(48));
  EXPECT_GT(atNew, 20);                       // the knob is drawn at the new stop
  EXPECT_LT(Differing(Main(46)), atNew / 4);  // and no longer at the old one

  mouse->ClearFeatureReports();
  Click(Main(3));  // apply, on release
  const auto reports = mouse->featureReports();
  ASSERT_FALSE(reports.empty());
  const std::vector<uint8_t> dpi(reports.back().begin(), reports.back().begin() + 4);
  EXPECT_EQ(dpi, (std::vector<uint8_t>{0x07, 0x09, 0x00, (3 + 8) << 4}));
}

TEST_F(MainPageTest, SwitchingOffTheCurrentLevelMovesToTheNextEnabledOne) {
  Run();
  Click(Main(27));
  const ConfigState state = context->config.Snapshot();
  EXPECT_FALSE(state.config.dpiEnabled[0]);
  EXPECT_EQ(state.config.dpiLevel, 1);
}

TEST_F(MainPageTest, AFunctionFieldOpensItsMenuAndTheNextPressClosesIt) {
  Run();
  Click(Main(18));  // mouse button 2: the right click, no warning needed
  ASSERT_NE(window->mainPage().menus().menu(), nullptr);
  // A press on the empty background closes it (and drags the window).
  MoveTo({2, window->height() - 2});
  Press({2, window->height() - 2});
  Release({2, window->height() - 2});
  QApplication::processEvents();
  EXPECT_EQ(window->mainPage().menus().menu(), nullptr);
}

TEST_F(MainPageTest, AFunctionChosenInTheMenuReachesTheMouseAtApply) {
  Run();
  Click(Main(18));  // the menu of mouse button 2
  skin::CMenuDlg* menu = window->mainPage().menus().menu();
  ASSERT_NE(menu, nullptr);
  const QPoint row3(menu->menuWidth() / 2, menu->rowHeight() * 2 + menu->rowHeight() / 2);
  for (QEvent::Type type : {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(type, QPointF(row3), QPointF(menu->mapToGlobal(row3)), button, held, Qt::NoModifier);
    QApplication::sendEvent(menu, &event);
  }
  EXPECT_EQ(context->config.Snapshot().config.buttonCodes[1], 3);

  mouse->ClearFeatureReports();
  Click(Main(3));  // apply
  const auto reports = mouse->featureReports();
  ASSERT_GE(reports.size(), 2u);
  // Button 2 (mouse index 2) now carries the middle click, device code 3.
  EXPECT_EQ(std::vector<uint8_t>(reports[1].begin(), reports[1].begin() + 4),
            (std::vector<uint8_t>{0x07, 0x10, 0x02, 0x03}));
}

// The warning before the menu takes the release of the press on the field:
// whichever way it ends, the window's press is over, and the buttons the
// pointer then crosses show their hover look, not their pressed one.
TEST_F(MainPageTest, AfterTheWarningNoButtonShowsPressed) {
  Run();
  ASSERT_TRUE(skin::NeedsLeftClickWarning(context->config.Snapshot().config, 1));
  const QImage over =
      skin::LoadSkinImage(dir / "skins" / "main_over.jpg").convertToFormat(QImage::Format_RGB32);
  const skin::SkinButton& goOn = context->layout.warningButtons[0];
  for (const bool goingOn : {false, true}) {
    QTimer answer;
    answer.callOnTimeout([&] {
      QWidget* warning = QApplication::activeModalWidget();
      if (!warning) return;
      answer.stop();
      if (goingOn) {
        const QPoint at = Centre(goOn);
        for (QEvent::Type type : {QEvent::MouseMove, QEvent::MouseButtonRelease}) {
          const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
          QMouseEvent event(type, QPointF(at), QPointF(warning->mapToGlobal(at)), button, Qt::NoButton,
                            Qt::NoModifier);
          QApplication::sendEvent(warning, &event);
        }
      } else {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(warning, &escape);
      }
    });
    answer.start(10);
    MoveTo(Centre(Main(skin::kFirstFunctionField)));
    Press(Centre(Main(skin::kFirstFunctionField)));  // its release goes to the warning
    EXPECT_EQ(window->mainPage().menus().menu() != nullptr, goingOn);
    EXPECT_FALSE(context->pointer.pointerPressed.load()) << goingOn;
    MoveTo(Centre(Main(6)));  // slot 3, not the current one
    QApplication::processEvents();
    const QImage shown = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const skin::SkinButton& slot3 = Main(6);
    EXPECT_EQ(shown.pixel(slot3.x + 3, slot3.y + 3), over.pixel(slot3.x + 3, slot3.y + 3)) << goingOn;
    window->mainPage().CloseFunctionMenu();
    context->pointer.functionMenuOpen = false;
  }
}

// A function field that shows a macro gives the macro's whole name as its
// tool tip, however the field cuts it; other fields give none.
TEST_F(MainPageTest, AMacroFieldShowsTheWholeNameAsItsToolTip) {
  Run();
  const std::u16string name = u"一个很长很长的宏名称用来试一试能否放下";
  const int macro = context->macros.Update([&](MacroTable& table) {
    const int index = table.macroNum++;
    SetMacroName(table.records[static_cast<std::size_t>(index)], name);
    return index;
  });
  context->config.Update([&](ConfigState& state) { state.config.buttonCodes[1] = kFirstMacroCode + macro; });
  const QString whole = QString::fromStdU16String(name);
  const QPoint field = Centre(Main(skin::kFirstFunctionField + 1));
  EXPECT_EQ(window->mainPage().MacroNameAt(field), whole);
  EXPECT_TRUE(window->mainPage().MacroNameAt(Centre(Main(skin::kFirstFunctionField))).isEmpty());
  QHelpEvent help(QEvent::ToolTip, field, window->mapToGlobal(field));
  QApplication::sendEvent(window.get(), &help);
  EXPECT_EQ(QToolTip::text(), whole);
  QToolTip::hideText();
}

// The window repaints at once when a sub-menu item is chosen, and that
// paint destroys the menu: the item's own handler must not be cut short.
TEST_F(MainPageTest, AMacroChosenInTheSubMenuGoesToTheButtonAndTheMenuCloses) {
  Run();
  Click(Main(skin::kFirstFunctionField + 3));  // the menu of mouse button 4
  QPointer<skin::CMenuDlg> menu = window->mainPage().menus().menu();
  ASSERT_FALSE(menu.isNull());
  const auto send = [](QWidget* target, QEvent::Type type, QPoint at) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
  };
  send(menu, QEvent::MouseMove, {menu->menuWidth() / 2, menu->rowHeight() * 8 + menu->rowHeight() / 2});
  ASSERT_TRUE(QTest::qWaitFor([&] { return menu && menu->subMenu() != nullptr; }, 2000));
  QPointer<skin::CSubMenuDlg> sub = menu->subMenu();
  const QPoint first(sub->width() / 4, sub->rowHeight() / 2);
  for (QEvent::Type type : {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
    send(sub, type, first);
  EXPECT_EQ(context->config.Snapshot().config.buttonCodes[3], 41);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(menu.isNull());
  EXPECT_TRUE(sub.isNull());
  EXPECT_EQ(window->mainPage().menus().menu(), nullptr);
}

// Without uinput on Wayland, the menus show which functions cannot work;
// with a sink that reaches the desktop every entry is there to choose (the
// test above chooses a macro).
TEST_F(MainPageTest, WithoutUinputTheFunctionsThatNeedItAreUnavailableInTheMenus) {
  inputReach = InputReach::kUinputDenied;
  Run();
  Click(Main(18));  // the menu of mouse button 2
  QPointer<skin::CMenuDlg> menu = window->mainPage().menus().menu();
  ASSERT_FALSE(menu.isNull());
  EXPECT_FALSE(menu->RowAvailable(skin::kRowMacros));
  EXPECT_TRUE(menu->RowAvailable(skin::kRowShortcuts));
  const QPoint row8(menu->menuWidth() / 2, menu->rowHeight() * 7 + menu->rowHeight() / 2);
  QMouseEvent hover(QEvent::MouseMove, QPointF(row8), QPointF(menu->mapToGlobal(row8)), Qt::NoButton,
                    Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(menu, &hover);
  ASSERT_TRUE(QTest::qWaitFor([&] { return menu && menu->subMenu() != nullptr; }, 2000));
  skin::CSubMenuDlg* more = menu->subMenu();
  EXPECT_EQ(more->menuRow(), skin::kRowMoreFunctions);
  EXPECT_TRUE(more->ItemAvailable(1));   // a function of the mouse itself
  EXPECT_FALSE(more->ItemAvailable(6));  // mute
}

// What the window's paints covered.
class PaintedArea : public QObject {
 public:
  QRegion area;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) area += static_cast<QPaintEvent*>(event)->region();
    return false;
  }
};

// A choice for the button that holds the only left click: the warning
// before the menu names the button that will take it, the guarantee gives it
// to that button (button 6 keeps it), whose field is painted again at once,
// and the status line says where the left click is for a while.
TEST_F(MainPageTest, WhereTheLeftClickGoesIsToldBeforeAndAfterAChoice) {
  Run();
  PaintedArea painted;
  window->installEventFilter(&painted);
  for (int t = 1; t <= 6; ++t) {
    SCOPED_TRACE(::testing::Message() << "button " << t);
    const int heir = t == 6 ? 6 : t + 1;
    const QString named = QStringLiteral("[%1]").arg(heir);
    context->config.Update([&](ConfigState& state) {
      for (int b = 0; b < 6; ++b) state.config.buttonCodes[static_cast<std::size_t>(b)] = b + 1 == t ? 1 : 2;
    });
    QString warned;
    QTimer::singleShot(0, [&] {
      auto* warning = dynamic_cast<skin::WarningDlg*>(QApplication::activeModalWidget());
      if (warning == nullptr) {
        ADD_FAILURE() << "no warning";
        if (QWidget* other = QApplication::activeModalWidget()) other->close();
        return;
      }
      warned = warning->heirLine();
      warning->done(skin::WarningDlg::kGoOn);
    });
    Click(Main(skin::kFirstFunctionField + t - 1));
    EXPECT_TRUE(warned.contains(named)) << warned.toStdString();
    skin::CMenuDlg* menu = window->mainPage().menus().menu();
    ASSERT_NE(menu, nullptr);

    QApplication::processEvents();
    painted.area = {};
    ChooseRow(*menu, 3);
    QApplication::processEvents();

    const MouseConfig config = context->config.Snapshot().config;
    EXPECT_EQ(config.buttonCodes[static_cast<std::size_t>(heir - 1)], 1);
    if (heir != t) {
      EXPECT_EQ(config.buttonCodes[static_cast<std::size_t>(t - 1)], 3);
    }
    const QRect heirField = skin::ToQRect(Main(skin::kFirstFunctionField + heir - 1));
    EXPECT_EQ(painted.area.intersected(heirField), QRegion(heirField));
    const skin::PageView view = window->CurrentView();
    EXPECT_TRUE(view.notice.contains(named)) << view.notice.toStdString();
    EXPECT_EQ(skin::StatusText(view), view.notice);
  }
  // A choice that leaves the left click where it was tells of nothing.
  QTRY_VERIFY_WITH_TIMEOUT(window->CurrentView().notice.isEmpty(), 20000);
  Click(Main(skin::kFirstFunctionField + 1));
  skin::CMenuDlg* menu = window->mainPage().menus().menu();
  ASSERT_NE(menu, nullptr);
  ChooseRow(*menu, 4);
  EXPECT_EQ(context->config.Snapshot().config.buttonCodes[1], 4);
  EXPECT_TRUE(window->CurrentView().notice.isEmpty());
  window->removeEventFilter(&painted);
}

}  // namespace
}  // namespace velmora
