// The wlroots focus source against a real sway 1.7 (headless backend) with
// two foot terminals of different app_id, focus moved with swaymsg. One sway
// per program; skipped where sway or foot is missing.
#include "platform/linux/wlr_foreign_toplevel_source.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/focused_application_print.h"
#include "tests/sway_session.h"
#include "tests/warning_log.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::SwaySession;
using namespace std::chrono_literals;

class Reports {
 public:
  FocusSource::Callback callback() {
    return [this](const FocusedApplication& app) {
      std::lock_guard lock(mutex_);
      seen_.push_back(app);
      changed_.notify_all();
    };
  }
  // Waits until report number `count` (1-based) has come, or the time is up.
  bool WaitFor(size_t count, std::chrono::milliseconds timeout = 10s) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return seen_.size() >= count; });
  }
  std::vector<FocusedApplication> seen() {
    std::lock_guard lock(mutex_);
    return seen_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<FocusedApplication> seen_;
};

SwaySession* g_sway = nullptr;

FocusedApplication Probe(const std::string& appId) {
  return {appId, "", appId + " title", 0};
}

std::string Describe(const std::vector<FocusedApplication>& apps) {
  std::string text;
  for (const FocusedApplication& app : apps) text += "[" + app.appId + " | " + app.title + "] ";
  return text;
}

TEST(WlrForeignToplevelSourceTest, ReportsTheWindowInFrontThenEachFocusMoveOnce) {
  pid_t second = -1;
  ASSERT_TRUE(g_sway->StartClient("velmora-probe-a"));
  ASSERT_TRUE(g_sway->StartClient("velmora-probe-b", &second));

  Reports reports;
  {
    WlrForeignToplevelSource source;
    ASSERT_TRUE(source.Watch(reports.callback()));
    ASSERT_TRUE(reports.WaitFor(1));
    EXPECT_EQ(reports.seen()[0], Probe("velmora-probe-b"));

    ASSERT_EQ(g_sway->Msg({"[app_id=velmora-probe-a] focus"}).exitCode, 0);
    ASSERT_TRUE(reports.WaitFor(2));
    ASSERT_EQ(g_sway->Msg({"[app_id=velmora-probe-b] focus"}).exitCode, 0);
    ASSERT_TRUE(reports.WaitFor(3));
    // Focus on a window already in front changes nothing.
    ASSERT_EQ(g_sway->Msg({"[app_id=velmora-probe-b] focus"}).exitCode, 0);
    // The window in front closes: its neighbour takes the focus.
    kill(second, SIGTERM);
    ASSERT_TRUE(reports.WaitFor(4));
    // No late duplicate or empty report between two windows.
    std::this_thread::sleep_for(300ms);
  }
  const std::vector<FocusedApplication> expected = {Probe("velmora-probe-b"), Probe("velmora-probe-a"),
                                                    Probe("velmora-probe-b"), Probe("velmora-probe-a")};
  EXPECT_EQ(reports.seen(), expected) << Describe(reports.seen());
}

TEST(WlrForeignToplevelSourceTest, WithoutTheCompositorsListTheSourceDoesNotRunHere) {
  // No compositor at all, and weston, which offers no foreign-toplevel list.
  const pid_t weston = g_sway->session().Spawn(
      {"weston", "--backend=headless-backend.so", "--socket=velmora-weston", "--idle-time=0"}, "weston");
  const fs::path westonSocket = g_sway->session().runtimeDir() / "velmora-weston";
  for (int i = 0; i < 500 && !fs::exists(westonSocket) && g_sway->session().Running(weston); ++i)
    std::this_thread::sleep_for(20ms);
  ASSERT_TRUE(fs::exists(westonSocket)) << g_sway->session().Log("weston");

  Reports reports;
  for (const char* display : {"velmora-no-such-display", "velmora-weston"}) {
    setenv("WAYLAND_DISPLAY", display, 1);
    WlrForeignToplevelSource source;
    EXPECT_FALSE(source.Watch(reports.callback())) << display;
  }
  setenv("WAYLAND_DISPLAY", g_sway->waylandDisplay().c_str(), 1);
  EXPECT_TRUE(reports.seen().empty());
}

TEST(WlrForeignToplevelSourceTest, TheCompositorEndingIsSaidAndLeavesNoWindowInFront) {
  auto other = std::make_unique<SwaySession>();
  std::string error;
  ASSERT_TRUE(other->Start(error)) << error;
  ASSERT_TRUE(other->StartClient("velmora-probe-c"));
  setenv("XDG_RUNTIME_DIR", other->session().runtimeDir().c_str(), 1);
  setenv("WAYLAND_DISPLAY", other->waylandDisplay().c_str(), 1);

  Reports reports;
  testing::WarningLog log;
  SetLogSink(&log);
  {
    WlrForeignToplevelSource source;
    const bool watching = source.Watch(reports.callback());
    setenv("XDG_RUNTIME_DIR", g_sway->session().runtimeDir().c_str(), 1);
    setenv("WAYLAND_DISPLAY", g_sway->waylandDisplay().c_str(), 1);
    ASSERT_TRUE(watching);
    ASSERT_TRUE(reports.WaitFor(1));
    other.reset();
    ASSERT_TRUE(reports.WaitFor(2));
  }
  SetLogSink(nullptr);
  EXPECT_EQ(reports.seen(),
            (std::vector<FocusedApplication>{Probe("velmora-probe-c"), FocusedApplication{}}));
  ASSERT_EQ(log.warnings.size(), 1u);
  EXPECT_NE(log.warnings[0].find("lost the Wayland compositor"), std::string::npos) << log.warnings[0];
}

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  std::string missing = velmora::testing::SwaySession::MissingComponents();
  // The second case's compositor without the foreign-toplevel list.
  if (missing.empty()) missing = velmora::testing::MissingPrograms({"weston"});
  if (!missing.empty()) {
    std::cerr << "skipped: not here: " << missing << "\n";
    return 77;
  }
  velmora::testing::SwaySession sway;
  std::string error;
  if (!sway.Start(error)) {
    std::cerr << error << "\n";
    return 1;
  }
  // The source connects as the driver would, from the session's environment.
  setenv("XDG_RUNTIME_DIR", sway.session().runtimeDir().c_str(), 1);
  setenv("WAYLAND_DISPLAY", sway.waylandDisplay().c_str(), 1);
  velmora::g_sway = &sway;
  return RUN_ALL_TESTS();
}
