// The function menus of the main page's six function fields: CMenuDlg, the
// skinned menu of ten rows, and CSubMenuDlg, the sub-menu of rows 7 to 10
// (the macro sub-menu lists the macros). Frameless pop-up windows whose looks
// come from the skin's menu images and whose texts are the skin's function
// names or the macros' names. FunctionMenus opens and closes them for the
// main window. Everything here runs on the user-interface thread.
#pragma once

#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "skin/dpi_controls.h"
#include "skin/skin_layout.h"

namespace velmora::skin {

// What the menus need from the rest of the program.
struct FunctionMenuHooks {
  // Gives mouse button (1..6) the function code and runs the left-click
  // guarantee (AssignFunction under the configuration's lock).
  std::function<void(int button, int32_t code)> assign;
  // The names of the macros in use, in table order (macroNum of them).
  std::function<std::vector<QString>()> macroNames;
  // A sub-menu choice was made: the main window destroys the menu at its next
  // paint (the pending close) and repaints at once.
  std::function<void()> subMenuChosen;
  // Whether a function code's action cannot be performed on this desktop
  // (synthetic input does not reach it): its entry is drawn grey, never
  // highlighted, and choosing it does nothing. Empty: every entry can be
  // chosen.
  std::function<bool(int32_t code)> unavailable;
};

class CSubMenuDlg;

class CMenuDlg : public QDialog {
 public:
  static constexpr int kWindowSize = 300;
  static constexpr char kCaption[] = "MainMenuDlg";
  // How long the pointer rests on another row, after heading for the open
  // sub-menu across it, before that row's turn comes (in the product).
  static constexpr std::chrono::milliseconds kSubMenuSwitchDelay{300};

  // The menu of function field target (17..22; mouse button target - 16).
  CMenuDlg(const SkinLayout& layout, int target, FunctionMenuHooks hooks, QWidget* owner);
  ~CMenuDlg() override;

  int target() const { return target_; }
  int hotRow() const { return hotRow_; }
  int rowHeight() const { return rowHeight_; }
  int menuWidth() const { return width_; }
  int menuHeight() const { return height_; }
  const FunctionMenuHooks& hooks() const { return hooks_; }
  const SkinLayout& layout() const { return layout_; }
  // The open sub-menu, nullptr when none.
  CSubMenuDlg* subMenu() const { return subMenu_; }
  // Tests lengthen the delay, so that a loaded machine's pause between two
  // moves does not pass for the pointer resting.
  void SetSubMenuSwitchDelay(std::chrono::milliseconds delay) { switchDelay_.setInterval(delay); }
  // Rows 1 to 6: whether their code can be chosen; rows 7 to 10: whether any
  // item of their sub-menu can (or it has none). A grey row 7 to 10 still
  // opens its sub-menu, to show what is there.
  bool RowAvailable(int row) const;

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // Replaces the sub-menu after a repaint: rows 7 to 10 show theirs, the
  // others none. Posted from paintEvent, as windows are not made while one
  // paints.
  void ReplaceSubMenu();
  void CloseSubMenu();
  // Makes row hot, with a repaint when it changes.
  void SetHotRow(int row);
  // Whether a move from one point to the next (menu pixels) heads for the
  // open sub-menu: the second lies in the triangle of the first and the
  // sub-menu's near edge.
  bool HeadsForSubMenu(QPoint from, QPoint to) const;

  const SkinLayout& layout_;
  int target_;
  FunctionMenuHooks hooks_;
  int width_ = 0;
  int rowHeight_ = 0;
  int height_ = 0;
  int hotRow_ = kNoRow;
  int lastHotRow_ = kNoRow;
  bool pressed_ = false;
  QPointer<CSubMenuDlg> subMenu_;
  // The pointer's last place in the menu (none once it has left), and the
  // row it is on while the open sub-menu is kept for it; that row becomes
  // hot when switchDelay_ ends.
  std::optional<QPoint> lastPointer_;
  int restingRow_ = kNoRow;
  QTimer switchDelay_;
};

class CSubMenuDlg : public QDialog {
 public:
  static constexpr int kWindowWidth = 300;
  static constexpr int kWindowHeight = 400;

  // The sub-menu of the menu's hot row (7 to 10), owned by the menu.
  CSubMenuDlg(CMenuDlg& menu, int menuRow);

  int menuRow() const { return menuRow_; }
  int itemCount() const { return itemCount_; }
  int hotItem() const { return hotItem_; }
  int rowHeight() const { return rowHeight_; }
  int menuWidth() const { return width_; }
  int menuHeight() const { return height_; }
  QString ItemText(int item) const;
  // The item's text as its row shows it: a macro's name cut to the row.
  QString DrawnText(int item) const;
  bool ItemAvailable(int item) const;

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  CMenuDlg& menu_;
  int menuRow_;
  std::vector<QString> macroNames_;
  int itemCount_ = 0;
  int width_ = 0;
  int rowHeight_ = 0;
  int height_ = 0;
  int hotItem_ = kNoRow;
  int lastHotItem_ = kNoRow;
  bool pressed_ = false;
};

// The main window's side: the main page's OpenFunctionMenu, CloseFunctionMenu
// and BeforePaint call these.
class FunctionMenus {
 public:
  struct Hooks {
    FunctionMenuHooks menu;
    // Whether the function menu of mouse button (1..6) needs the warning
    // (NeedsLeftClickWarning over the current configuration).
    std::function<bool(int button)> needsWarning;
    // Asks the warning for mouse button (1..6) modally at a screen position;
    // AskLeftClickWarning unless a test passes its own.
    std::function<int(int button, QPoint position)> askWarning;
  };

  FunctionMenus(const SkinLayout& layout, QWidget& mainWindow, Hooks hooks);
  ~FunctionMenus();

  // Opens the menu of mouse button (1..6) below its field, after the warning
  // when one is needed; false when the warning was cancelled or the button is
  // outside 1..6.
  bool Open(int button);
  // Takes the menu (and its sub-menu) off the screen; it is destroyed once
  // the event loop runs again. Nothing when none is open.
  void Close();
  // Called at the start of a paint: carries out a close left pending by a
  // sub-menu choice.
  void BeforePaint();
  // Set by a sub-menu choice (through hooks.menu.subMenuChosen).
  void RequestClose() { closePending_ = true; }

  CMenuDlg* menu() const { return menu_; }
  // The sub-menu switch delay of the menus opened from now on
  // (CMenuDlg::kSubMenuSwitchDelay in the product).
  void SetSubMenuSwitchDelay(std::chrono::milliseconds delay) { switchDelay_ = delay; }
  std::chrono::milliseconds subMenuSwitchDelay() const { return switchDelay_; }
  // Screen position the menu of mouse button opens at.
  QPoint MenuPosition(int button) const;

 private:
  const SkinLayout& layout_;
  QWidget& mainWindow_;
  Hooks hooks_;
  QPointer<CMenuDlg> menu_;
  bool closePending_ = false;
  std::chrono::milliseconds switchDelay_ = CMenuDlg::kSubMenuSwitchDelay;
};

}  // namespace velmora::skin
