// The main page's own controls: the function menus of the six mouse buttons
// (with the warning before the left click is given away) and the resolution
// controls (level boxes, current level, slider stops). The window's pointer
// handling calls them; the window thread only.
#pragma once

#include <QWidget>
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

 private:
  AppContext& ctx_;
  std::unique_ptr<skin::FunctionMenus> menus_;
};

}  // namespace velmora
