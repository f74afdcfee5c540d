#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/focus_sources.h"
#include "platform/log.h"
#include "platform/platform_bindings.h"

#if VELMORA_WITH_X11
#include "platform/linux/wlr_foreign_toplevel_source.h"
#include "platform/linux/x11_focus_source.h"
#endif

namespace velmora {
namespace {

// The sources that may tell this desktop's focus, in the order they are
// tried. The compositors' own sources (a KWin script, a GNOME Shell
// extension, wlroots' foreign-toplevel protocol) join before X11.
std::vector<std::unique_ptr<FocusSource>> FocusSourcesOfThisDesktop() {
  std::vector<std::unique_ptr<FocusSource>> sources;
#if VELMORA_WITH_X11
  // sway, Hyprland, river...: a Wayland compositor that offers the
  // foreign-toplevel protocol (the others refuse its Watch).
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (wayland != nullptr && *wayland != '\0') sources.push_back(std::make_unique<WlrForeignToplevelSource>());
  // On a Wayland desktop the X server knows XWayland's windows only, and
  // would report the desktop itself whenever a native window is in front:
  // worse than no source, since the rules would seem to work.
  const char* display = std::getenv("DISPLAY");
  if (display != nullptr && *display != '\0' && !IsWaylandSession()) {
    sources.push_back(std::make_unique<X11FocusSource>());
  }
#endif
  return sources;
}

}  // namespace

std::unique_ptr<FocusSource> WatchFocus(const FocusSource::Callback& onChange,
                                        std::vector<std::unique_ptr<FocusSource>> before) {
  std::vector<std::unique_ptr<FocusSource>> sources = std::move(before);
  for (std::unique_ptr<FocusSource>& source : FocusSourcesOfThisDesktop())
    sources.push_back(std::move(source));
  for (std::unique_ptr<FocusSource>& source : sources) {
    if (source->Watch(onChange)) {
      LogInfo(LogCategory::Platform, "application in front: " + source->mechanism());
      return std::move(source);
    }
  }
  LogInfo(LogCategory::Platform,
          "application in front: no source on this desktop; application slots follow "
          "only what SetActiveApplication reports");
  return nullptr;
}

std::string ProcessExecutable(uint32_t pid) {
  if (pid == 0) return {};
  const std::string link = "/proc/" + std::to_string(pid) + "/exe";
  std::string path(4096, '\0');
  const ssize_t length = readlink(link.c_str(), path.data(), path.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) return {};
  path.resize(static_cast<std::size_t>(length));
  // An executable replaced since the process started (an update) still
  // names the program it was.
  constexpr std::string_view kDeleted = " (deleted)";
  if (path.ends_with(kDeleted)) path.resize(path.size() - kDeleted.size());
  return path;
}

}  // namespace velmora
