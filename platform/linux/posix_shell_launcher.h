// The desktop actions on Linux: each is a chain of commands that Linux
// desktops provide, and the first whose program is installed is started,
// detached, with an argument vector (no shell); the lock goes on down its
// chain while a way fails.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shell_launcher.h"

namespace velmora {

// What the launcher takes from the environment, read once when it is made.
struct ShellEnvironment {
  std::string path;  // the PATH variable; unset gives /usr/local/bin:/usr/bin:/bin
  std::string home;  // the HOME variable; empty when unset

  static ShellEnvironment FromProcess();
};

// One way of performing an action: argv[0] is a program name looked up on
// PATH, the rest its arguments.
struct ShellCommand {
  std::vector<std::string> argv;
};

// The chains, in order of preference.
// The computer/drives view of the file managers that have one, else the home
// folder (nothing of the home folder when `home` is empty).
std::vector<ShellCommand> ComputerFolderCommands(const std::string& home);
std::vector<ShellCommand> LockSessionCommands();
std::vector<ShellCommand> CalculatorCommands();
std::vector<ShellCommand> TerminalCommands();

// The absolute path of the executable regular file `name` in the first folder
// of `pathVariable` that has one. Empty and relative folders are skipped, so
// that nothing is ever started from the current folder; a name with a slash
// is never looked up.
std::optional<std::string> FindOnPath(std::string_view name, std::string_view pathVariable);

// A command with its program found: `program` is what is executed, `argv` is
// passed to it unchanged.
struct ResolvedCommand {
  std::string program;
  std::vector<std::string> argv;
};

// The first command of `chain` whose program FindOnPath finds.
std::optional<ResolvedCommand> ResolveCommand(const std::vector<ShellCommand>& chain,
                                              std::string_view pathVariable);

// Starts `program` with `argv` and the process's environment, detached: in a
// session of its own, standard input from /dev/null, no descriptor of ours
// beyond standard output and error, and reaped by a thread of its own when it
// ends, so no zombie stays. Returns the child's pid, or -1 when it could not
// be started. Any thread.
pid_t SpawnDetached(const std::string& program, const std::vector<std::string>& argv);

// How a program run to its end ended.
struct RunResult {
  enum Outcome { kNotStarted, kExited, kKilled, kStillRunning } outcome;
  int status;  // the exit status (kExited) or the signal (kKilled)
};

// Starts `program` as SpawnDetached does and waits up to `timeout` for its
// end. A program still running then is left to run (and reaped when it
// ends). Any thread; blocks the caller.
RunResult RunAndWait(const std::string& program, const std::vector<std::string>& argv,
                     std::chrono::milliseconds timeout);

// Starts `program` as SpawnDetached does, its standard output read, and
// waits up to `timeout` for its end. Its output when it exited with status 0;
// nothing when it failed, ran too long (it is then asked to end) or wrote
// more than a few kB. Any thread; blocks the caller.
std::optional<std::string> RunAndRead(const std::string& program, const std::vector<std::string>& argv,
                                      std::chrono::milliseconds timeout);

class PosixShellLauncher final : public ShellLauncher {
 public:
  using SpawnFunction = std::function<void(const std::string& program, const std::vector<std::string>& argv)>;

  // `spawn` starts a resolved command; the default is SpawnDetached.
  explicit PosixShellLauncher(ShellEnvironment environment = ShellEnvironment::FromProcess(),
                              SpawnFunction spawn = {});

  // Action executor's thread. Each resolves its chain and starts the first
  // installed command; nothing happens when none is installed. LockSession
  // instead runs the installed lockers in turn, each to its end, until one
  // succeeds (exit status 0), and logs which one did; `spawn` is not used
  // for it. A way that only asks logind counts once the session shows as
  // locked (logind's LockedHint, or the session's screen saver active)
  // within a few seconds. False when no way locked.
  void OpenComputerFolder() override;
  bool LockSession() override;
  void StartCalculator() override;
  void StartTerminal() override;

 private:
  void Launch(const std::vector<ShellCommand>& chain);
  // Whether logind or the session's screen saver says the screen is locked.
  bool SessionLooksLocked() const;

  const ShellEnvironment environment_;
  const SpawnFunction spawn_;
};

}  // namespace velmora
