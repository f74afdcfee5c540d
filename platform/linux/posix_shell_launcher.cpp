#include "platform/linux/posix_shell_launcher.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <thread>

namespace velmora {
namespace {

// The system's program folders, for a process started without PATH.
constexpr char kDefaultPath[] = "/usr/local/bin:/usr/bin:/bin";
constexpr int kFirstInheritedDescriptorToClose = 3;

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
  return {
      {{"loginctl", "lock-session"}},
      {{"xdg-screensaver", "lock"}},
      {{"xflock4"}},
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

pid_t SpawnDetached(const std::string& program, const std::vector<std::string>& argv) {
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
  if (rc != 0) return -1;

  // A calculator or terminal runs for as long as the user keeps it, so the
  // wait for it cannot be on the caller's thread.
  try {
    std::thread(WaitFor, pid).detach();
  } catch (const std::system_error&) {
    // No thread to spare: the child becomes a zombie when it ends, reaped
    // when the driver ends. Better than not starting it.
  }
  return pid;
}

PosixShellLauncher::PosixShellLauncher(ShellEnvironment environment, SpawnFunction spawn)
    : environment_(std::move(environment)), spawn_(std::move(spawn)) {}

void PosixShellLauncher::OpenComputerFolder() {
  Launch(ComputerFolderCommands(environment_.home));
}
void PosixShellLauncher::LockSession() {
  Launch(LockSessionCommands());
}
void PosixShellLauncher::StartCalculator() {
  Launch(CalculatorCommands());
}
void PosixShellLauncher::StartTerminal() {
  Launch(TerminalCommands());
}

void PosixShellLauncher::Launch(const std::vector<ShellCommand>& chain) {
  const std::optional<ResolvedCommand> command = ResolveCommand(chain, environment_.path);
  if (!command) return;
  if (spawn_) {
    spawn_(command->program, command->argv);
    return;
  }
  // A program that does not start is not the user's concern: the action
  // simply does nothing, as a failed start does on Windows.
  (void)SpawnDetached(command->program, command->argv);
}

}  // namespace velmora
