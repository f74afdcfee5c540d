// KDE Plasma's keyboard layout: the user's kxkbrc, and a real KWin (headless,
// virtual output, on a private session bus, started once for the program)
// serving the layouts of that kxkbrc as org.kde.keyboard, switched through
// its own setLayout while the source follows. Skipped where KWin
// (kwin-wayland) is not installed.
#include "platform/linux/kde_layout_source.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/linux/active_layout.h"
#include "tests/test_support.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

TEST(KxkbrcLayouts, ListsTheLayoutsWithTheirVariants) {
  EXPECT_EQ(KxkbrcLayouts("[Layout]\nDisplayNames=,\nLayoutList=us,fr\nUse=true\nVariantList=,azerty\n"),
            (std::vector<XkbLayoutName>{{"us", ""}, {"fr", "azerty"}}));
  EXPECT_EQ(KxkbrcLayouts("[Layout]\r\nLayoutList=de\r\n"), (std::vector<XkbLayoutName>{{"de", ""}}));
  // Another section's keys, a desktop that leaves the layout to the system,
  // no file at all.
  EXPECT_TRUE(KxkbrcLayouts("[Other]\nLayoutList=fr\n").empty());
  EXPECT_TRUE(KxkbrcLayouts("[Layout]\nLayoutList=fr\nUse=false\n").empty());
  EXPECT_TRUE(KxkbrcLayouts("").empty());
}

// KWin on a bus of its own, with a kxkbrc of us and fr.
class RealKWin {
 public:
  RealKWin() {
    if (std::system("command -v kwin_wayland >/dev/null") != 0) {
      why_ = "kwin_wayland (kwin-wayland) is not installed";
      return;
    }
    fs::create_directories(dir_ / "config");
    fs::create_directories(dir_ / "runtime");
    fs::permissions(dir_ / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    testing::WriteFile(dir_ / "config" / "kxkbrc", "[Layout]\nLayoutList=us,fr\nUse=true\nVariantList=,\n");
    // The packaged binary carries a file capability this kind of container
    // may not grant (exec fails with EPERM); a copy has none.
    fs::copy_file("/usr/bin/kwin_wayland", dir_ / "kwin_wayland");
    bus_ = g_test_dbus_new(G_TEST_DBUS_NONE);
    g_test_dbus_up(bus_);
    setenv("DBUS_SESSION_BUS_ADDRESS", g_test_dbus_get_bus_address(bus_), 1);
    setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (dir_ / "runtime").c_str(), 1);
    pid_ = fork();
    if (pid_ == 0) {
      setpgid(0, 0);
      const std::string log = (dir_ / "kwin.log").string();
      if (!freopen(log.c_str(), "w", stderr) || !freopen(log.c_str(), "a", stdout)) _exit(127);
      execl((dir_ / "kwin_wayland").c_str(), "kwin_wayland", "--virtual", "--width", "640", "--height", "480",
            "--socket", "wl-layout-test", "--no-lockscreen", static_cast<char*>(nullptr));
      _exit(127);
    }
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    for (auto deadline = std::chrono::steady_clock::now() + 60s;
         std::chrono::steady_clock::now() < deadline;) {
      GVariant* owned = g_dbus_connection_call_sync(
          bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
          g_variant_new("(s)", KdeLayoutSource::kService), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE,
          1000, nullptr, nullptr);
      gboolean has = FALSE;
      if (owned != nullptr) {
        g_variant_get(owned, "(b)", &has);
        g_variant_unref(owned);
      }
      if (has) {
        up_ = true;
        break;
      }
      std::this_thread::sleep_for(100ms);
    }
    g_object_unref(bus);
    if (!up_)
      why_ = "KWin did not serve " + std::string(KdeLayoutSource::kService) + ":\n" +
             testing::ReadFile(dir_ / "kwin.log");
  }
  ~RealKWin() {
    if (pid_ > 0) {
      kill(-pid_, SIGTERM);
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (bus_ != nullptr) {
      g_test_dbus_down(bus_);
      g_object_unref(bus_);
    }
  }

  bool up() const { return up_; }
  const std::string& why() const { return why_; }
  fs::path kxkbrc() const { return dir_ / "config" / "kxkbrc"; }

  // KWin's own switch, as the desktop's layout switcher does it.
  void SetLayout(unsigned index) {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    GVariant* reply = g_dbus_connection_call_sync(
        bus, KdeLayoutSource::kService, KdeLayoutSource::kPath, KdeLayoutSource::kInterface, "setLayout",
        g_variant_new("(u)", index), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    EXPECT_NE(reply, nullptr);
    if (reply != nullptr) g_variant_unref(reply);
    g_object_unref(bus);
  }

 private:
  testing::TempDir dir_;
  GTestDBus* bus_ = nullptr;
  pid_t pid_ = -1;
  bool up_ = false;
  std::string why_;
};

TEST(KdeLayoutSourceTest, FollowsKWinsLayoutSwitch) {
  if (!fs::exists("/usr/share/X11/xkb/rules/evdev")) GTEST_SKIP() << "xkb-data is not installed";
  RealKWin kwin;
  if (!kwin.up()) GTEST_SKIP() << kwin.why();
  std::unique_ptr<KdeLayoutSource> source = KdeLayoutSource::Open(kwin.kxkbrc());
  ASSERT_NE(source, nullptr);
  const std::optional<KeyboardLayout> first = source->Read();
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->name, "us");

  auto layout = std::make_shared<ActiveLayout>();
  std::vector<std::unique_ptr<LayoutSource>> sources;
  sources.push_back(std::move(source));
  layout->Follow(std::move(sources));
  kwin.SetLayout(1);
  for (auto deadline = std::chrono::steady_clock::now() + 10s;
       layout->name() != "fr" && std::chrono::steady_clock::now() < deadline;) {
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_EQ(layout->name(), "fr");
  EXPECT_EQ(layout->EvdevKey(0x41, false), KEY_Q);
  kwin.SetLayout(0);
  for (auto deadline = std::chrono::steady_clock::now() + 10s;
       layout->name() != "us" && std::chrono::steady_clock::now() < deadline;) {
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_EQ(layout->EvdevKey(0x41, false), KEY_A);
}

}  // namespace
}  // namespace velmora
