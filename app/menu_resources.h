// The two pop-up menus of the program, as data: the event list's context
// menu (MENU_CN) and the tray menu (Menu_Tray). Texts are stored exactly,
// trailing blanks included: they widen the menus.
#pragma once

#include <QString>
#include <vector>

namespace velmora {

// A menu item: a command (id > 0), a separator (id 0) or an item that opens
// a sub-menu (id -1, with children).
struct MenuItemResource {
  QString text;
  int id = 0;
  std::vector<MenuItemResource> children;
};

inline constexpr int kMenuEventList = 154;
inline constexpr int kMenuTray = 157;

// The event list's commands are the macro editor's (macros/macro_editor.h).
inline constexpr int kCommandShowWindow = 32801;
inline constexpr int kCommandQuit = 32800;

// The menu's root: one item that opens the menu shown as the pop-up.
MenuItemResource LoadMenuResource(int id);

// The window's system menu, which a frameless window does not get from the
// window manager, and its commands as the window system numbers them: a
// chosen command is compared with its low four bits masked off.
inline constexpr int kSystemCommandMask = 0xFFF0;
inline constexpr int kSystemCommandAbout = 16;
inline constexpr int kSystemCommandMinimise = 0xF020;
inline constexpr int kSystemCommandClose = 0xF060;

// Minimise and Close, as the system gives them to a window without a caption
// bar; the window appends the About item.
MenuItemResource SystemMenuResource();

// The text of the About item of the system menu.
inline constexpr int kStringAboutItem = 101;

// A string resource's text; empty for an id the program has no string of.
QString LoadStringResource(int id);

}  // namespace velmora
