// The driver natively on a Wayland desktop: a headless Weston started by the
// test, the driver on the simulated mouse under it (Qt's wayland platform).
// Exits 77 (skipped) where Weston is not installed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <thread>

#include "app/driver_main.h"
#include "app/input_problem_notice.h"
#include "app/velmora_dlg.h"
#include "sim/simulated_mouse.h"
#include "skin/function_menu.h"
#include "tests/test_support.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Used in three places that must agree: Weston's --socket argument, the path Start polls for, and
// WAYLAND_DISPLAY in main. Clients look the name up inside XDG_RUNTIME_DIR.
constexpr char kSocketName[] = "velmora-test";

// A headless Weston with the desktop shell, in a runtime folder of its own.
class WestonServer {
 public:
  // True once the socket file exists. False if the folder or the fork fails, if the child ends
  // early, or if no socket appears in time; in that last case pid_ stays set and the destructor
  // ends the child.
  bool Start() {
    // A writable array, since mkdtemp replaces the X characters in place.
    char runtimeTemplate[] = "/tmp/velmora-weston.XXXXXX";
    if (mkdtemp(runtimeTemplate) == nullptr) return false;
    runtimeDir_ = runtimeTemplate;  // mkdtemp makes it 0700, as Wayland asks
    log_ = runtimeDir_ / "weston.log";
    pid_ = fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      // Weston ends with the test, however the test ends.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      // Reaches the child alone; main sets the same variable for the test process after Start.
      setenv("XDG_RUNTIME_DIR", runtimeDir_.c_str(), 1);
      // O_CLOEXEC closes this descriptor at the exec, while the dup2 copies do not inherit the
      // flag and stay open for Weston's output.
      const int out = open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      if (out >= 0) {
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
      }
      const std::string socket = std::string("--socket=") + kSocketName;
      execlp("weston", "weston", "--backend=headless-backend.so", socket.c_str(), "--idle-time=0", nullptr);
      // Reached only if execlp fails. _exit skips the exit handlers and stdio buffers copied from
      // the parent, whose waitpid below then sees the child gone.
      _exit(127);
    }
    const fs::path socketPath = runtimeDir_ / kSocketName;
    // 600 tries 50 ms apart, so about 30 seconds at most.
    for (int i = 0; i < 600; ++i) {
      if (fs::exists(socketPath)) return true;
      // WNOHANG gives 0 while the child runs and its pid once it has ended. That call also reaps
      // it, so pid_ is cleared to keep the destructor from signalling a number the system may have
      // reused.
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  // Waits for Weston to end before removing the folder it writes its log and socket in. The error
  // code keeps remove_all from throwing out of a destructor.
  ~WestonServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    std::error_code ignored;
    if (!runtimeDir_.empty()) fs::remove_all(runtimeDir_, ignored);
  }

  const fs::path& runtimeDir() const { return runtimeDir_; }
  std::string log() const { return testing::ReadFile(log_); }

 private:
  // Above zero only while there is a child to end and reap.
  pid_t pid_ = -1;
  fs::path runtimeDir_;
  fs::path log_;
};

class WestonDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy(testing::SourcePath("skins"), dir / "skins", fs::copy_options::recursive);
    fs::copy_file(testing::SourcePath("packaging/config.ini"), dir / "config.ini");
    fs::copy_file(testing::SourcePath("skins/defMacro.dat"), dir / "Macro.dat");
    options.appFolder = dir.path();
    // The process id keeps test processes running at the same time from sharing a name.
    options.instanceName = QStringLiteral("velmora-weston-test-%1").arg(QCoreApplication::applicationPid());
    options.powerBusAddress = "";
    // Stands in for the device search: attaches a simulated mouse and reports it found under the
    // same path.
    options.findMouse = [](DeviceLink& link) {
      link.Attach(std::make_unique<SimulatedMouse>(), "/dev/hidraw5");
      return FindMouseResult{MouseSearch::kFound, "/dev/hidraw5", {}};
    };
  }

  testing::TempDir dir;
  DriverOptions options;
};

QMessageBox* VisibleInputProblem() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* box = qobject_cast<QMessageBox*>(widget);
    if (box && box->isVisible() && box->windowTitle() == InputProblemTitle()) return box;
  }
  return nullptr;
}

