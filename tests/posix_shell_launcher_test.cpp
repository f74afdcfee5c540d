#include "platform/linux/posix_shell_launcher.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/log.h"
#include "tests/test_support.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::WriteFile;

// Two PATH folders of fake programs (scripts that are never run here).
class ShellPathTest : public ::testing::Test {
 protected:
  ShellPathTest() {
    fs::create_directory(first());
    fs::create_directory(second());
  }

  fs::path first() const { return dir_ / "bin1"; }
  fs::path second() const { return dir_ / "bin2"; }
  std::string path() const { return first().string() + ":" + second().string(); }

  static void Install(const fs::path& folder, const std::string& name,
                      fs::perms perms = fs::perms::owner_all) {
    WriteFile(folder / name, "#!/bin/sh\nexit 0\n");
    fs::permissions(folder / name, perms);
  }

  TempDir dir_;
};

TEST_F(ShellPathTest, FindsTheFirstExecutableOnPath) {
  Install(first(), "only-first");
  Install(second(), "only-second");
  Install(first(), "both");
  Install(second(), "both");
  EXPECT_EQ(FindOnPath("only-first", path()), (first() / "only-first").string());
  EXPECT_EQ(FindOnPath("only-second", path()), (second() / "only-second").string());
  EXPECT_EQ(FindOnPath("both", path()), (first() / "both").string());
  EXPECT_EQ(FindOnPath("missing", path()), std::nullopt);
  // A folder written with a trailing slash, and a symlink to a program.
  fs::create_symlink(first() / "only-first", second() / "linked");
  EXPECT_EQ(FindOnPath("linked", second().string() + "/"), (second() / "linked").string());
}

TEST_F(ShellPathTest, SkipsWhatCannotBeRun) {
  Install(first(), "prog", fs::perms::owner_read | fs::perms::owner_write);  // not executable
  fs::create_directory(first() / "folder");                                  // a folder of the name
  fs::permissions(first() / "folder", fs::perms::owner_all);
  Install(second(), "prog");
  Install(second(), "folder");
  EXPECT_EQ(FindOnPath("prog", path()), (second() / "prog").string());
  EXPECT_EQ(FindOnPath("folder", path()), (second() / "folder").string());
  // Names with a slash are never looked up; neither is the empty name.
  EXPECT_EQ(FindOnPath("bin1/prog", dir_.path().string()), std::nullopt);
  EXPECT_EQ(FindOnPath("", path()), std::nullopt);
}

// Empty and relative PATH entries name the current folder (or one below it):
// a program planted there must not be started.
TEST_F(ShellPathTest, NeverLooksInTheCurrentFolder) {
  Install(dir_.path(), "planted");
  Install(first(), "planted-below");
  const fs::path previous = fs::current_path();
  fs::current_path(dir_.path());
  EXPECT_EQ(FindOnPath("planted", ""), std::nullopt);
  EXPECT_EQ(FindOnPath("planted", ":"), std::nullopt);
  EXPECT_EQ(FindOnPath("planted", "."), std::nullopt);
  EXPECT_EQ(FindOnPath("planted", "::" + second().string()), std::nullopt);
  EXPECT_EQ(FindOnPath("planted-below", "bin1"), std::nullopt);
  fs::current_path(previous);
}

struct Spawned {
  std::string program;
  std::vector<std::string> argv;
  bool operator==(const Spawned&) const = default;
};

class ShellLauncherTest : public ShellPathTest {
 protected:
  PosixShellLauncher Launcher(const std::string& home = "/home/user") {
    return PosixShellLauncher(ShellEnvironment{path(), home},
                              [this](const std::string& program, const std::vector<std::string>& argv) {
                                spawned_.push_back({program, argv});
                              });
  }
  std::string At(const fs::path& folder, const std::string& name) const { return (folder / name).string(); }

  std::vector<Spawned> spawned_;
};

TEST_F(ShellLauncherTest, StartsTheFirstInstalledProgramOfEachChain) {
  Install(first(), "xcalc");
  Install(second(), "kcalc");  // before xcalc in the chain, though later on PATH
  Install(second(), "xterm");
  Install(second(), "xdg-open");
  Install(first(), "thunar");
  PosixShellLauncher launcher = Launcher();
  launcher.StartCalculator();
  launcher.StartTerminal();
  launcher.OpenComputerFolder();
  const std::vector<Spawned> expected = {
      {At(second(), "kcalc"), {"kcalc"}},
      {At(second(), "xterm"), {"xterm"}},
      {At(first(), "thunar"), {"thunar", "computer:///"}},
  };
  EXPECT_EQ(spawned_, expected);
}

