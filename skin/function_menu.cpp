#include "skin/function_menu.h"

#include <QKeyEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <array>
#include <utility>

#include "skin/dpi_controls.h"
#include "skin/page_painter.h"
#include "skin/skin_image_cache.h"
#include "skin/skin_images.h"
#include "skin/warning_dlg.h"

namespace velmora::skin {
namespace {

inline constexpr QRgb kTextPlain = qRgb(255, 255, 255);
inline constexpr QRgb kTextHot = qRgb(255, 0, 0);
inline constexpr QRgb kTextUnavailable = qRgb(128, 128, 128);

// What a macro's name keeps free at each end of a sub-menu row.
constexpr int kNameMargin = 2;

constexpr Qt::WindowFlags kPopupFlags = Qt::Tool | Qt::FramelessWindowHint;

// The band of row (1-based) in a window width wide.
SkinButton RowBand(int width, int rowHeight, int row) {
  return SkinButton{0, rowHeight * (row - 1), width, rowHeight, ""};
}

// Rows of text centred in bands rowHeight high, the hot one red, the
// unavailable ones grey.
void DrawRows(QPainter& painter, int width, int rowHeight, int hot, int count,
              const std::function<QString(int)>& textOf, const std::function<bool(int)>& available) {
  const QFont font = SkinFont();
  painter.setFont(font);
  const QFontMetrics metrics(font, painter.device());
  for (int i = 1; i <= count; ++i) {
    const QRgb colour = !available(i) ? kTextUnavailable : i == hot ? kTextHot : kTextPlain;
    DrawCentred(painter, metrics, RowBand(width, rowHeight, i), textOf(i), colour);
  }
}

bool CodeAvailable(const FunctionMenuHooks& hooks, int32_t code) {
  return !hooks.unavailable || !hooks.unavailable(code);
}

// The resting image as back buffer, the hot band from the over or down image.
QImage BackBuffer(const SkinLayout& layout, std::string_view normal, std::string_view over,
                  std::string_view down, int width, int height, int rowHeight, int hot, bool pressed) {
  QImage buffer(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
  buffer.fill(Qt::black);
  QPainter painter(&buffer);
  const QImage base = CachedSkinImage(layout.File(normal));
  if (!base.isNull()) painter.drawImage(0, 0, base);
  if (hot != kNoRow && rowHeight > 0) {
    CopyButton(painter, CachedSkinImage(layout.File(pressed ? down : over)), RowBand(width, rowHeight, hot));
  }
  return buffer;
}

// Whether p lies in the triangle a, b, c, its edges included.
bool InTriangle(QPoint p, QPoint a, QPoint b, QPoint c) {
  const auto side = [p](QPoint u, QPoint v) {
    return int64_t{v.x() - u.x()} * (p.y() - u.y()) - int64_t{v.y() - u.y()} * (p.x() - u.x());
  };
  const int64_t ab = side(a, b), bc = side(b, c), ca = side(c, a);
  const bool anyNegative = ab < 0 || bc < 0 || ca < 0;
  const bool anyPositive = ab > 0 || bc > 0 || ca > 0;
  return !(anyNegative && anyPositive);
}

bool ClosesMenu(const QKeyEvent* event) {
  return event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

}  // namespace

CMenuDlg::CMenuDlg(const SkinLayout& layout, int target, FunctionMenuHooks hooks, QWidget* owner)
    : QDialog(owner, kPopupFlags), layout_(layout), target_(target), hooks_(std::move(hooks)) {
  setWindowTitle(QString::fromLatin1(kCaption));
  setAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  const QImage mask = CachedSkinImage(layout_.File(files::kMenuMask));
  width_ = mask.width();
  rowHeight_ = mask.height() / kMenuRows;
  height_ = kMenuRows * rowHeight_ + 1;
  resize(kWindowSize, kWindowSize);
  setMask(QRegion(0, 0, width_, height_));
  switchDelay_.setSingleShot(true);
  switchDelay_.setInterval(kSubMenuSwitchDelay);
  connect(&switchDelay_, &QTimer::timeout, this, [this] { SetHotRow(restingRow_); });
}

CMenuDlg::~CMenuDlg() {
  CloseSubMenu();
}

void CMenuDlg::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  // A move to where the pointer already was (some servers repeat one) says
  // nothing new, and must not cut a delay short.
  if (lastPointer_ == p) return;
  const int row = RowAt(p.x(), p.y(), width_, rowHeight_, kMenuHitRows);
  const std::optional<QPoint> from = std::exchange(lastPointer_, p);
  // On its way to the open sub-menu the pointer crosses other rows; each
  // would replace the sub-menu before the pointer gets there. It stays while
  // the pointer heads for it, and the row under the pointer takes over once
  // the pointer rests there.
  if (row != hotRow_ && from && HeadsForSubMenu(*from, p)) {
    restingRow_ = row;
    switchDelay_.start();
    return;
  }
  switchDelay_.stop();
  SetHotRow(row);
}

void CMenuDlg::SetHotRow(int row) {
  hotRow_ = row;
  if (hotRow_ != lastHotRow_) {
    lastHotRow_ = hotRow_;
    update();
  }
}

bool CMenuDlg::HeadsForSubMenu(QPoint from, QPoint to) const {
  if (!subMenu_ || !subMenu_->isVisible() || subMenu_->menuHeight() <= 0) return false;
  const QPoint top = mapFromGlobal(subMenu_->mapToGlobal(QPoint(0, 0)));
  const QPoint bottom(top.x(), top.y() + subMenu_->menuHeight());
  return InTriangle(to, from, top, bottom);
}

void CMenuDlg::leaveEvent(QEvent* event) {
  // Gone into the sub-menu, or elsewhere: the hot row stays as it is.
  switchDelay_.stop();
  lastPointer_.reset();
  QDialog::leaveEvent(event);
}

void CMenuDlg::mousePressEvent(QMouseEvent* event) {
  // A press says the pointer has arrived on the row it is on.
  if (switchDelay_.isActive()) {
    switchDelay_.stop();
    SetHotRow(restingRow_);
  }
  pressed_ = true;
  update();
  QDialog::mousePressEvent(event);
}

void CMenuDlg::mouseReleaseEvent(QMouseEvent* event) {
  QDialog::mouseReleaseEvent(event);
  pressed_ = false;
  update();
  // Rows 7 to 10 act by hovering; 11, 12, none and a grey row choose
  // nothing, and the menu stays.
  if (hotRow_ >= kRowMouseFunctions || !RowAvailable(hotRow_)) return;
  if (hooks_.assign) hooks_.assign(target_ - kFirstFunctionField + 1, hotRow_);
  close();
}

void CMenuDlg::keyPressEvent(QKeyEvent* event) {
  if (ClosesMenu(event)) {
    close();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool CMenuDlg::RowAvailable(int row) const {
  if (row < kRowMouseFunctions) return CodeAvailable(hooks_, row);
  const int macroCount =
      row == kRowMacros && hooks_.macroNames ? static_cast<int>(hooks_.macroNames().size()) : 0;
  const int items = SubMenuItemCount(row, macroCount);
  for (int item = 1; item <= items; ++item) {
    if (CodeAvailable(hooks_, SubMenuCode(row, item))) return true;
  }
  return items == 0;
}

void CMenuDlg::paintEvent(QPaintEvent*) {
  std::array<bool, kMenuRows + 1> available{};
  for (int row = 1; row <= kMenuRows; ++row) available[static_cast<std::size_t>(row)] = RowAvailable(row);
  const bool hotAvailable = hotRow_ > kMenuRows || available[static_cast<std::size_t>(hotRow_)];
  QImage buffer = BackBuffer(layout_, files::kMenuNormal, files::kMenuOver, files::kMenuDown, width_, height_,
                             rowHeight_, hotAvailable ? hotRow_ : kNoRow, pressed_);
  {
    QPainter painter(&buffer);
    DrawRows(
        painter, width_, rowHeight_, hotRow_, kMenuRows, [this](int i) { return FunctionName(layout_, i); },
        [&](int i) { return available[static_cast<std::size_t>(i)]; });
  }
  QPainter(this).drawImage(0, 0, buffer);
  QMetaObject::invokeMethod(
      this, [this] { ReplaceSubMenu(); }, Qt::QueuedConnection);
}

void CMenuDlg::CloseSubMenu() {
  if (subMenu_) delete subMenu_.data();
}

void CMenuDlg::ReplaceSubMenu() {
  CloseSubMenu();
  if (!isVisible() || hotRow_ < kRowMouseFunctions || hotRow_ > kRowShortcuts) return;
  auto* sub = new CSubMenuDlg(*this, hotRow_);
  subMenu_ = sub;
  const QPoint topLeft = mapToGlobal(QPoint(0, 0));
  // Only the macro row's position depends on the count, which the sub-menu
  // has just taken from the macro names.
  sub->move(topLeft.x() + width_, topLeft.y() + SubMenuTopRows(hotRow_, sub->itemCount()) * rowHeight_);
  sub->show();
}

CSubMenuDlg::CSubMenuDlg(CMenuDlg& menu, int menuRow)
    : QDialog(&menu, kPopupFlags), menu_(menu), menuRow_(menuRow) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  if (menuRow_ == kRowMacros && menu_.hooks().macroNames) macroNames_ = menu_.hooks().macroNames();
  itemCount_ = SubMenuItemCount(menuRow_, static_cast<int>(macroNames_.size()));
  const QImage mask = CachedSkinImage(menu_.layout().File(files::kSubMenuMask));
  width_ = mask.width();
  rowHeight_ = mask.height() / kSubMenuMaskRows;
  height_ = itemCount_ > 0 ? itemCount_ * rowHeight_ + 1 : 0;
  resize(kWindowWidth, kWindowHeight);
  // With no items the sub-menu has no area: an empty mask would show the
  // whole window, so it stays hidden instead.
  if (height_ > 0)
    setMask(QRegion(0, 0, width_, height_));
  else
    setAttribute(Qt::WA_DontShowOnScreen);
}

QString CSubMenuDlg::ItemText(int item) const {
  if (item < 1 || item > itemCount_) return {};
  if (menuRow_ == kRowMacros) return macroNames_[static_cast<std::size_t>(item - 1)];
  return FunctionName(menu_.layout(), SubMenuCode(menuRow_, item));
}

bool CSubMenuDlg::ItemAvailable(int item) const {
  return CodeAvailable(menu_.hooks(), SubMenuCode(menuRow_, item));
}

QString CSubMenuDlg::DrawnText(int item) const {
  if (menuRow_ != kRowMacros) return ItemText(item);
  // Measured as on the image the rows are painted into.
  static const QImage kRowDevice(1, 1, QImage::Format_RGB32);
  return ElideName(QFontMetrics(SkinFont(), &kRowDevice), ItemText(item), width_ - 2 * kNameMargin);
}

void CSubMenuDlg::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  hotItem_ = RowAt(p.x(), p.y(), width_, rowHeight_, itemCount_);
  if (hotItem_ != lastHotItem_) {
    lastHotItem_ = hotItem_;
    // A macro's whole name, however its row cuts it.
    setToolTip(menuRow_ == kRowMacros ? ItemText(hotItem_) : QString());
    update();
  }
}

void CSubMenuDlg::mousePressEvent(QMouseEvent* event) {
  QDialog::mousePressEvent(event);
  pressed_ = true;
  update();
}

void CSubMenuDlg::mouseReleaseEvent(QMouseEvent* event) {
  QDialog::mouseReleaseEvent(event);
  pressed_ = false;
  if (hotItem_ == kNoRow || !ItemAvailable(hotItem_)) return;
  const FunctionMenuHooks& hooks = menu_.hooks();
  if (hooks.assign) hooks.assign(menu_.target() - kFirstFunctionField + 1, SubMenuCode(menuRow_, hotItem_));
  if (hooks.subMenuChosen) hooks.subMenuChosen();
  // The menu owns this window: closing it deletes both, after this handler.
  menu_.close();
}

void CSubMenuDlg::keyPressEvent(QKeyEvent* event) {
  if (ClosesMenu(event)) {
    hide();
    return;
  }
  QDialog::keyPressEvent(event);
}

void CSubMenuDlg::paintEvent(QPaintEvent*) {
  const bool hotAvailable = hotItem_ == kNoRow || ItemAvailable(hotItem_);
  QImage buffer =
      BackBuffer(menu_.layout(), files::kSubMenuNormal, files::kSubMenuOver, files::kSubMenuDown, width_,
                 std::max(1, height_), rowHeight_, hotAvailable ? hotItem_ : kNoRow, pressed_);
  {
    QPainter painter(&buffer);
    DrawRows(
        painter, width_, rowHeight_, hotItem_, itemCount_, [this](int i) { return DrawnText(i); },
        [this](int i) { return ItemAvailable(i); });
  }
  QPainter(this).drawImage(0, 0, buffer);
}

FunctionMenus::FunctionMenus(const SkinLayout& layout, QWidget& mainWindow, Hooks hooks)
    : layout_(layout), mainWindow_(mainWindow), hooks_(std::move(hooks)) {
  if (!hooks_.askWarning)
    hooks_.askWarning = [this](int button, QPoint at) {
      return AskLeftClickWarning(layout_, at, button, &mainWindow_);
    };
  auto chosen = std::move(hooks_.menu.subMenuChosen);
  hooks_.menu.subMenuChosen = [this, chosen] {
    RequestClose();
    if (chosen) chosen();
  };
}

FunctionMenus::~FunctionMenus() {
  if (menu_) delete menu_.data();
}

QPoint FunctionMenus::MenuPosition(int button) const {
  const SkinButton& field = layout_.mainButtons[static_cast<std::size_t>(kFirstFunctionField + button - 1)];
  const QPoint window = mainWindow_.geometry().topLeft();
  return {window.x() + field.x, window.y() + field.y + field.height};
}

bool FunctionMenus::Open(int button) {
  if (button < 1 || button > kProgrammableButtons) return false;
  const QPoint at = MenuPosition(button);
  if (hooks_.needsWarning && hooks_.needsWarning(button) &&
      hooks_.askWarning(button, at) == WarningDlg::kCancel)
    return false;
  Close();
  closePending_ = false;
  menu_ = new CMenuDlg(layout_, kFirstFunctionField + button - 1, hooks_.menu, &mainWindow_);
  menu_->SetSubMenuSwitchDelay(switchDelay_);
  menu_->move(at);
  menu_->show();
  // Escape and Enter reach the menu only when it has the keyboard.
  menu_->activateWindow();
  return true;
}

void FunctionMenus::Close() {
  if (!menu_) return;
  // The close may come from within one of the menu's own handlers (a
  // sub-menu choice repaints the main window at once, and that paint closes
  // the menu): it leaves the screen now and is destroyed once the handler
  // has returned.
  CMenuDlg* menu = menu_.data();
  menu_ = nullptr;
  menu->hide();
  menu->deleteLater();
}

void FunctionMenus::BeforePaint() {
  if (!closePending_) return;
  closePending_ = false;
  Close();
}

}  // namespace velmora::skin
