#include "app/window_system.h"

#include <cstdlib>
#include <string>

#include "platform/log.h"
#include "platform/platform_bindings.h"

namespace velmora {
namespace {

constexpr char kNoSharedMemory[] = "QT_XCB_NO_MITSHM";
constexpr char kPlatform[] = "QT_QPA_PLATFORM";
// What ChooseWindowSystem set for Qt alone (a user's own settings stay).
bool g_setNoSharedMemory = false;
bool g_setPlatform = false;

}  // namespace

void ChooseWindowSystem() {
  // On X11 the window's paints go to the server as image requests, not
  // through a shared-memory segment: with the segment Qt waits for the
  // server at the start of each paint that covers the last one's area (a
  // round trip and a wake of Qt's reader thread, twice a second while the
  // prompt blinks: a fifth of the blink's processor time). A whole page
  // crosses the local socket without a measurable delay of the first paint.
  if (std::getenv(kNoSharedMemory) == nullptr) g_setNoSharedMemory = setenv(kNoSharedMemory, "1", 0) == 0;

  if (!IsWaylandSession()) return;
  const char* chosen = std::getenv(kPlatform);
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
  g_setPlatform = setenv(kPlatform, "xcb", 1) == 0;
  LogInfo(LogCategory::Ui,
          std::string("window: XWayland (DISPLAY=") + display +
              "), so that the function menus and the warning window open beside their button; "
              "QT_QPA_PLATFORM=wayland runs it natively");
}

void WindowSystemStarted() {
  // Qt has read them. The programs the driver starts (a Qt file manager or
  // terminal on a Wayland desktop would otherwise run under XWayland too)
  // get the session's environment.
  if (g_setNoSharedMemory) unsetenv(kNoSharedMemory);
  if (g_setPlatform) unsetenv(kPlatform);
  g_setNoSharedMemory = false;
  g_setPlatform = false;
}

}  // namespace velmora