TEST_F(ShellLauncherTest, ComputerFolderFallsBackToTheHomeFolder) {
  Install(first(), "xdg-open");
  Launcher("/home/someone").OpenComputerFolder();
  Install(second(), "nautilus");
  Launcher("/home/someone").OpenComputerFolder();
  const std::vector<Spawned> expected = {
      {At(first(), "xdg-open"), {"xdg-open", "/home/someone"}},
      {At(second(), "nautilus"), {"nautilus", "--new-window", "other-locations:///"}},
  };
  EXPECT_EQ(spawned_, expected);
}

TEST_F(ShellLauncherTest, NothingInstalledStartsNothing) {
  // Programs of other names, and an xdg-open without a home folder to open.
  Install(first(), "calc");
  Install(first(), "cmd");
  Install(second(), "xdg-open");
  PosixShellLauncher launcher = Launcher("");
  launcher.StartCalculator();
  launcher.StartTerminal();
  launcher.LockSession();
  launcher.OpenComputerFolder();
  EXPECT_TRUE(spawned_.empty());
}

// Notes the messages logged while it is installed.
class LogCapture final : public LogSink {
 public:
  LogCapture() { SetLogSink(this); }
  ~LogCapture() override { SetLogSink(nullptr); }
  bool Enabled(LogCategory, LogLevel) const override { return true; }
  void Write(LogCategory, LogLevel level, std::string_view message) override {
    std::lock_guard lock(mutex_);
    if (level != LogLevel::Debug) lines_.emplace_back(message);
  }
  std::vector<std::string> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

// The lock goes down its chain while a way fails (loginctl outside a logind
// session exits 1), stops at the first that succeeds, and says which. Asking
// logind succeeds whether or not a locker listens: it counts only once
// logind's LockedHint or the session's screen saver says the screen is
// locked; before, the chain stopped there and the screen stayed open (i3,
// Openbox, LXQt without xss-lock).
TEST_F(ShellPathTest, LockSessionTriesEachWayUntilOneSucceeds) {
  const fs::path ran = dir_ / "ran";
  const auto locker = [&](const fs::path& folder, const std::string& name, int status) {
    WriteFile(folder / name, "#!/bin/sh\necho \"" + name + " $*\" >> '" + ran.string() + "'\nexit " +
                                 std::to_string(status) + "\n");
    fs::permissions(folder / name, fs::perms::owner_all);
  };
  // dbus-send asks logind to lock, and answers the questions whether it did
  // (an empty answer: no such service).
  const auto dbusSend = [&](int lockStatus, const std::string& lockedHint, const std::string& screenSaver) {
    const auto answer = [](const std::string& value) {
      return value.empty() ? std::string("exit 1") : "echo '   boolean " + value + "'";
    };
    WriteFile(first() / "dbus-send",
              "#!/bin/sh\ncase \"$*\" in\n"
              "  *Session.Lock) echo \"dbus-send $*\" >> '" +
                  ran.string() + "'; exit " + std::to_string(lockStatus) +
                  " ;;\n"
                  "  *LockedHint) " +
                  answer(lockedHint) + " ;;\n  *GetActive) " + answer(screenSaver) + " ;;\nesac\n");
    fs::permissions(first() / "dbus-send", fs::perms::owner_all);
  };
  const std::string lock =
      "dbus-send --system --print-reply --dest=org.freedesktop.login1 /org/freedesktop/login1/session/auto "
      "org.freedesktop.login1.Session.Lock\n";
  const struct {
    int dbusSend;  // Lock's exit status; -1 not installed
    const char *lockedHint, *screenSaver;
    int loginctl, xdgScreensaver;  // exit statuses; -1 not installed
    std::string ran;
    std::string logged;
  } cases[] = {
      {0, "true", "", 0, 0, lock, "session locked with: dbus-send"},
      {0, "false", "true", 0, 0, lock, "session locked with: dbus-send"},
      {0, "false", "", -1, 0, lock + "xdg-screensaver lock\n", "session locked with: xdg-screensaver lock"},
      {1, "", "", 1, 0, lock + "loginctl lock-session\nxdg-screensaver lock\n",
       "session locked with: xdg-screensaver lock"},
      {-1, "", "", 1, 0, "loginctl lock-session\nxdg-screensaver lock\n",
       "session locked with: xdg-screensaver lock"},
      {-1, "", "", 1, 4, "loginctl lock-session\nxdg-screensaver lock\nxflock4 \n",
       "session locked with: xflock4"},
      {-1, "", "", 1, -1, "loginctl lock-session\nxflock4 \n", "session locked with: xflock4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ran);
    for (const fs::path& folder : {first(), second()}) {
      fs::remove_all(folder);
      fs::create_directory(folder);
    }
    fs::remove(ran);
    if (c.dbusSend >= 0) dbusSend(c.dbusSend, c.lockedHint, c.screenSaver);
    if (c.loginctl >= 0) locker(second(), "loginctl", c.loginctl);
    if (c.xdgScreensaver >= 0) locker(first(), "xdg-screensaver", c.xdgScreensaver);
    locker(second(), "xflock4", 0);
    LogCapture log;
    EXPECT_TRUE(PosixShellLauncher(ShellEnvironment{path(), "/home/user"}).LockSession());
    EXPECT_EQ(testing::ReadFile(ran), c.ran);
    ASSERT_FALSE(log.lines().empty());
    EXPECT_EQ(log.lines().back().rfind(c.logged, 0), 0u) << log.lines().back();
  }
}

// Nothing locked: false (the executor then tells the user), and the log
// says it too.
TEST_F(ShellPathTest, LockSessionWithNoWayThatWorksSaysSo) {
  WriteFile(first() / "loginctl", "#!/bin/sh\nexit 0\n");  // logind asked, no locker listening
  fs::permissions(first() / "loginctl", fs::perms::owner_all);
  LogCapture log;
  EXPECT_FALSE(PosixShellLauncher(ShellEnvironment{path(), "/home/user"}).LockSession());
  ASSERT_FALSE(log.lines().empty());
  EXPECT_EQ(log.lines().back(), "the session could not be locked: no locker installed worked");
}

// Polls `done` for up to ten seconds; the condition is what is tested, the
// limit only keeps a broken build from hanging.
template <typename Condition>
bool Eventually(Condition done) {
  for (int i = 0; i < 1000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

TEST(SpawnDetachedTest, StartsAProgramDetachedAndReapsIt) {
  TempDir dir;
  // A descriptor the driver holds open without close-on-exec, like a device
  // handle: the child must not get it.
  const int held = open("/dev/null", O_RDONLY);
  ASSERT_GE(held, 3);
  const fs::path out = dir / "out";
  const std::string script =
      "{ readlink /proc/self/fd/0; if [ -e /proc/self/fd/" + std::to_string(held) +
      " ]; then echo leaked; else echo closed; fi; cut -d' ' -f6 /proc/self/stat; } > '" + out.string() +
      ".tmp' && mv '" + out.string() + ".tmp' '" + out.string() + "'";
  const pid_t pid = SpawnDetached("/bin/sh", {"sh", "-c", script});
  close(held);
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(Eventually([&] { return fs::exists(out); }));
  // Standard input from /dev/null, our descriptor closed, a session of its
  // own (led by the child).
  EXPECT_EQ(testing::ReadFile(out), "/dev/null\nclosed\n" + std::to_string(pid) + "\n");
  // Once it has ended, it is reaped: a zombie would still answer kill(0).
  EXPECT_TRUE(Eventually([&] { return kill(pid, 0) == -1 && errno == ESRCH; }));
}

TEST(SpawnDetachedTest, AProgramThatCannotRunIsReportedAsNotStarted) {
  TempDir dir;
  WriteFile(dir / "not-a-program", "plain text");
  fs::permissions(dir / "not-a-program", fs::perms::owner_all);
  EXPECT_EQ(SpawnDetached((dir / "missing").string(), {"missing"}), -1);
  EXPECT_EQ(SpawnDetached((dir / "not-a-program").string(), {"not-a-program"}), -1);
}

}  // namespace
}  // namespace velmora
