// A private login for tests that run a real desktop shell: a HOME and
// XDG folders of its own (made new per run, removed at the end), a session
// bus of its own, and every process it starts in one process group of its
// own, which the end kills and nothing else. The shell harnesses
// (GnomeShellSession, KWinSession) build on it.
//
// Not thread-safe: one thread starts and ends the session.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace velmora::testing {

using Environment = std::map<std::string, std::string>;

struct CommandResult {
  int exitCode = -1;   // -1: did not start or did not end normally
  std::string output;  // standard output
  std::string errors;  // standard error
};

class DesktopSession {
 public:
  // Makes the folders; ok() tells whether that worked.
  DesktopSession();
  // Ends the process group (SIGTERM, then SIGKILL) and removes the folders.
  ~DesktopSession();
  DesktopSession(const DesktopSession&) = delete;
  DesktopSession& operator=(const DesktopSession&) = delete;

  bool ok() const { return !root_.empty(); }

  // Starts the session bus (dbus-daemon) with the session's environment and
  // extra, exported before it starts: the bus starts dconf-service and
  // other activated services with its own environment, so a variable set
  // later would never reach them (gsettings writes would land in the real
  // home).
  bool StartBus(const Environment& extra = {});

  // Starts argv in the session's process group with its environment and
  // extra, standard output and error to log/<logName>.log. Returns the
  // process id, or -1.
  pid_t Spawn(const std::vector<std::string>& argv, const std::string& logName,
              const Environment& extra = {});

  // Whether pid (from Spawn) still runs.
  bool Running(pid_t pid);

  // Runs argv to its end with the session's environment and extra.
  CommandResult Run(const std::vector<std::string>& argv, const Environment& extra = {}) const;

  // gdbus call on the session bus: destination, object path, method
  // (interface.member) and arguments in gdbus's syntax.
  CommandResult Call(const std::string& destination, const std::string& path, const std::string& method,
                     const std::vector<std::string>& arguments = {}) const;

  // Whether name has an owner on the session bus.
  bool HasOwner(const std::string& name) const;
  // Polls HasOwner until true or the time is up; false as soon as watched
  // (a pid from Spawn, when given) ended.
  bool WaitForOwner(const std::string& name, std::chrono::milliseconds timeout, pid_t watched = -1);

  // Folders: root holds home/, run/ (XDG_RUNTIME_DIR, mode 700) and log/.
  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path home() const { return root_ / "home"; }
  std::filesystem::path runtimeDir() const { return root_ / "run"; }
  std::filesystem::path dataHome() const { return home() / ".local" / "share"; }
  // The text of log/<logName>.log so far.
  std::string Log(const std::string& logName) const;

  // HOME, the XDG folders and DBUS_SESSION_BUS_ADDRESS: what every client
  // of the session needs besides its display.
  Environment environment() const;
  const std::string& busAddress() const { return busAddress_; }

 private:
  std::vector<std::string> EnvironmentBlock(const Environment& extra) const;

  std::filesystem::path root_;
  std::string busAddress_;
  pid_t group_ = -1;
  std::vector<pid_t> children_;
};

// The programs of the list that are not on PATH, joined by ", "; empty when
// all are there.
std::string MissingPrograms(std::initializer_list<const char*> programs);

// Clears what this process took from the developer's own session (display,
// bus, desktop, the driver's input choice), so that the programs a test
// starts see the test's desktop session alone. Call before the
// application object is made.
void ForgetOuterSession();

// Takes the X authority of a shell's XWayland from its clients' environment
// into this process's, where Xlib reads it (the test's own X windows).
void UseXAuthorityOf(const Environment& clientEnvironment);

// The value of a one-value gdbus reply such as "(true,)", "(0.5,)" or
// "('text',)", unquoted; empty when the reply has another shape.
std::string GdbusValue(const std::string& reply);
// Every quoted string of a gdbus reply, unquoted, in order (the items of
// "(<['a', 'b']>,)").
std::vector<std::string> GdbusStrings(const std::string& reply);

}  // namespace velmora::testing
