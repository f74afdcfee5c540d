// The application in front on a real X server (Xvfb) with a real window
// manager (openbox): two windows of different WM_CLASS, the focus moved by
// the window manager at wmctrl's request, as a user's click or alt-tab
// would; the source reports each change once, with class, instance, title
// and pid, and follows the title of the window in front.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/focus_sources.h"
#include "platform/linux/x11_focus_source.h"

// The X headers last, whose macros (None, Bool) would break GoogleTest.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace velmora {
namespace {

using namespace std::chrono_literals;

bool OnPath(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

template <typename Pred>
bool WaitFor(Pred pred, std::chrono::milliseconds timeout = 10s) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

}  // namespace

void PrintTo(const FocusedApplication& app, std::ostream* out) {
  *out << "{" << app.appId << ", " << app.instanceName << ", \"" << app.title << "\", " << app.pid << "}";
}

namespace {

class Reports {
 public:
  void Add(const FocusedApplication& app) {
    const std::lock_guard lock(mutex_);
    seen_.push_back(app);
  }
  std::vector<FocusedApplication> seen() const {
    const std::lock_guard lock(mutex_);
    return seen_;
  }
  std::size_t Count(const FocusedApplication& app) const {
    const std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count(seen_.begin(), seen_.end(), app));
  }

 private:
  mutable std::mutex mutex_;
  std::vector<FocusedApplication> seen_;
};

class X11FocusSourceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!OnPath("openbox") || !OnPath("wmctrl")) return;
    windowManager_ = fork();
    if (windowManager_ == 0) {
      execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  static void TearDownTestSuite() {
    if (windowManager_ > 0) {
      kill(windowManager_, SIGTERM);
      waitpid(windowManager_, nullptr, 0);
    }
  }

  void SetUp() override {
    if (!OnPath("openbox") || !OnPath("wmctrl")) GTEST_SKIP() << "needs openbox and wmctrl";
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr) << "no X display";
    const Atom check = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False);
    ASSERT_TRUE(WaitFor([&] {
      Atom type = 0;
      int format = 0;
      unsigned long items = 0, after = 0;
      unsigned char* data = nullptr;
      XGetWindowProperty(display_, DefaultRootWindow(display_), check, 0, 1, False, XA_WINDOW, &type, &format,
                         &items, &after, &data);
      if (data != nullptr) XFree(data);
      return items == 1;
    })) << "openbox did not start";
  }
  void TearDown() override {
    if (display_ != nullptr) XCloseDisplay(display_);
  }

  // A mapped window, managed by openbox, with the given class, instance,
  // title (_NET_WM_NAME, or WM_NAME alone) and _NET_WM_PID.
  Window MakeWindow(const char* resClass, const char* resName, const std::string& title, bool netName,
                    unsigned long pid) {
    const Window window =
        XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 120, 80, 0, 0, 0xFFFFFF);
    XClassHint hint{const_cast<char*>(resName), const_cast<char*>(resClass)};
    XSetClassHint(display_, window, &hint);
    SetTitle(window, title, netName);
    XChangeProperty(display_, window, XInternAtom(display_, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(&pid), 1);
    // The window manager sets WM_STATE on the windows it manages. One mapped
    // while openbox is still starting (it announces itself before it
    // manages) can be missed: mapped again then, as a client would.
    const Atom wmState = XInternAtom(display_, "WM_STATE", False);
    bool managed = false;
    for (int attempt = 0; attempt < 10 && !managed; ++attempt) {
      XUnmapWindow(display_, window);
      XMapWindow(display_, window);
      XSync(display_, False);
      managed = WaitFor(
          [&] {
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            XGetWindowProperty(display_, window, wmState, 0, 2, False, wmState, &type, &format, &items,
                               &after, &data);
            if (data != nullptr) XFree(data);
            return items > 0;
          },
          2s);
    }
    EXPECT_TRUE(managed) << resClass;
    return window;
  }

  void SetTitle(Window window, const std::string& title, bool netName) {
    const Atom property = netName ? XInternAtom(display_, "_NET_WM_NAME", False) : XA_WM_NAME;
    const Atom type = netName ? XInternAtom(display_, "UTF8_STRING", False) : XA_STRING;
    XChangeProperty(display_, window, property, type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    XSync(display_, False);
  }

  static void Activate(Window window) {
    char command[64];
    std::snprintf(command, sizeof command, "wmctrl -i -a 0x%lx", window);
    ASSERT_EQ(std::system(command), 0) << command;
  }

  static inline pid_t windowManager_ = -1;
  Display* display_ = nullptr;
};

