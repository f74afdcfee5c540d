#include "app/window_system.h"

#include <cstdlib>
#include <string>

#include "platform/log.h"
#include "platform/platform_bindings.h"

namespace velmora {

void ChooseWindowSystem() {
  if (!IsWaylandSession()) return;
  const char* chosen = std::getenv("QT_QPA_PLATFORM");
  if (chosen != nullptr && *chosen != '\0') {
    LogInfo(LogCategory::Ui, std::string("window: QT_QPA_PLATFORM=") + chosen + " as set");
    return;
  }
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    LogInfo(
        LogCategory::Ui,
        "window: native Wayland (no XWayland); the desktop places the function menus and the warning window");
    return;
  }
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  LogInfo(LogCategory::Ui,
          std::string("window: XWayland (DISPLAY=") + display +
              "), so that the function menus and the warning window open beside their button; "
              "QT_QPA_PLATFORM=wayland runs it natively");
}

}  // namespace velmora
