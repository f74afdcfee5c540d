/*
 * Describes the program's menus as trees of text, command id and children, from which real menus
 * are built elsewhere. Texts are marked for translation where they are written and looked up when
 * a tree is made, so a tree keeps the language in force at that moment.
 */
#include "app/menu_resources.h"

#include <QCoreApplication>

#include "macros/macro_editor.h"

namespace velmora {
namespace {

// The literal needs QT_TRANSLATE_NOOP with this same context at its place of use, because the
// extraction tool cannot follow a variable.
QString Text(const char* english) {
  return QCoreApplication::translate("velmora::Menus", english);
}

MenuItemResource Popup(QString text, std::vector<MenuItemResource> children) {
  return {std::move(text), -1, std::move(children)};
}

MenuItemResource Command(QString text, int id) {
  return {std::move(text), id, {}};
}

// Left, right and middle button, each with press and release, numbered from
// firstCommand on.
std::vector<MenuItemResource> ButtonInserts(int firstCommand) {
  std::vector<MenuItemResource> buttons;
  const char* const names[] = {QT_TRANSLATE_NOOP("velmora::Menus", "Left button"),
                               QT_TRANSLATE_NOOP("velmora::Menus", "Right button"),
                               QT_TRANSLATE_NOOP("velmora::Menus", "Middle button")};
  // Each button takes two ids in a row: for b = 1, the right button, press is firstCommand + 2 and
  // release firstCommand + 3. The command constants must keep this order.
  for (int b = 0; b < 3; ++b) {
    buttons.push_back(
        Popup(Text(names[b]),
              {Command(Text(QT_TRANSLATE_NOOP("velmora::Menus", "Press")), firstCommand + 2 * b),
               Command(Text(QT_TRANSLATE_NOOP("velmora::Menus", "Release")), firstCommand + 2 * b + 1)}));
  }
  return buttons;
}

}  // namespace

// The visible entries lie two levels down, under the root's single named item at position 0. An
// unknown id gives a root without children.
MenuItemResource LoadMenuResource(int id) {
  if (id == kMenuEventList) {
    return Popup({},
                 {Popup(QStringLiteral("MENU_CN"),
                        {Popup(Text(QT_TRANSLATE_NOOP("velmora::Menus", "Insert before")),
                               ButtonInserts(kCmdBeforeLeftPress)),
                         Popup(Text(QT_TRANSLATE_NOOP("velmora::Menus", "Insert after")),
                               ButtonInserts(kCmdAfterLeftPress)),
                         Command(Text(QT_TRANSLATE_NOOP("velmora::Menus", "Change delay")), kCmdModifyDelay),
                         Command(Text(QT_TRANSLATE_NOOP("velmora::Menus", "Delete")), kCmdDeleteEvent)})});
  }
  if (id == kMenuTray) {
    return Popup(
        {}, {Popup(QStringLiteral("Menu_Tray"),
                   {Command(Text(QT_TRANSLATE_NOOP("velmora::Menus", "Show window")), kCommandShowWindow),
                    Command(Text(QT_TRANSLATE_NOOP("velmora::Menus", "Quit")), kCommandQuit)})});
  }
  return {};
}

// Here the commands hang directly under the root, without the named level in between.
MenuItemResource SystemMenuResource() {
  return Popup({}, {Command(Text(QT_TRANSLATE_NOOP("velmora::Menus", "Mi&nimise")), kSystemCommandMinimise),
                    Command(Text(QT_TRANSLATE_NOOP("velmora::Menus", "&Close")), kSystemCommandClose)});
}

QString LoadStringResource(int id) {
  if (id == kStringAboutItem) return Text(QT_TRANSLATE_NOOP("velmora::Menus", "&About Velmora..."));
  return {};
}

}  // namespace velmora
