#include "app/menu_resources.h"

namespace velmora {
namespace {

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
  const QString names[] = {QStringLiteral("左键   "), QStringLiteral("右键"), QStringLiteral("中键")};
  for (int b = 0; b < 3; ++b) {
    buttons.push_back(Popup(names[b], {Command(QStringLiteral("按下  "), firstCommand + 2 * b),
                                       Command(QStringLiteral("释放"), firstCommand + 2 * b + 1)}));
  }
  return buttons;
}

}  // namespace

MenuItemResource LoadMenuResource(int id) {
  if (id == kMenuEventList) {
    return Popup(
        {}, {Popup(QStringLiteral("MENU_CN"), {Popup(QStringLiteral("选项前添加    "), ButtonInserts(32802)),
                                               Popup(QStringLiteral("选项后添加 "), ButtonInserts(32809)),
                                               Command(QStringLiteral("修改延迟"), kCommandModifyDelay),
                                               Command(QStringLiteral("删除此项"), kCommandDeleteEvent)})});
  }
  if (id == kMenuTray) {
    return Popup(
        {}, {Popup(QStringLiteral("Menu_Tray"), {Command(QStringLiteral("显示界面   "), kCommandShowWindow),
                                                 Command(QStringLiteral("退出驱动"), kCommandQuit)})});
  }
  return {};
}

}  // namespace velmora
