/*
 * Brings up a headless GNOME Shell on private buses for tests, then asks it about windows, pointer
 * speed and tray items over D-Bus. Start has to succeed first: it starts the buses, installs and
 * enables the extensions, spawns the shell and polls until its services answer. The query methods
 * go through session_.Call, which gives back gdbus text and an exit code, and turn a failed call
 * into an empty or false result. What Start learns of XWayland reaches clients through
 * clientEnvironment.
 */
#include "tests/gnome_shell_session.h"

#include <unistd.h>

#include <nlohmann/json.hpp>
#include <thread>

namespace velmora::testing {
namespace {

namespace fs = std::filesystem;

constexpr char kShellName[] = "org.gnome.Shell";
constexpr char kControlPath[] = "/org/velmora/TestShell";
constexpr char kControlInterface[] = "org.velmora.TestShell";
constexpr char kWatcherName[] = "org.kde.StatusNotifierWatcher";
// Up in 1-3 s here, up to 8 s on a loaded machine; more under sanitizers.
constexpr std::chrono::seconds kShellStartTimeout{60};
constexpr std::chrono::seconds kExtensionTimeout{20};

std::string Method(const char* member) {
  return std::string(kControlInterface) + "." + member;
}

}  // namespace

std::string GnomeShellSession::MissingComponents() {
  std::string missing = MissingPrograms({"gnome-shell", "dbus-daemon", "gdbus", "gsettings"});
  if (!fs::exists(fs::path("/usr/share/gnome-shell/extensions") / kTrayExtension))
    missing += std::string(missing.empty() ? "" : ", ") + "gnome-shell-extension-appindicator";
  return missing;
}

Environment GnomeShellSession::clientEnvironment() const {
  Environment env = session_.environment();
  env["WAYLAND_DISPLAY"] = kWaylandDisplay;
  env["XDG_SESSION_TYPE"] = "wayland";
  env["XDG_CURRENT_DESKTOP"] = "GNOME";
  if (!display_.empty()) env["DISPLAY"] = display_;
  if (!xauthority_.empty()) env["XAUTHORITY"] = xauthority_;
  return env;
}

bool GnomeShellSession::Start(std::string& error, bool xwayland, const std::vector<fs::path>& extensions) {
  if (!session_.ok()) {
    error = "no private session folder";
    return false;
  }
  const Environment desktop{{"XDG_SESSION_TYPE", "wayland"}, {"XDG_CURRENT_DESKTOP", "GNOME"}};
  if (!session_.StartBus(desktop)) {
    error = "the session bus did not start: " + session_.Log("session-bus");
    return false;
  }
  const fs::path systemBus = session_.runtimeDir() / "system-bus";
  // A plain session-type daemon plays the system bus, on a socket of its own in the session's
  // runtime folder. --nofork keeps the daemon under the spawned pid, which the wait below watches.
  const pid_t standIn = session_.Spawn(
      {"dbus-daemon", "--session", "--nofork", "--address=unix:path=" + systemBus.string()}, "system-bus");
  // At most 250 waits of 20 ms, about 5 s; a daemon that exits early ends the wait at once, and
  // the socket check after the loop decides.
  for (int i = 0; i < 250 && !fs::exists(systemBus) && session_.Running(standIn); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (!fs::exists(systemBus)) {
    error = "the stand-in system bus did not start: " + session_.Log("system-bus");
    return false;
  }

  std::error_code copyError;
  const fs::path installed = session_.dataHome() / "gnome-shell" / "extensions";
  fs::create_directories(installed, copyError);
  fs::copy(fs::path(VELMORA_SOURCE_DIR) / "tests/desktop/gnome-shell-control", installed / kControlExtension,
           fs::copy_options::recursive, copyError);
  if (copyError) {
    error = "cannot install the control extension: " + copyError.message();
    return false;
  }
  // GVariant text for an array of strings, built piece by piece; a further folder foo adds , 'foo'
  // before the closing bracket.
  std::string enabled = std::string("['") + kControlExtension + "', '" + kTrayExtension + "'";
  for (const fs::path& extension : extensions) {
    // The folder's name becomes the extension's name in the enabled list, so the path must not end
    // in a slash: filename() would then be empty.
    fs::copy(extension, installed / extension.filename(), fs::copy_options::recursive, copyError);
    if (copyError) {
      error = "cannot install " + extension.string() + ": " + copyError.message();
      return false;
    }
    enabled += ", '" + extension.filename().string() + "'";
  }
  enabled += "]";
  // Through the real dconf of the private session, before the shell reads it.
  const CommandResult set =
      session_.Run({"gsettings", "set", "org.gnome.shell", "enabled-extensions", enabled});
  if (set.exitCode != 0) {
    error = "gsettings could not enable the extensions: " + set.errors;
    return false;
  }

  Environment shellEnv = desktop;
  shellEnv["DBUS_SYSTEM_BUS_ADDRESS"] = "unix:path=" + systemBus.string();
  std::vector<std::string> shellArgs{"gnome-shell", "--headless",
                                     "--wayland",   "--virtual-monitor",
                                     "1280x800",    std::string("--wayland-display=") + kWaylandDisplay};
  if (xwayland) {
    // Mutter makes the X sockets' folder 1755 when it makes it, and then
    // cannot use it; the one every X server shares is 1777.
    const fs::path sockets = "/tmp/.X11-unix";
    std::error_code folderError;
    // create_directory returns true only when it made the folder, so the mode of one that was
    // already there is not touched. The mode is set separately because the umask cuts the one
    // given at creation.
    if (fs::create_directory(sockets, folderError))
      fs::permissions(sockets, fs::perms::all | fs::perms::sticky_bit, folderError);
    // Checks the result whoever made the folder: 1777 gives others rwx and passes, 1755 gives them
    // r-x and stops the start here.
    if ((fs::status(sockets, folderError).permissions() & fs::perms::others_all) != fs::perms::others_all) {
      error = "XWayland needs /tmp/.X11-unix writable by all (mode 1777)";
      return false;
    }
  } else {
    shellArgs.push_back("--no-x11");
  }
  shell_ = session_.Spawn(shellArgs, "gnome-shell", shellEnv);
  if (!session_.WaitForOwner(kShellName, kShellStartTimeout, shell_)) {
    error = "GNOME Shell did not come up:\n" + log();
    return false;
  }
  // One deadline for both loops below: time spent on the extensions is taken from the 20 s
  // XWayland gets.
  const auto deadline = std::chrono::steady_clock::now() + kExtensionTimeout;
  // Tests whether the control object answered, not whether there are windows: an empty list is
  // still a value and passes.
  while (!Windows() || !session_.HasOwner(kWatcherName)) {
    if (std::chrono::steady_clock::now() > deadline || !session_.Running(shell_)) {
      error = std::string("the shell's extensions did not come up (control object: ") +
              (Windows() ? "yes" : "no") +
              ", StatusNotifier watcher: " + (session_.HasOwner(kWatcherName) ? "yes" : "no") + "):\n" +
              log();
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  while (xwayland && display_.empty()) {
    const std::vector<std::string> values =
        GdbusStrings(session_.Call(kShellName, kControlPath, Method("XDisplay")).output);
    // An empty display name counts as not ready yet, so the call is repeated. The authority may be
    // empty; clientEnvironment then does not set XAUTHORITY.
    if (values.size() == 2 && !values[0].empty()) {
      display_ = values[0];
      xauthority_ = values[1];
    } else if (std::chrono::steady_clock::now() > deadline || !session_.Running(shell_)) {
      error = "the shell's XWayland did not come up:\n" + log();
      return false;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  return true;
}

std::optional<std::vector<ShellWindow>> GnomeShellSession::Windows(bool* overviewShown) const {
  const CommandResult reply = session_.Call(kShellName, kControlPath, Method("Windows"));
  if (reply.exitCode != 0) return std::nullopt;
  // With exceptions turned off, text that is not JSON gives a discarded value, which is_object
  // rejects on the next line, so such a reply ends as nullopt.
  const nlohmann::json state = nlohmann::json::parse(GdbusValue(reply.output), nullptr, false);
  if (!state.is_object() || !state.contains("windows")) return std::nullopt;
  // Written only once the reply has proved usable; on nullopt the caller's variable keeps its old
  // value.
  if (overviewShown != nullptr) *overviewShown = state.value("overview", false);
  std::vector<ShellWindow> windows;
  for (const nlohmann::json& w : state["windows"]) {
    windows.push_back(ShellWindow{w.value("wmClass", ""), w.value("title", ""), w.value("pid", -1),
                                  w.value("focus", false), w.value("minimized", false),
                                  w.value("showing", false), w.value("x", 0), w.value("y", 0),
                                  w.value("width", 0), w.value("height", 0)});
  }
  return windows;
}

std::optional<ShellWindow> GnomeShellSession::Window(const std::string& wmClass) const {
  if (const auto windows = Windows())
    for (const ShellWindow& window : *windows)
      if (window.wmClass == wmClass) return window;
  return std::nullopt;
}

std::optional<ShellWindow> GnomeShellSession::WindowTitled(const std::string& title) const {
  if (const auto windows = Windows())
    for (const ShellWindow& window : *windows)
      if (window.title == title) return window;
  return std::nullopt;
}

bool GnomeShellSession::Activate(const std::string& wmClass) const {
  const CommandResult reply = session_.Call(kShellName, kControlPath, Method("Activate"), {wmClass});
  return reply.exitCode == 0 && GdbusValue(reply.output) == "true";
}

bool GnomeShellSession::ActivateTitled(const std::string& title) const {
  // gdbus reads its arguments as GVariant text: a title is quoted.
  std::string quoted = "'";
  for (const char c : title) {
    // Keeps a quote or backslash in the title from ending or changing the literal: It's is sent as
    // 'It\'s'.
    if (c == '\'' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += "'";
  const CommandResult reply = session_.Call(kShellName, kControlPath, Method("ActivateTitled"), {quoted});
  return reply.exitCode == 0 && GdbusValue(reply.output) == "true";
}

// Sends the coordinates as floating-point literals, 640 as 640.0. True means the call succeeded,
// not that a window took the click.
bool GnomeShellSession::Click(int x, int y) const {
  return session_
             .Call(kShellName, kControlPath, Method("Click"),
                   {std::to_string(x) + ".0", std::to_string(y) + ".0"})
             .exitCode == 0;
}

std::optional<double> GnomeShellSession::MouseSpeed() const {
  const CommandResult reply = session_.Call(kShellName, kControlPath, Method("MouseSpeed"));
  if (reply.exitCode != 0) return std::nullopt;
  try {
    // stod throws when the text does not start with a number or the number is out of range; both
    // become nullopt.
    return std::stod(GdbusValue(reply.output));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

bool GnomeShellSession::Screenshot(const fs::path& png) const {
  const CommandResult reply =
      session_.Call("org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot",
                    "org.gnome.Shell.Screenshot.Screenshot", {"false", "false", png.string()});
  // The reply is a tuple printed as text whose first member is the success flag, so the test is on
  // its start; the file must exist as well.
  return reply.exitCode == 0 && reply.output.rfind("(true,", 0) == 0 && fs::exists(png);
}

std::vector<std::string> GnomeShellSession::TrayItems() const {
  const CommandResult reply =
      session_.Call(kWatcherName, "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties.Get",
                    {kWatcherName, "RegisteredStatusNotifierItems"});
  // A failed call looks the same as a tray without items; Start has already waited for the
  // watcher's name.
  if (reply.exitCode != 0) return {};
  return GdbusStrings(reply.output);
}

}  // namespace velmora::testing
