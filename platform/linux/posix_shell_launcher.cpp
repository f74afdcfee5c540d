#include "platform/linux/posix_shell_launcher.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "platform/log.h"

namespace velmora {
namespace {

// The system's program folders, for a process started without PATH.
constexpr char kDefaultPath[] = "/usr/local/bin:/usr/bin:/bin";
constexpr int kFirstInheritedDescriptorToClose = 3;
// How often a program run to its end is looked at, and how long a locker may
// take: the lock asks a running service and returns at once.
constexpr std::chrono::milliseconds kRunPoll{5};
constexpr std::chrono::milliseconds kLockerTimeout{5000};
// logind's Lock only emits a signal, which a session's locker acts on (GNOME
// and KDE lock within a second); how long the lock is looked for after it,
// and how often.
constexpr std::chrono::milliseconds kLockedWithin{3000};
constexpr std::chrono::milliseconds kLockedPoll{250};
constexpr std::chrono::milliseconds kQueryTimeout{1000};
constexpr std::size_t kLongestAnswer = 4096;

void WaitFor(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

ShellEnvironment ShellEnvironment::FromProcess() {
  ShellEnvironment environment;
  const char* path = std::getenv("PATH");
  environment.path = path != nullptr ? path : kDefaultPath;
  const char* home = std::getenv("HOME");
  if (home != nullptr) environment.home = home;
  return environment;
}

std::vector<ShellCommand> ComputerFolderCommands(const std::string& home) {
  // GNOME's Files shows drives and volumes under "Other Locations"; Nemo,
  // Caja and Thunar have a computer:/// view of their own. Dolphin has no
  // such view and opens the home folder through xdg-open on KDE.
  std::vector<ShellCommand> chain = {
      {{"nautilus", "--new-window", "other-locations:///"}},
      {{"nemo", "computer:///"}},
      {{"caja", "computer:///"}},
      {{"thunar", "computer:///"}},
  };
  if (!home.empty()) {
    chain.push_back({{"xdg-open", home}});
    chain.push_back({{"gio", "open", home}});
  }
  return chain;
}

std::vector<ShellCommand> LockSessionCommands() {
  // logind first: it locks whatever locker the session runs. The "auto"
  // session is the caller's own, or the user's graphical session when the
  // driver runs outside one (a user service); loginctl asks for the caller's
  // only. Then the freedesktop screensaver, then the desktops' own lockers.
  return {
      {{"dbus-send", "--system", "--print-reply", "--dest=org.freedesktop.login1",
        "/org/freedesktop/login1/session/auto", "org.freedesktop.login1.Session.Lock"}},
      {{"loginctl", "lock-session"}},
      {{"xdg-screensaver", "lock"}},
      {{"gnome-screensaver-command", "--lock"}},
      {{"cinnamon-screensaver-command", "--lock"}},
      {{"mate-screensaver-command", "--lock"}},
      {{"xflock4"}},
      {{"light-locker-command", "--lock"}},
      {{"dm-tool", "lock"}},
      {{"xscreensaver-command", "-lock"}},
  };
}

std::vector<ShellCommand> CalculatorCommands() {
  return {
      {{"gnome-calculator"}}, {{"kcalc"}},         {{"mate-calc"}},
      {{"galculator"}},       {{"qalculate-gtk"}}, {{"xcalc"}},
  };
}

std::vector<ShellCommand> TerminalCommands() {
  return {
      {{"x-terminal-emulator"}}, {{"gnome-terminal"}}, {{"konsole"}}, {{"xfce4-terminal"}}, {{"xterm"}},
  };
}

std::optional<std::string> FindOnPath(std::string_view name, std::string_view pathVariable) {
  if (name.empty() || name.find('/') != std::string_view::npos) return std::nullopt;
  std::size_t begin = 0;
  while (begin <= pathVariable.size()) {
    std::size_t end = pathVariable.find(':', begin);
    if (end == std::string_view::npos) end = pathVariable.size();
    const std::string_view folder = pathVariable.substr(begin, end - begin);
    begin = end + 1;
    if (folder.empty() || folder.front() != '/') continue;
    std::string candidate(folder);
    if (candidate.back() != '/') candidate += '/';
    candidate += name;
    struct stat info {};
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
  }
  return std::nullopt;
}

std::optional<ResolvedCommand> ResolveCommand(const std::vector<ShellCommand>& chain,
                                              std::string_view pathVariable) {
  for (const ShellCommand& command : chain) {
    if (command.argv.empty()) continue;
    if (std::optional<std::string> program = FindOnPath(command.argv.front(), pathVariable)) {
      return ResolvedCommand{std::move(*program), command.argv};
    }
  }
  return std::nullopt;
}

namespace {

// Starts `program` in a session of its own, standard input from /dev/null,
// no descriptor of ours beyond standard output and error (standard output
// to `output` where that is given). -1 on failure.
pid_t Spawn(const std::string& program, const std::vector<std::string>& argv, int output = -1) {
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  if (posix_spawn_file_actions_init(&actions) != 0) return -1;
  if (posix_spawnattr_init(&attributes) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return -1;
  }
  // The program must not hold the mouse's device handles, the X connections
  // or anything else of ours, nor read our standard input.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (output >= 0) posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
  posix_spawn_file_actions_addclosefrom_np(&actions, kFirstInheritedDescriptorToClose);
  // Its own session: it outlives us and gets no signal meant for our
  // terminal. Signals ignored or blocked by the driver's threads go back to
  // their defaults.
  sigset_t none;
  sigemptyset(&none);
  sigset_t all;
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t pid = -1;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, &attributes, args.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// Reaps pid on a thread of its own when it ends, so no zombie stays.
void ReapWhenDone(pid_t pid) {
  try {
    std::thread(WaitFor, pid).detach();
  } catch (const std::system_error&) {
    // No thread to spare: the child becomes a zombie when it ends, reaped
    // when the driver ends. Better than not starting it.
  }
}

// The ways that only ask logind, which passes the request on to whatever
// locker listens (perhaps none) and succeeds all the same.
bool OnlyAsksLogind(const ShellCommand& command) {
  return command.argv.front() == "dbus-send" || command.argv.front() == "loginctl";
}

std::string Joined(const std::vector<std::string>& argv) {
  std::string text;
  for (const std::string& arg : argv) text += (text.empty() ? "" : " ") + arg;
  return text;
}

}  // namespace

pid_t SpawnDetached(const std::string& program, const std::vector<std::string>& argv) {
  const pid_t pid = Spawn(program, argv);
  // A calculator or terminal runs for as long as the user keeps it, so the
  // wait for it cannot be on the caller's thread.
  if (pid > 0) ReapWhenDone(pid);
  return pid;
}

RunResult RunAndWait(const std::string& program, const std::vector<std::string>& argv,
                     std::chrono::milliseconds timeout) {
  const pid_t pid = Spawn(program, argv);
  if (pid <= 0) return {RunResult::kNotStarted, 0};
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      if (WIFEXITED(status)) return {RunResult::kExited, WEXITSTATUS(status)};
      return {RunResult::kKilled, WIFSIGNALED(status) ? WTERMSIG(status) : 0};
    }
    if (done < 0 && errno != EINTR) return {RunResult::kNotStarted, 0};
    if (std::chrono::steady_clock::now() >= deadline) {
      ReapWhenDone(pid);
      return {RunResult::kStillRunning, 0};
    }
    std::this_thread::sleep_for(kRunPoll);
  }
}

std::optional<std::string> RunAndRead(const std::string& program, const std::vector<std::string>& argv,
                                      std::chrono::milliseconds timeout) {
  int pipe[2];
  if (pipe2(pipe, O_CLOEXEC) != 0) return std::nullopt;
  const pid_t pid = Spawn(program, argv, pipe[1]);
  close(pipe[1]);
  if (pid <= 0) {
    close(pipe[0]);
    return std::nullopt;
  }
  std::string answer;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  bool ended = false;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd readable{pipe[0], POLLIN, 0};
    const int ready = poll(&readable, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buffer[512];
    const ssize_t n = read(pipe[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ended = true;
      break;
    }
    answer.append(buffer, static_cast<std::size_t>(n));
    if (answer.size() > kLongestAnswer) break;
  }
  close(pipe[0]);
  int status = 0;
  if (ended) {
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return answer;
    return std::nullopt;
  }
  // Still running past its time, or answering without end: asked to end,
  // and reaped when it does.
  kill(pid, SIGTERM);
  ReapWhenDone(pid);
  return std::nullopt;
}

PosixShellLauncher::PosixShellLauncher(ShellEnvironment environment, SpawnFunction spawn)
    : environment_(std::move(environment)), spawn_(std::move(spawn)) {}

void PosixShellLauncher::OpenComputerFolder() {
  Launch(ComputerFolderCommands(environment_.home));
}
bool PosixShellLauncher::SessionLooksLocked() const {
  // logind's hint, which GNOME's and KDE's lockers set, and the freedesktop
  // screen saver of the session, which other lockers provide.
  const std::vector<std::vector<std::string>> queries = {
      {"dbus-send", "--system", "--print-reply=literal", "--dest=org.freedesktop.login1",
       "/org/freedesktop/login1/session/auto", "org.freedesktop.DBus.Properties.Get",
       "string:org.freedesktop.login1.Session", "string:LockedHint"},
      {"dbus-send", "--session", "--print-reply=literal", "--dest=org.freedesktop.ScreenSaver",
       "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver.GetActive"},
  };
  const std::optional<std::string> program = FindOnPath("dbus-send", environment_.path);
  if (!program) return false;
  for (const std::vector<std::string>& query : queries) {
    const std::optional<std::string> answer = RunAndRead(*program, query, kQueryTimeout);
    if (answer && answer->find("boolean true") != std::string::npos) return true;
  }
  return false;
}

bool PosixShellLauncher::LockSession() {
  // Each way is tried until one works: a locker may be installed and still
  // fail, as loginctl does outside a logind session.
  for (const ShellCommand& command : LockSessionCommands()) {
    const std::optional<std::string> program = FindOnPath(command.argv.front(), environment_.path);
    if (!program) continue;
    const RunResult result = RunAndWait(*program, command.argv, kLockerTimeout);
    bool asked = false;
    switch (result.outcome) {
      case RunResult::kExited:
        asked = result.status == 0;
        if (!asked)
          LogDebug(LogCategory::Platform, "could not lock with " + Joined(command.argv) + ": exit status " +
                                              std::to_string(result.status));
        break;
      case RunResult::kStillRunning:
        // A locker that stays in the foreground is locking.
        LogInfo(LogCategory::Platform, "session locked with: " + Joined(command.argv) + " (still running)");
        return true;
      case RunResult::kKilled:
        LogDebug(LogCategory::Platform,
                 "could not lock with " + Joined(command.argv) + ": signal " + std::to_string(result.status));
        break;
      case RunResult::kNotStarted: LogDebug(LogCategory::Platform, "could not start " + *program); break;
    }
    if (!asked) continue;
    if (!OnlyAsksLogind(command)) {
      LogInfo(LogCategory::Platform, "session locked with: " + Joined(command.argv));
      return true;
    }
    // logind's Lock succeeds whether or not a locker listens (i3, Openbox or
    // LXQt without xss-lock have none): the lock counts once it shows.
    for (auto deadline = std::chrono::steady_clock::now() + kLockedWithin;;) {
      if (SessionLooksLocked()) {
        LogInfo(LogCategory::Platform, "session locked with: " + Joined(command.argv));
        return true;
      }
      if (std::chrono::steady_clock::now() >= deadline) break;
      std::this_thread::sleep_for(kLockedPoll);
    }
    LogInfo(LogCategory::Platform, "asked logind to lock (" + Joined(command.argv) +
                                       ") but nothing locked the session: trying the next way");
  }
  LogWarning(LogCategory::Platform, "the session could not be locked: no locker installed worked");
  return false;
}
void PosixShellLauncher::StartCalculator() {
  Launch(CalculatorCommands());
}
void PosixShellLauncher::StartTerminal() {
  Launch(TerminalCommands());
}

void PosixShellLauncher::Launch(const std::vector<ShellCommand>& chain) {
  const std::optional<ResolvedCommand> command = ResolveCommand(chain, environment_.path);
  if (!command) {
    std::string tried;
    for (const ShellCommand& candidate : chain) {
      if (!candidate.argv.empty()) tried += (tried.empty() ? "" : ", ") + candidate.argv.front();
    }
    LogWarning(LogCategory::Platform, "no program to start: none of " + tried + " is installed");
    return;
  }
  if (spawn_) {
    spawn_(command->program, command->argv);
    return;
  }
  // The action simply does nothing, as a failed start does on Windows; the
  // log says why.
  if (SpawnDetached(command->program, command->argv) < 0)
    LogWarning(LogCategory::Platform, "cannot start " + command->program);
}

}  // namespace velmora
