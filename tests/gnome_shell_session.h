// A real GNOME Shell 43, headless on Wayland, in a private session
// (DesktopSession): a stand-in system bus (the shell aborts without one),
// the AppIndicator extension as the StatusNotifier host, and the tests' own
// control extension (tests/desktop/gnome-shell-control/), which lists and
// activates windows (the headless shell has no input devices) and reads the
// settings as the shell sees them. Start it once per test program.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/desktop_session.h"

namespace velmora::testing {

struct ShellWindow {
  std::string wmClass;  // a Qt 6 window's is its QGuiApplication::desktopFileName
  std::string title;
  int pid = -1;
  bool focus = false;
  bool minimized = false;
  bool showing = false;  // mapped and not minimised
  int x = 0;             // the frame on the screen
  int y = 0;
  int width = 0;
  int height = 0;
};

class GnomeShellSession {
 public:
  static constexpr char kWaylandDisplay[] = "wl-velmora";
  static constexpr char kControlExtension[] = "velmora-test-control@velmora.org";
  static constexpr char kTrayExtension[] = "ubuntu-appindicators@ubuntu.com";

  // Empty when everything the session needs is installed; else what is
  // missing, for the skip message.
  static std::string MissingComponents();

  // Starts the buses and the shell and waits until the shell, the control
  // extension and the StatusNotifier watcher are on the bus; with xwayland,
  // until the shell's XWayland is up too (as in a GNOME session, where
  // DISPLAY is set and X11 clients run beside Wayland ones). On failure,
  // error says why, with the shell's log.
  // extensions: folders of further extensions (each named by its uuid),
  // installed into the session's data folder and enabled before the start.
  bool Start(std::string& error, bool xwayland = false,
             const std::vector<std::filesystem::path>& extensions = {});

  DesktopSession& session() { return session_; }

  // What a client of the shell needs: the session's environment,
  // WAYLAND_DISPLAY, XDG_SESSION_TYPE and XDG_CURRENT_DESKTOP; DISPLAY and
  // XAUTHORITY of XWayland when the shell runs it.
  Environment clientEnvironment() const;

  // The shell's windows; nothing when the control object did not answer.
  std::optional<std::vector<ShellWindow>> Windows(bool* overviewShown = nullptr) const;
  // The first window of that class, if the shell has one. A program's
  // windows share their class: WindowTitled tells them apart.
  std::optional<ShellWindow> Window(const std::string& wmClass) const;
  std::optional<ShellWindow> WindowTitled(const std::string& title) const;
  // Activates the first window of that class (or title) as a click would;
  // false when there is none.
  bool Activate(const std::string& wmClass) const;
  bool ActivateTitled(const std::string& title) const;
  // A left click at a point of the screen, through a virtual pointer of the
  // shell's seat.
  bool Click(int x, int y) const;
  // org.gnome.desktop.peripherals.mouse speed as the shell reads it.
  std::optional<double> MouseSpeed() const;
  // A PNG of the whole screen through the shell's own screenshot interface.
  bool Screenshot(const std::filesystem::path& png) const;
  // The items registered with the StatusNotifier watcher ("bus name/path"
  // or "bus name", as the extension keeps them).
  std::vector<std::string> TrayItems() const;

  std::string log() const { return session_.Log("gnome-shell"); }

 private:
  DesktopSession session_;
  pid_t shell_ = -1;
  std::string display_;
  std::string xauthority_;
};

}  // namespace velmora::testing
