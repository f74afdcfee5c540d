#include "app/orv_menu.h"

#include <gtest/gtest.h>

#include <QImage>

#include "macros/macro_editor.h"

namespace velmora {
namespace {

QImage Show(QMenu* menu) {
  menu->adjustSize();
  menu->ensurePolished();
  return menu->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

TEST(OrvMenu, TrayMenuItemsHaveTheirMeasuredSizes) {
  COrvMenu tray;
  tray.Attach(LoadMenuResource(kMenuTray));
  ASSERT_TRUE(tray.MakeOwnerDrawn());
  EXPECT_EQ(tray.itemCount(), 3);
  QMenu* popup = tray.SubMenu(0);
  ASSERT_NE(popup, nullptr);
  popup->adjustSize();
  const QList<QAction*> actions = popup->actions();
  ASSERT_EQ(actions.size(), 2);
  EXPECT_EQ(actions[0]->text(), QStringLiteral("显示界面   "));
  EXPECT_EQ(actions[0]->data().toInt(), kCommandShowWindow);
  EXPECT_EQ(actions[1]->data().toInt(), kCommandQuit);
  // Seven characters with the trailing blanks: 56 pixels; both rows 20 high
  // and, as in any menu, as wide as the widest plus the platform's room.
  EXPECT_EQ(OrvMeasureItem(actions[0]->text(), false), QSize(56, 20));
  EXPECT_EQ(OrvMeasureItem(actions[1]->text(), false), QSize(32, 20));
  EXPECT_EQ(OrvMeasureItem(QString(), true).height(), 1);
  EXPECT_EQ(popup->actionGeometry(actions[0]).size(), QSize(56 + kOrvMenuExtraWidth, 20));
  EXPECT_EQ(popup->actionGeometry(actions[1]).size(), QSize(56 + kOrvMenuExtraWidth, 20));
}

TEST(OrvMenu, EventListMenuUsesTwentyThreeRecordsAllEnabled) {
  MenuItemResource resource = LoadMenuResource(kMenuEventList);
  COrvMenu menu;
  menu.Attach(resource);
  // A grayed item in the tree comes out enabled.
  menu.SubMenu(0)->actions().at(2)->setEnabled(false);
  ASSERT_TRUE(menu.MakeOwnerDrawn());
  EXPECT_EQ(menu.itemCount(), 23);
  EXPECT_EQ(menu.item(1).text, QStringLiteral("选项前添加    "));
  EXPECT_EQ(menu.item(1).id, -1);
  EXPECT_EQ(menu.item(2).text, QStringLiteral("左键   "));
  EXPECT_EQ(menu.item(3).id, 32802);
  EXPECT_EQ(menu.item(22).id, kCmdDeleteEvent);
  for (QAction* action : menu.SubMenu(0)->actions()) EXPECT_TRUE(action->isEnabled());
}

TEST(OrvMenu, TreesLargerThanTheTableAreRefusedPastThirtyItems) {
  MenuItemResource root{{}, -1, {}};
  for (int i = 0; i < 31; ++i) root.children.push_back({QStringLiteral("x"), 100 + i, {}});
  COrvMenu menu;
  menu.Attach(root);
  EXPECT_FALSE(menu.MakeOwnerDrawn());
  EXPECT_EQ(menu.itemCount(), COrvMenu::kMaxItems);
}

TEST(OrvMenu, SelectedItemGradientAndPlainBackground) {
  const std::vector<QRgb> rows = OrvGradientRows(18);
  ASSERT_EQ(rows.size(), 18u);
  EXPECT_EQ(rows.front(), qRgb(0, 0, 255));
  EXPECT_EQ(rows[1], qRgb(0, 14, 255));
  EXPECT_EQ(rows.back(), qRgb(0, 238, 255));

  COrvMenu tray;
  tray.Attach(LoadMenuResource(kMenuTray));
  tray.MakeOwnerDrawn();
  QMenu* popup = tray.SubMenu(0);
  popup->setActiveAction(popup->actions().at(0));
  const QImage image = Show(popup);
  const QRect selected = popup->actionGeometry(popup->actions().at(0));
  const QRect plain = popup->actionGeometry(popup->actions().at(1));
  // Sampled at the right edge of the item, away from the text.
  const int x = selected.right() - 2;
  EXPECT_EQ(image.pixel(x, selected.top()), qRgb(0, 0, 0));  // the outline
  for (int y = 0; y < 18; ++y) {
    EXPECT_EQ(image.pixel(x, selected.top() + 1 + y), rows[static_cast<std::size_t>(y)]) << y;
  }
  EXPECT_EQ(image.pixel(plain.right() - 2, plain.center().y()), kOrvMenuBackground);
  // White text is drawn on the plain item (anti-aliased: light pixels), from
  // 10 pixels in and not before.
  const auto light = [&](int px, int py) { return qRed(image.pixel(px, py)) > 160; };
  bool text = false;
  for (int px = plain.left() + 10; px < plain.right(); ++px) {
    for (int py = plain.top(); py <= plain.bottom(); ++py) text = text || light(px, py);
  }
  EXPECT_TRUE(text);
  for (int py = plain.top(); py <= plain.bottom(); ++py) {
    EXPECT_EQ(image.pixel(plain.left() + 2, py), kOrvMenuBackground);
  }
}

TEST(OrvMenu, SeparatorIsOnePixelDrawnOnlyAsItsFrame) {
  MenuItemResource root{
      {}, -1, {{QStringLiteral("一"), 101, {}}, {{}, 0, {}}, {QStringLiteral("二"), 102, {}}}};
  COrvMenu menu;
  menu.Attach(root);
  ASSERT_TRUE(menu.MakeOwnerDrawn());
  EXPECT_EQ(menu.item(1).id, 0);
  QAction* separator = menu.menu()->actions().at(1);
  ASSERT_TRUE(separator->isSeparator());
  const QImage image = Show(menu.menu());
  const QRect r = menu.menu()->actionGeometry(separator);
  EXPECT_EQ(r.height(), 1);
  // One pixel high, so the bottom edge (blue) covers the row from 25 in;
  // left of that nothing is drawn over the menu's panel.
  EXPECT_EQ(image.pixel(r.left() + 25, r.top()), kOrvSeparatorBottomRight);
  EXPECT_EQ(image.pixel(r.right(), r.top()), kOrvSeparatorBottomRight);
  EXPECT_NE(image.pixel(r.left() + 24, r.top()), kOrvSeparatorBottomRight);
  EXPECT_NE(image.pixel(r.left() + 24, r.top()), kOrvMenuBackground);
}

}  // namespace
}  // namespace velmora
