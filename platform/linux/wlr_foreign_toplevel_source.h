// The focused application on a wlroots compositor (sway, Hyprland, river,
// ...): the toplevel whose state holds "activated" in the compositor's
// zwlr_foreign_toplevel_manager_v1 list, with its app_id and title. XWayland
// windows are in that list too (sway gives their WM_CLASS class as app_id),
// which is why this source goes before the X server's on such a desktop.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <thread>

#include "platform/focus_source.h"
#include "platform/linux/wake_pipe.h"

namespace velmora {

class WlrForeignToplevelSource final : public FocusSource {
 public:
  // The compositor of $WAYLAND_DISPLAY; nothing is connected until Watch.
  WlrForeignToplevelSource();
  // Stops the watching thread and closes the connection.
  ~WlrForeignToplevelSource() override;
  WlrForeignToplevelSource(const WlrForeignToplevelSource&) = delete;
  WlrForeignToplevelSource& operator=(const WlrForeignToplevelSource&) = delete;

  std::string mechanism() const override { return "the compositor's wlroots foreign-toplevel list"; }
  // false when no Wayland compositor answers or it does not offer the
  // foreign-toplevel manager. onChange runs on the source's own thread,
  // once per change of the focused application (the compositor's batch of
  // events for one focus move gives one call, not an empty one between).
  bool Watch(Callback onChange) override;

  struct Connection;

 private:
  void Run();

  std::unique_ptr<Connection> connection_;
  std::thread thread_;
  WakePipe wakePipe_;
};

}  // namespace velmora
