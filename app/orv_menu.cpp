/*
 * Builds Qt menus from resource trees and gives their items a fixed look. BuildMenu makes nested
 * QMenus and keeps each command's id in its action's data. COrvMenu holds such a menu, and
 * converting it sets the shared style on the menus it walks and records their items in a table of
 * limited size. OrvMenuStyle then measures and paints the items, leaving other controls to Fusion.
 * Attach comes before MakeOwnerDrawn, once for each menu.
 */
#include "app/orv_menu.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

namespace velmora {
namespace {

// Widths come from the character count, not from the font: a text of four characters asks for 4 *
// 8 = 32 pixels, and trailing blanks count too.
constexpr int kCharWidth = 8;
constexpr int kItemHeight = 20;
constexpr int kSeparatorHeight = 1;
constexpr int kSeparatorIndent = 25;
constexpr int kTextIndent = 10;
// The frame around the whole menu; the items themselves fill the rest.
constexpr int kPanelWidth = 1;
constexpr QRgb kPanelColor = qRgb(0, 80, 102);

// A one-pixel 3-D frame filled edge by edge in the order the Windows frame
// call uses, so that on a one-pixel-high separator the bottom (blue) edge is
// drawn last and wins.
void Draw3dFrame(QPainter& p, const QRect& r, QColor topLeft, QColor bottomRight) {
  // With cy = 1 the left edge has no height and the bottom row is the top row, so the last fill
  // covers it whole.
  const int x = r.x(), y = r.y(), cx = r.width(), cy = r.height();
  p.fillRect(QRect(x, y, cx - 1, 1), topLeft);
  p.fillRect(QRect(x, y, 1, cy - 1), topLeft);
  p.fillRect(QRect(x + cx - 1, y, 1, cy), bottomRight);
  p.fillRect(QRect(x, y + cy - 1, cx, 1), bottomRight);
}

}  // namespace

QSize OrvMeasureItem(const QString& text, bool separator) {
  if (separator) return QSize(0, kSeparatorHeight);
  return QSize(static_cast<int>(text.size()) * kCharWidth, kItemHeight);
}

// The step per row is cut to a whole number before it is multiplied, so the last row stops short
// of the bottom colour. A channel going from 0 to 50 over 18 rows steps by 2 and ends at 34; one
// that changes by less than the row count stays constant.
std::vector<QRgb> OrvGradientRows(int rows) {
  std::vector<QRgb> colors;
  // Also keeps the division below from a zero divisor.
  if (rows <= 0) return colors;
  const auto step = [rows](int from, int to) { return static_cast<int>(double(to - from) / rows); };
  const int dr = step(qRed(kOrvGradientTop), qRed(kOrvGradientBottom));
  const int dg = step(qGreen(kOrvGradientTop), qGreen(kOrvGradientBottom));
  const int db = step(qBlue(kOrvGradientTop), qBlue(kOrvGradientBottom));
  for (int y = 0; y < rows; ++y) {
    colors.push_back(qRgb(qRed(kOrvGradientTop) + dr * y, qGreen(kOrvGradientTop) + dg * y,
                          qBlue(kOrvGradientTop) + db * y));
  }
  return colors;
}

// Fusion underneath, so that everything but the menu items looks the same on
// every desktop.
OrvMenuStyle::OrvMenuStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

QSize OrvMenuStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                     const QWidget* widget) const {
  if (type == CT_MenuItem) {
    if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
      // A zero width would hide the item, so a separator asks for one pixel.
      const QSize measured =
          OrvMeasureItem(item->text, item->menuItemType == QStyleOptionMenuItem::Separator);
      return QSize(std::max(1, measured.width() + kOrvMenuExtraWidth), measured.height());
    }
  }
  return QProxyStyle::sizeFromContents(type, option, size, widget);
}