TEST_F(X11FocusSourceTest, EachFocusAndTitleChangeIsReportedOnceWithClassTitleAndPid) {
  const Window editor = MakeWindow("Editor", "editor-main", "notes.txt – Editor", true, 4242);
  // Latin-1 WM_NAME only, as old toolkits set it: read as UTF-8.
  const Window game = MakeWindow("SuperGame", "supergame", "Caf\xe9 Level", false, 5151);
  const FocusedApplication editorApp{"Editor", "editor-main", "notes.txt – Editor", 4242};
  const FocusedApplication gameApp{"SuperGame", "supergame", "Caf\xc3\xa9 Level", 5151};

  Reports reports;
  X11FocusSource source;
  ASSERT_TRUE(source.Watch([&](const FocusedApplication& app) { reports.Add(app); }));
  ASSERT_TRUE(WaitFor([&] { return !reports.seen().empty(); })) << "the window in front at start";

  Activate(editor);
  ASSERT_TRUE(WaitFor([&] { return reports.seen().back() == editorApp; }));
  Activate(game);
  ASSERT_TRUE(WaitFor([&] { return reports.seen().back() == gameApp; }));

  // A new title of the window in front, in two property writes (the
  // second one the same): one report.
  SetTitle(game, "Caf\xe9 Level 2", false);
  SetTitle(game, "Caf\xe9 Level 2", false);
  FocusedApplication retitled = gameApp;
  retitled.title = "Caf\xc3\xa9 Level 2";
  ASSERT_TRUE(WaitFor([&] { return reports.seen().back() == retitled; }));
  // A window behind retitling itself: nothing.
  SetTitle(editor, "other.txt – Editor", true);

  Activate(editor);
  FocusedApplication editorRetitled = editorApp;
  editorRetitled.title = "other.txt – Editor";
  ASSERT_TRUE(WaitFor([&] { return reports.seen().back() == editorRetitled; }));
  std::this_thread::sleep_for(300ms);

  // Between two windows openbox leaves none active for a moment: an empty
  // report, which the switcher's settle time absorbs.
  const std::vector<FocusedApplication> seen = reports.seen();
  std::vector<FocusedApplication> windows;
  for (const FocusedApplication& app : seen) {
    if (app != FocusedApplication{}) windows.push_back(app);
  }
  ASSERT_GE(windows.size(), 4u);
  const std::vector<FocusedApplication> tail(windows.end() - 4, windows.end());
  EXPECT_EQ(tail, (std::vector<FocusedApplication>{editorApp, gameApp, retitled, editorRetitled}));
  for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_NE(seen[i], seen[i - 1]) << "reported twice at " << i;
}

TEST_F(X11FocusSourceTest, TheChainPicksTheX11SourceOutsideWayland) {
  unsetenv("WAYLAND_DISPLAY");
  setenv("XDG_SESSION_TYPE", "x11", 1);
  const Window window = MakeWindow("Term", "term", "shell", true, 99);
  Activate(window);
  Reports reports;
  const std::unique_ptr<FocusSource> source =
      WatchFocus([&](const FocusedApplication& app) { reports.Add(app); });
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->mechanism(), "the X server's _NET_ACTIVE_WINDOW");
  EXPECT_TRUE(WaitFor([&] { return reports.Count({"Term", "term", "shell", 99}) == 1; }));

  // On a Wayland desktop the X server sees XWayland's windows only.
  setenv("XDG_SESSION_TYPE", "wayland", 1);
  EXPECT_EQ(WatchFocus([](const FocusedApplication&) {}), nullptr);
}

TEST(ProcessExecutable, NamesThisTestAndNothingForPidZero) {
  char self[4096] = {};
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
  EXPECT_EQ(ProcessExecutable(static_cast<uint32_t>(getpid())), self);
  EXPECT_EQ(ProcessExecutable(0), "");
}

}  // namespace
}  // namespace velmora
