// Pop-up menus drawn by the program itself: white text on dark teal, a
// blue-to-cyan gradient under the selected item, red-and-blue separators.
// One COrvMenu holds one menu tree; every item of the tree is drawn through
// OrvMenuStyle with the sizes of the original owner-drawn menus (8 pixels per
// character of the text, trailing blanks included; 20 pixels high, 1 for a
// separator).
#pragma once

#include <QColor>
#include <QMenu>
#include <QProxyStyle>
#include <array>
#include <memory>
#include <vector>

#include "app/menu_resources.h"

namespace velmora {

struct OrvMenuItem {
  QString text;
  int id = 0;  // command, 0 separator, -1 opens a sub-menu
};

inline constexpr QRgb kOrvMenuText = qRgb(255, 255, 255);
inline constexpr QRgb kOrvMenuBackground = qRgb(0, 120, 153);
inline constexpr QRgb kOrvGradientTop = qRgb(0, 0, 255);
inline constexpr QRgb kOrvGradientBottom = qRgb(0, 255, 255);
inline constexpr QRgb kOrvSeparatorTopLeft = qRgb(255, 0, 0);
inline constexpr QRgb kOrvSeparatorBottomRight = qRgb(0, 0, 255);

// The size an item asks for: 8 pixels per character of its text (trailing
// blanks count) by 20 pixels, or 1 pixel high for a separator.
QSize OrvMeasureItem(const QString& text, bool separator);

// What the menu adds to the width an item asks for, as the platform adds room
// for check marks and sub-menu arrows to owner-drawn items; the item is drawn
// over the whole width.
inline constexpr int kOrvMenuExtraWidth = 20;

// The colour of each row of a selected item's gradient over rows rows: each
// channel steps by (end - start) / rows, truncated once.
std::vector<QRgb> OrvGradientRows(int rows);

class OrvMenuStyle : public QProxyStyle {
 public:
  OrvMenuStyle();

  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget) const override;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override;
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;
};

// The menu tree of a resource in the platform's look: a command carries its
// id as the action's data. parent only places and styles the menu; the
// caller owns it.
std::unique_ptr<QMenu> BuildMenu(const MenuItemResource& root, QWidget* parent = nullptr);

class COrvMenu {
 public:
  static constexpr int kMaxItems = 30;

  COrvMenu();
  ~COrvMenu();
  COrvMenu(const COrvMenu&) = delete;
  COrvMenu& operator=(const COrvMenu&) = delete;

  // Builds the menu tree of a menu resource; the root's items form the menu.
  void Attach(const MenuItemResource& root);

  // Walks the tree depth first, records every item (text and id) in the item
  // table and has it drawn by OrvMenuStyle; every item becomes enabled.
  // False when the tree has more items than the table holds: the items past
  // the 30th keep the platform's look.
  bool MakeOwnerDrawn();

  // The attached menu, and its sub-menu at a position (nullptr if none).
  QMenu* menu() const { return menu_.get(); }
  QMenu* SubMenu(int position) const;

  int itemCount() const { return used_; }
  const OrvMenuItem& item(int index) const { return items_[static_cast<std::size_t>(index)]; }

 private:
  bool Convert(QMenu* menu);

  std::array<OrvMenuItem, kMaxItems> items_{};
  int used_ = 0;
  std::unique_ptr<OrvMenuStyle> style_;
  std::unique_ptr<QMenu> menu_;
};

}  // namespace velmora
