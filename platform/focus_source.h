// The application in front on the desktop, for application slots: the
// mouse follows the program the user works in. Each desktop tells it its
// own way (the X server's _NET_ACTIVE_WINDOW, a KWin script, a GNOME Shell
// extension, wlroots' foreign-toplevel protocol, a user's script over the
// driver's D-Bus service); each way is a FocusSource, chosen at run time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace velmora {

struct FocusedApplication {
  // Wayland's app_id, X11's WM_CLASS class (the instance in instanceName),
  // KWin's resource class, GNOME's wm_class; as the desktop gives it.
  std::string appId;
  std::string instanceName;
  std::string title;
  // 0 where the source cannot tell (a Wayland client, a remote X client).
  uint32_t pid = 0;

  bool operator==(const FocusedApplication&) const = default;
};

class FocusSource {
 public:
  // Called on the source's own thread (or the thread the source documents):
  // keep it short, do no window work. An empty FocusedApplication (no appId,
  // no title) means no window has the focus (the desktop itself).
  using Callback = std::function<void(const FocusedApplication&)>;

  virtual ~FocusSource() = default;

  // How the source learns the focus, for the log and the rules dialog
  // ("the X server's _NET_ACTIVE_WINDOW").
  virtual std::string mechanism() const = 0;

  // After Watch: the command the user runs to make a source that sees
  // nothing yet work (a desktop extension to enable); "" when it works.
  virtual std::string setupCommand() const { return {}; }

  // Starts following focus changes: the window in front now, then each
  // change (a new window in front, its title changed), passed to onChange
  // until the source is destroyed. Event-driven: no wake-up while the focus
  // stays. false (and onChange never called) when this source's desktop
  // does not run here. Call at most once; destroying the source stops it.
  virtual bool Watch(Callback onChange) = 0;
};

}  // namespace velmora
