// The focused application on GNOME Shell (Wayland and X11): the driver's
// GNOME Shell extension (velmora-focus@velmora.org, installed under
// share/gnome-shell/extensions/) reports the focus window's wm_class,
// instance, title and pid to the driver's FocusReportReceiver on each
// focus and title change. The user enables the extension once; on GNOME on
// Wayland, where nothing else can tell the window in front, the log says so
// when it is not enabled, with the command that enables it.
//
// Lives on the thread of the connection's event loop (the main thread);
// the callback runs there.
#pragma once

#include <QDBusConnection>
#include <memory>
#include <string>

#include "platform/focus_source.h"

namespace velmora {

class FocusReportReceiver;

class GnomeShellFocusSource final : public FocusSource {
 public:
  static constexpr char kExtensionUuid[] = "velmora-focus@velmora.org";

  // bus: the driver's session-bus connection, which owns
  // org.velmora.Driver1. waylandSession: whether the session is GNOME on
  // Wayland (XDG_SESSION_TYPE), where a disabled extension leaves the
  // driver no other way to see the focus.
  GnomeShellFocusSource(QDBusConnection bus, bool waylandSession);
  ~GnomeShellFocusSource() override;
  GnomeShellFocusSource(const GnomeShellFocusSource&) = delete;
  GnomeShellFocusSource& operator=(const GnomeShellFocusSource&) = delete;

  std::string mechanism() const override {
    return std::string("the driver's GNOME Shell extension (") + kExtensionUuid + ")";
  }
  // false when GNOME Shell is not on the bus; on X11, also when the
  // extension is not enabled (the X server's source then does the work).
  // On Wayland with the extension not enabled: true, the log says how to
  // enable it, and reports come once the user does.
  bool Watch(Callback onChange) override;
  // The enabling command while the extension does not run on Wayland.
  std::string setupCommand() const override { return setupCommand_; }

 private:
  QDBusConnection bus_;
  const bool waylandSession_;
  std::unique_ptr<FocusReportReceiver> receiver_;
  std::string setupCommand_;
};

}  // namespace velmora
