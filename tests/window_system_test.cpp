// The window system's settings made before the application object: what Qt
// reads then, and what the programs the driver starts inherit afterwards.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/window_system.h"

namespace velmora {
namespace {

constexpr char kNoSharedMemory[] = "QT_XCB_NO_MITSHM";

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

}  // namespace
}  // namespace velmora
