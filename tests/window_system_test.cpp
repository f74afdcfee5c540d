// The window system's settings made before the application object: what Qt
// reads then, and what the programs the driver starts inherit afterwards.
// Each test sets the session it needs.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/window_system.h"

namespace velmora {
namespace {

constexpr char kNoSharedMemory[] = "QT_XCB_NO_MITSHM";
constexpr char kPlatform[] = "QT_QPA_PLATFORM";

TEST(WindowSystem, SharedMemoryIsOffForQtAloneAndAUsersOwnSettingStays) {
  // An X11 session: the Wayland choice leaves this setting alone.
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("XDG_SESSION_TYPE");

  unsetenv(kNoSharedMemory);
  ChooseWindowSystem();
  ASSERT_NE(std::getenv(kNoSharedMemory), nullptr);
  EXPECT_STREQ(std::getenv(kNoSharedMemory), "1");
  WindowSystemStarted();
  EXPECT_EQ(std::getenv(kNoSharedMemory), nullptr);

  setenv(kNoSharedMemory, "0", 1);
  ChooseWindowSystem();
  WindowSystemStarted();
  ASSERT_NE(std::getenv(kNoSharedMemory), nullptr);
  EXPECT_STREQ(std::getenv(kNoSharedMemory), "0");
}

// On a Wayland desktop with XWayland the window runs under XWayland; the
// programs the driver starts still see the session as it is.
TEST(WindowSystem, XWaylandIsChosenForTheWindowAloneAndAUsersOwnChoiceStays) {
  setenv("WAYLAND_DISPLAY", "wayland-0", 1);
  setenv("DISPLAY", ":0", 1);

  unsetenv(kPlatform);
  ChooseWindowSystem();
  ASSERT_NE(std::getenv(kPlatform), nullptr);
  EXPECT_STREQ(std::getenv(kPlatform), "xcb");
  WindowSystemStarted();
  EXPECT_EQ(std::getenv(kPlatform), nullptr);

  setenv(kPlatform, "wayland", 1);
  ChooseWindowSystem();
  WindowSystemStarted();
  ASSERT_NE(std::getenv(kPlatform), nullptr);
  EXPECT_STREQ(std::getenv(kPlatform), "wayland");
}

}  // namespace
}  // namespace velmora
