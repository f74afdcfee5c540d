/*
 * Builds a throwaway folder tree and runs programs against it with an environment rebuilt for each
 * start. Spawn forks long-lived programs into one process group with a log file each; Run waits
 * for a short command and captures its output through pipes. StartBus goes through Spawn and, once
 * the socket exists, stores the address that environment() hands to programs started later, so it
 * has to come before the bus's clients. The bus queries are gdbus commands given to Run. The
 * destructor ends the group, reaps the children and then deletes the tree.
 */
#include "tests/desktop_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <thread>

// POSIX leaves this declaration to the program; EnvironmentBlock walks the array.
extern char** environ;

namespace velmora::testing {
namespace {

namespace fs = std::filesystem;

// What a test run's own environment may carry of the developer's desktop:
// a client of the private session must see none of it.
constexpr std::array kForeignVariables = {"DISPLAY",
                                          "WAYLAND_DISPLAY",
                                          "XAUTHORITY",
                                          "DBUS_SESSION_BUS_ADDRESS",
                                          "DBUS_SYSTEM_BUS_ADDRESS",
                                          "GSETTINGS_BACKEND",
                                          "XDG_SESSION_TYPE",
                                          "XDG_CURRENT_DESKTOP",
                                          "XDG_SESSION_DESKTOP",
                                          "QT_QPA_PLATFORM",
                                          "SESSION_MANAGER",
                                          "SWAYSOCK",
                                          "XDG_DATA_HOME",
                                          "XDG_CONFIG_HOME",
                                          "XDG_CACHE_HOME",
                                          "XDG_STATE_HOME",
                                          "XDG_RUNTIME_DIR"};

// Longer than the 10 seconds Call gives gdbus, so a slow bus call normally ends with gdbus's own
// error instead of being killed.
constexpr std::chrono::seconds kRunTimeout{30};

// Builds the null-terminated array that exec expects. The pointers lead into strings, which must
// therefore outlive the result and stay unchanged.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  pointers.reserve(strings.size() + 1);
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

DesktopSession::DesktopSession() {
  // An array and not a pointer to a literal, because mkdtemp writes the final name over the X's.
  char folder[] = "/tmp/velmora-desktop.XXXXXX";
  if (mkdtemp(folder) == nullptr) return;
  root_ = folder;
  std::error_code error;
  for (const fs::path& made : {home(), dataHome(), home() / ".config", home() / ".cache",
                               home() / ".local" / "state", runtimeDir(), root_ / "log"})
    fs::create_directories(made, error);
  // Wayland and dconf refuse a runtime folder others may enter.
  fs::permissions(runtimeDir(), fs::perms::owner_all, fs::perm_options::replace, error);
  if (error) root_.clear();
}

DesktopSession::~DesktopSession() {
  // Without a successful Spawn group_ is still -1, and -group_ would name process 1.
  if (group_ > 0) {
    kill(-group_, SIGTERM);
    // Nothing is reaped until the group is gone: a process id stays taken
    // while it is a zombie, so no kill below can reach another's process.
    const auto ended = [](pid_t pid) {
      // With WNOHANG a child that still runs gives success and leaves si_pid at the 0 set here.
      // WNOWAIT keeps an ended child a zombie. A failing waitid also counts as ended, so the wait
      // below cannot hang on it.
      siginfo_t info{};
      return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
             info.si_pid == pid;
    };
    // One limit of five seconds for all children together, not for each.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (pid_t pid : children_)
      while (!ended(pid) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // What is left, services the bus started among them.
    kill(-group_, SIGKILL);
    // A child that left the group, by setsid for example, is missed by the group kill, so each
    // gets its own SIGKILL before the waitpid that blocks for it.
    for (pid_t pid : children_) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  std::error_code ignored;
  if (!root_.empty() && std::getenv("VELMORA_KEEP_DESKTOP") == nullptr) fs::remove_all(root_, ignored);
}

Environment DesktopSession::environment() const {
  Environment env{
      {"HOME", home().string()},
      {"XDG_RUNTIME_DIR", runtimeDir().string()},
      {"XDG_CONFIG_HOME", (home() / ".config").string()},
      {"XDG_DATA_HOME", dataHome().string()},
      {"XDG_CACHE_HOME", (home() / ".cache").string()},
      {"XDG_STATE_HOME", (home() / ".local" / "state").string()},
  };
  if (!busAddress_.empty()) env["DBUS_SESSION_BUS_ADDRESS"] = busAddress_;
  return env;
}

// Layers the environment, later layers winning: this process's variables without the foreign ones,
// the session's own, then extra. Since the erasing comes first, a QT_QPA_PLATFORM given in extra
// survives it. The map leaves one entry per name.
std::vector<std::string> DesktopSession::EnvironmentBlock(const Environment& extra) const {
  Environment env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const std::size_t equals = text.find('=');
    if (equals != std::string::npos) env[text.substr(0, equals)] = text.substr(equals + 1);
  }
  for (const char* name : kForeignVariables) env.erase(name);
  for (const auto& [name, value] : environment()) env[name] = value;
  for (const auto& [name, value] : extra) env[name] = value;
  std::vector<std::string> block;
  for (const auto& [name, value] : env) block.push_back(name + "=" + value);
  return block;
}

bool DesktopSession::StartBus(const Environment& extra) {
  if (!ok() || !busAddress_.empty()) return false;
  const fs::path socket = runtimeDir() / "bus";
  // --nofork keeps the daemon the direct child, so that Running(pid) and the process group apply
  // to the bus itself.
  const pid_t pid = Spawn({"dbus-daemon", "--session", "--nofork", "--address=unix:path=" + socket.string()},
                          "session-bus", extra);
  if (pid < 0) return false;
  // Waits up to 250 times 20 ms, five seconds. The address is stored only once the socket exists;
  // until then environment() leaves the variable out. A bus that ends early stops the wait.
  for (int i = 0; i < 250; ++i) {
    if (fs::exists(socket)) {
      busAddress_ = "unix:path=" + socket.string();
      return true;
    }
    if (!Running(pid)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// A program that cannot be executed still yields a process id: the fork worked, and the child ends
// with 127, which shows as Running turning false.
pid_t DesktopSession::Spawn(const std::vector<std::string>& argv, const std::string& logName,
                            const Environment& extra) {
  if (!ok() || argv.empty()) return -1;
  // Everything that allocates is made before the fork, so the child only has to use it.
  std::vector<std::string> args = argv;
  std::vector<std::string> envBlock = EnvironmentBlock(extra);
  std::vector<char*> argp = Pointers(args);
  std::vector<char*> envp = Pointers(envBlock);
  const std::string log = (root_ / "log" / (logName + ".log")).string();
  const pid_t group = group_;
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    // Only async-signal-safe calls here: the test may have threads.
    // A process group of the session's own (not a new session: a process
    // of another session could not join the group).
    setpgid(0, group < 0 ? 0 : group);
    // The session ends with the test however the test ends.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // Appending means that a second program under the same logName adds to the log. The descriptor
    // closes at exec, while the dup2 copies stay open.
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (out >= 0) {
      dup2(out, STDOUT_FILENO);
      dup2(out, STDERR_FILENO);
    }
    const int none = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (none >= 0) dup2(none, STDIN_FILENO);
    // The program is looked up on this process's PATH, not on one passed in envp.
    execvpe(argp[0], argp.data(), envp.data());
    _exit(127);
  }
  // Both sides set the group, so that it is right whichever runs first.
  if (group_ < 0) group_ = pid;
  // May fail once the child has reached exec, but by then the child has set its group itself, so
  // the result is not checked.
  setpgid(pid, group_);
  children_.push_back(pid);
  return pid;
}

bool DesktopSession::Running(pid_t pid) {
  // Not reaped here: the destructor reaps every child once the group is
  // gone (a reaped leader's id, the group's, could be reused).
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

// Returns exitCode -1 when a pipe or the fork fails, on a timeout and when a signal ended the
// program; a program that cannot be executed gives 127. Output read before a timeout is kept. The
// child does not join the session's group.
CommandResult DesktopSession::Run(const std::vector<std::string>& argv, const Environment& extra) const {
  CommandResult result;
  if (argv.empty()) return result;
  std::vector<std::string> args = argv;
  std::vector<std::string> envBlock = EnvironmentBlock(extra);
  std::vector<char*> argp = Pointers(args);
  std::vector<char*> envp = Pointers(envBlock);
  int out[2];
  int err[2];
  if (pipe2(out, O_CLOEXEC) != 0) return result;
  if (pipe2(err, O_CLOEXEC) != 0) {
    close(out[0]);
    close(out[1]);
    return result;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    execvpe(argp[0], argp.data(), envp.data());
    _exit(127);
  }
  // The parent's copies of the write ends must go, or the reads below would never see the end of
  // the output.
  close(out[1]);
  close(err[1]);
  if (pid < 0) {
    close(out[0]);
    close(err[0]);
    return result;
  }
  // Both pipes are watched together: reading one to its end first could block for good while the
  // child waits on the other, full one.
  std::array<pollfd, 2> fds{{{out[0], POLLIN, 0}, {err[0], POLLIN, 0}}};
  std::array<std::string*, 2> sinks{&result.output, &result.errors};
  const auto deadline = std::chrono::steady_clock::now() + kRunTimeout;
  int openPipes = 2;
  bool timedOut = false;
  while (openPipes > 0) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
            .count();
    if (left <= 0) {
      timedOut = true;
      break;
    }
    if (poll(fds.data(), fds.size(), static_cast<int>(left)) < 0 && errno != EINTR) break;
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds[i].fd);
        // poll skips negative descriptors, so a finished pipe no longer wakes the loop.
        fds[i].fd = -1;
        --openPipes;
      }
    }
  }
  for (pollfd& fd : fds)
    if (fd.fd >= 0) close(fd.fd);
  if (timedOut) kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!timedOut && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}

CommandResult DesktopSession::Call(const std::string& destination, const std::string& path,
                                   const std::string& method,
                                   const std::vector<std::string>& arguments) const {
  std::vector<std::string> argv{"gdbus",     "call",          "--session", "--timeout", "10",  "--dest",
                                destination, "--object-path", path,        "--method",  method};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return Run(argv);
}

bool DesktopSession::HasOwner(const std::string& name) const {
  const CommandResult reply =
      Call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", {name});
  return reply.exitCode == 0 && GdbusValue(reply.output) == "true";
}

// The owner is asked for before watched is checked, so a name that is already owned counts even if
// that process has ended. The deadline is tested only between calls, so a slow last call can
// overrun it.
bool DesktopSession::WaitForOwner(const std::string& name, std::chrono::milliseconds timeout, pid_t watched) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (HasOwner(name)) return true;
    if (watched > 0 && !Running(watched)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

std::string DesktopSession::Log(const std::string& logName) const {
  std::ifstream in(root_ / "log" / (logName + ".log"), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> GdbusStrings(const std::string& reply) {
  std::vector<std::string> strings;
  for (std::size_t i = 0; i < reply.size(); ++i) {
    const char quote = reply[i];
    if (quote != '\'' && quote != '"') continue;
    std::string text;
    for (++i; i < reply.size() && reply[i] != quote; ++i) {
      // The backslash is dropped and the next character taken as it is, so an escaped quote does
      // not end the string.
      if (reply[i] == '\\' && i + 1 < reply.size()) ++i;
      text += reply[i];
    }
    strings.push_back(text);
  }
  return strings;
}

// Peels the reply from the outside in: (<'a'>,) loses its tuple to give <'a'>, then the variant
// brackets, then the quotes, leaving a. A reply with two values does not end in ",)" and gives an
// empty string, as does a reply that holds an empty string.
std::string GdbusValue(const std::string& reply) {
  std::string text = reply;
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  if (text.size() < 3 || text.front() != '(' || text.substr(text.size() - 2) != ",)") return {};
  text = text.substr(1, text.size() - 3);
  // A variant comes as <value>.
  if (text.size() >= 2 && text.front() == '<' && text.back() == '>') text = text.substr(1, text.size() - 2);
  if (text.size() >= 2 && (text.front() == '\'' || text.front() == '"') && text.back() == text.front()) {
    // gdbus escapes quotes and backslashes inside a string.
    std::string unquoted;
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
      if (text[i] == '\\' && i + 2 < text.size()) ++i;
      unquoted += text[i];
    }
    return unquoted;
  }
  return text;
}

std::string MissingPrograms(std::initializer_list<const char*> programs) {
  std::string missing;
  for (const char* program : programs) {
    const std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) missing += std::string(missing.empty() ? "" : ", ") + program;
  }
  return missing;
}

// Changes this process itself. VELMORA_INPUT is not among kForeignVariables, so without this call
// Spawn and Run would pass it on.
void ForgetOuterSession() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "QT_QPA_PLATFORM", "VELMORA_INPUT",
                           "DBUS_SESSION_BUS_ADDRESS", "XDG_CURRENT_DESKTOP", "XDG_SESSION_TYPE"})
    unsetenv(name);
}

void UseXAuthorityOf(const Environment& clientEnvironment) {
  if (const auto xauthority = clientEnvironment.find("XAUTHORITY"); xauthority != clientEnvironment.end())
    setenv("XAUTHORITY", xauthority->second.c_str(), 1);
}

}  // namespace velmora::testing
