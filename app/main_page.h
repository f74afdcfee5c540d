// The main page's own controls: the function menus of the six mouse buttons
// (with the warning before the left click is given away) and the resolution
// controls (level boxes, current level, slider stops). The window's pointer
// handling calls them; the window thread only.
#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <memory>

#include "app/app_context.h"
#include "skin/function_menu.h"

namespace velmora {

class MainPage {
 public:
  // window: the main window the menus belong to and that repaints; it and
  // context outlive this object.
  MainPage(AppContext& context, QWidget& window);
  ~MainPage();
  MainPage(const MainPage&) = delete;
  MainPage& operator=(const MainPage&) = delete;

  // Opens the menu of mouse button 1..6 below its field, after the warning
  // where one is needed; the next press on the main page closes it.
  void OpenFunctionMenu(int mouseButton);
  void CloseFunctionMenu();
  // At the start of every paint: carries out a close a sub-menu left pending.
  void BeforePaint();

  // The resolution controls; each changes the configuration being edited.
  void ToggleLevelEnable(int level);
  void SelectLevel(int level);
  void SetLevelStep(int level, int step);

  skin::FunctionMenus& menus() { return *menus_; }

  // The whole name of the macro whose function field lies at point (window
  // pixels) on the main page; empty elsewhere. The field may show it cut.
  QString MacroNameAt(QPoint point) const;

  // How long the status line tells of a left click a choice moved.
  static constexpr std::chrono::seconds kNoticeTime{6};
  // That notice, shown in place of the status line's own text; empty when
  // there is none.
  const QString& notice() const { return notice_; }

 private:
  // A choice for button chosen made the left-click guarantee give the left
  // click to button heir (heir == chosen: the choice was replaced).
  void TellLeftClickMoved(int chosen, int heir);
  // Whether opening the menu of mouse button (1..6) asks the left-click
  // warning first.
  bool NeedsWarning(int button) const;

  AppContext& ctx_;
  QWidget& window_;
  std::unique_ptr<skin::FunctionMenus> menus_;
  // Shows MacroNameAt as the tool tip where the pointer rests.
  std::unique_ptr<QObject> nameTips_;
  QString notice_;
  QTimer noticeTimer_;
};

}  // namespace velmora
