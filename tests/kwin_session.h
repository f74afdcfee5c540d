// A real KWin 5.27 on its virtual output, with XWayland, in a private
// session (DesktopSession), and kded5's StatusNotifier watcher for the tray.
// Start it once per test program.
//
// kded5's watcher says a StatusNotifier host is registered even without the
// panel, so Qt puts its tray icon on the bus; a test calls the items'
// Activate as the panel's click does.
//
// The virtual backend has no input devices: KWin's input device objects
// (the pointer speed) do not exist here.
#pragma once

#include <QDBusConnection>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/desktop_session.h"

namespace velmora::testing {

struct KWinWindow {
  std::string id;  // the window's id in KWin's window runner, for ActivateWindow
  std::string caption;
};

class KWinSession {
 public:
  static constexpr char kWaylandDisplay[] = "wl-velmora";

  KWinSession();
  ~KWinSession();
  KWinSession(const KWinSession&) = delete;
  KWinSession& operator=(const KWinSession&) = delete;

  // Empty when everything the session needs is installed; else what is
  // missing, for the skip message.
  static std::string MissingComponents();

  // Starts the bus, KWin with XWayland and kded5 with the StatusNotifier
  // watcher, and waits until all are on the bus.
  // Needs a QCoreApplication. On failure, error says why, with the logs.
  bool Start(std::string& error);

  DesktopSession& session() { return session_; }

  // What a client of the session needs, as in a Plasma Wayland session:
  // the session's environment, WAYLAND_DISPLAY, DISPLAY (and XAUTHORITY when
  // XWayland uses one) of XWayland, XDG_SESSION_TYPE and XDG_CURRENT_DESKTOP.
  // An X11 client sets QT_QPA_PLATFORM=xcb besides.
  Environment clientEnvironment() const;
  const std::string& x11Display() const { return display_; }

  // The windows KWin's window runner finds for query (a caption's or a
  // resource class's beginning); nothing when KWin did not answer.
  std::optional<std::vector<KWinWindow>> Windows(const std::string& query) const;
  // Activates a window found by Windows.
  bool ActivateWindow(const std::string& id) const;
  // The items registered with the StatusNotifier watcher.
  std::vector<std::string> TrayItems() const;

  std::string log() const;

 private:
  DesktopSession session_;
  std::string display_;
  std::string xauthority_;
  std::unique_ptr<QDBusConnection> bus_;
};

}  // namespace velmora::testing