// Paints in layers: background or highlight, then text, then arrow and tick on top. Each way out
// after save() needs its restore(), or pen, brush and font would leak into the next item.
void OrvMenuStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const {
  const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
  if (element != CE_MenuItem || item == nullptr) {
    QProxyStyle::drawControl(element, option, painter, widget);
    return;
  }
  painter->save();
  const QRect r = item->rect;
  if (item->menuItemType == QStyleOptionMenuItem::Separator) {
    Draw3dFrame(*painter, r.adjusted(kSeparatorIndent, 0, 0, 0), QColor(kOrvSeparatorTopLeft),
                QColor(kOrvSeparatorBottomRight));
    painter->restore();
    return;
  }
  if (item->state & State_Selected) {
    painter->setPen(Qt::black);
    painter->setBrush(Qt::white);
    // An outline drawn with a one-pixel pen reaches one pixel past the rectangle's width and
    // height, hence the -1.
    painter->drawRect(r.adjusted(0, 0, -1, -1));
    // Leaves the black outline standing while the gradient covers the white inside; an item 20
    // pixels high gets 18 gradient rows.
    const QRect inner = r.adjusted(1, 1, -1, -1);
    const std::vector<QRgb> rows = OrvGradientRows(inner.height());
    for (int y = 0; y < inner.height(); ++y) {
      painter->fillRect(QRect(inner.left(), inner.top() + y, inner.width(), 1), QColor(rows[y]));
    }
  } else {
    painter->fillRect(r, QColor(kOrvMenuBackground));
  }
  painter->setPen(QColor(kOrvMenuText));
  painter->setFont(item->font);
  // The indent is not in OrvMeasureItem's width; its room comes from kOrvMenuExtraWidth or from
  // characters narrower than kCharWidth.
  painter->drawText(r.adjusted(kTextIndent, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    item->text);
  if (item->menuItemType == QStyleOptionMenuItem::SubMenu) {
    // The platform draws the arrow of a sub-menu item even when the program
    // draws the item.
    const int cx = r.right() - 6, cy = r.center().y();
    // For an item with right edge 99 and centre row 9, cx is 93 and the corners are (90, 5), (94,
    // 9) and (90, 13), pointing right.
    const QPoint arrow[] = {{cx - 3, cy - 4}, {cx + 1, cy}, {cx - 3, cy + 4}};
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(kOrvMenuText));
    painter->drawPolygon(arrow, 3);
  }
  if (item->checkType != QStyleOptionMenuItem::NotCheckable && item->checked) {
    // A tick in the room the platform keeps for check marks, as for the
    // sub-menu arrow.
    const int cx = r.right() - 9, cy = r.center().y();
    // Spans right - 13 to right - 4, which overlaps the arrow's place.
    const QPoint tick[] = {{cx - 4, cy}, {cx - 1, cy + 3}, {cx + 5, cy - 4}};
    painter->setPen(QPen(QColor(kOrvMenuText), 2));
    painter->drawPolyline(tick, 3);
  }
  painter->restore();
}

void OrvMenuStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const {
  // One flat fill serves panel and frame; the items then cover all but the border.
  if (element == PE_PanelMenu || element == PE_FrameMenu) {
    painter->fillRect(option->rect, QColor(kPanelColor));
    return;
  }
  QProxyStyle::drawPrimitive(element, option, painter, widget);
}

int OrvMenuStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
  switch (metric) {
    // Only the frame takes room. Any other margin would show as a gap in the panel colour between
    // frame and items.
    case PM_MenuPanelWidth: return kPanelWidth;
    case PM_MenuHMargin:
    case PM_MenuVMargin:
    case PM_MenuDesktopFrameWidth: return 0;
    default: return QProxyStyle::pixelMetric(metric, option, widget);
  }
}

COrvMenu::COrvMenu() : style_(std::make_unique<OrvMenuStyle>()) {}

COrvMenu::~COrvMenu() = default;

// The caller owns the result, and its sub-menus are deleted with it. Given a parent, the result
// must be destroyed before that parent, since both would delete it.
std::unique_ptr<QMenu> BuildMenu(const MenuItemResource& root, QWidget* parent) {
  // A lambda cannot name itself, so it receives itself as the first argument in order to recurse.
  const auto build = [](const auto& self, QMenu* menu, const MenuItemResource& resource) -> void {
    for (const MenuItemResource& child : resource.children) {
      // Children decide before the id does: id 0 with children still opens a sub-menu, and id -1
      // without children becomes a plain action.
      if (child.id == 0 && child.children.empty()) {
        menu->addSeparator();
      } else if (!child.children.empty()) {
        QMenu* sub = menu->addMenu(child.text);
        self(self, sub, child);
      } else {
        menu->addAction(child.text)->setData(child.id);
      }
    }
  };
  auto menu = std::make_unique<QMenu>(parent);
  build(build, menu.get(), root);
  return menu;
}

// The former menu is destroyed here, so pointers obtained from SubMenu end with it. Resetting
// used_ lets the records be filled from the start.
void COrvMenu::Attach(const MenuItemResource& root) {
  menu_ = BuildMenu(root);
  used_ = 0;
}

// Positions count from 0 and include separators; an item without a sub-menu gives nullptr, as does
// a position out of range.
QMenu* COrvMenu::SubMenu(int position) const {
  if (!menu_ || position < 0 || position >= menu_->actions().size()) return nullptr;
  return menu_->actions().at(position)->menu();
}

// False means that the table filled up before all items were recorded; no menu attached counts as
// success. used_ is not reset here, so a second call would record the items again behind the first
// ones.
bool COrvMenu::MakeOwnerDrawn() {
  return menu_ ? Convert(menu_.get()) : true;
}

bool COrvMenu::Convert(QMenu* menu) {
  bool complete = true;
  // setStyle does not take ownership, so style_ has to outlive the use of these menus.
  menu->setStyle(style_.get());
  for (QAction* action : menu->actions()) {
    // Checked before writing, so exactly kMaxItems items still count as complete.
    if (used_ == kMaxItems) return false;
    OrvMenuItem& record = items_[static_cast<std::size_t>(used_++)];
    record.text = action->text();
    // The same marks as in the resource: 0 for a separator, -1 for a sub-menu, otherwise the
    // command id.
    record.id = action->isSeparator() ? 0 : action->menu() ? -1 : action->data().toInt();
    action->setEnabled(true);
    // Passes up the failure of a sub-menu that is the last item, where the loop has no further
    // turn to notice the full table.
    if (QMenu* sub = action->menu()) complete = Convert(sub) && complete;
  }
  return complete;
}

}  // namespace velmora