// isVisible only tells that Qt was asked to show the menu; isExposed tells that the compositor has
// it on display. The handle is null until a native window exists.
skin::CMenuDlg* ExposedFunctionMenu() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* menu = dynamic_cast<skin::CMenuDlg*>(widget);
    if (menu && menu->isVisible() && menu->windowHandle() && menu->windowHandle()->isExposed()) return menu;
  }
  return nullptr;
}

// RunDriver blocks until the driver ends, so the checks run inside the started callback, which
// finishes with RequestClose.
TEST_F(WestonDriverTest, TheWindowMapsTheInputChoiceIsToldAndAFunctionMenuOpens) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("wayland"));
  bool ran = false;
  options.started = [&](DriverControl& control) {
    ran = true;
    auto& window = dynamic_cast<CVelmoraDlg&>(control);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }, 20000))
        << "the main window never mapped";

    // A Wayland session takes uinput: where /dev/uinput cannot be opened the
    // user is told what is missing and how to mend it.
    const bool uinputOpens = access("/dev/uinput", R_OK | W_OK) == 0;
    // Looked up once, without waiting: the notice must already be up when the main window is
    // exposed.
    QMessageBox* problem = VisibleInputProblem();
    if (uinputOpens) {
      EXPECT_EQ(problem, nullptr);
    } else {
      ASSERT_NE(problem, nullptr) << "no word of the missing /dev/uinput";
      EXPECT_TRUE(problem->text().contains(QStringLiteral("/dev/uinput"))) << problem->text().toStdString();
      EXPECT_TRUE(problem->text().contains(QStringLiteral("modprobe uinput")) ||
                  problem->text().contains(QStringLiteral("71-velmora-uinput.rules")));
      EXPECT_FALSE(problem->isModal());
      EXPECT_EQ(problem->parentWidget(), &window);
      problem->close();
    }

    // Button 1's menu first asks, in the warning window, whether the left
    // button may lose its click: it opens modal, over the main window.
    bool warned = false;
    // Queued before OpenFunctionMenu(1) because the timer has to fire in an event loop run inside
    // that call: warned is checked straight after it returns.
    QTimer::singleShot(0, &window, [&] {
      QWidget* warning = nullptr;
      warned = QTest::qWaitFor(
          [&] {
            warning = QApplication::activeModalWidget();
            return warning && warning->windowHandle() && warning->windowHandle()->isExposed();
          },
          20000);
      // Tests the pointer, not warned, so a modal window that never got exposed is closed as well.
      if (warning != nullptr) {
        EXPECT_EQ(warning->windowHandle()->transientParent(), window.windowHandle());
        warning->close();
      }
    });
    static_cast<skin::WindowActions&>(window).OpenFunctionMenu(1);
    EXPECT_TRUE(warned) << "the warning window never mapped";
    // Clears away what button 1 opened, so that the search below cannot find its menu in place of
    // button 3's.
    static_cast<skin::WindowActions&>(window).CloseFunctionMenu();

    static_cast<skin::WindowActions&>(window).OpenFunctionMenu(3);
    skin::CMenuDlg* menu = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (menu = ExposedFunctionMenu()) != nullptr; }, 20000))
        << "the function menu never mapped";
    if (menu != nullptr) {
      // A transient of the main window, so the desktop keeps it above it.
      ASSERT_NE(menu->windowHandle(), nullptr);
      EXPECT_EQ(menu->windowHandle()->transientParent(), window.windowHandle());
    }
    static_cast<skin::WindowActions&>(window).CloseFunctionMenu();
    control.RequestClose();
  };
  EXPECT_EQ(RunDriver(options), 0);
  EXPECT_TRUE(ran) << "the driver did not start";
}

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (system("command -v weston >/dev/null 2>&1") != 0) {
    std::cerr << "skipped: weston is not installed\n";
    return 77;
  }
  // Declared outside the block holding QApplication, so the application is destroyed while its
  // compositor still runs.
  velmora::WestonServer weston;
  if (!weston.Start()) {
    std::cerr << "weston did not start:\n" << weston.log() << "\n";
    return 1;
  }
  // The environment has to be complete before QApplication is constructed, since Qt picks its
  // platform there.
  setenv("XDG_RUNTIME_DIR", weston.runtimeDir().c_str(), 1);
  setenv("WAYLAND_DISPLAY", velmora::kSocketName, 1);
  setenv("QT_QPA_PLATFORM", "wayland", 1);
  unsetenv("DISPLAY");
  unsetenv("VELMORA_INPUT");
  int result = 0;
  {
    QApplication app(argc, argv);
    result = RUN_ALL_TESTS();
  }
  return result;
}
