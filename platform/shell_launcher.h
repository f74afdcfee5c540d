// The desktop actions a button can ask for. Implementations start programs
// directly with an argument vector (never through a shell), detached, and
// give up silently when nothing suitable is installed.
#pragma once

namespace velmora {

class ShellLauncher {
 public:
  virtual ~ShellLauncher() = default;

  // Called from the action executor's thread; each returns at once and reports
  // nothing (a program that cannot be started is not an error to the user).
  virtual void OpenComputerFolder() = 0;
  // Also the executor's thread, but it may take a few seconds, and it says
  // whether the session was locked: a screen left open when the user asked
  // for a lock is something the user must be told.
  virtual bool LockSession() = 0;
  virtual void StartCalculator() = 0;
  virtual void StartTerminal() = 0;
};

}  // namespace velmora
