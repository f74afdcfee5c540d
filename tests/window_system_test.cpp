// The window system's settings made before the application object: what Qt
// reads then, and what the programs the driver starts inherit afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/window_system.h"

namespace velmora {
namespace {

struct SetForQt {
  const char* variable;
  bool waylandSession;   // a Wayland desktop with XWayland, else X11
  const char* chosen;    // what the driver sets where the user set nothing
  const char* usersOwn;  // a value the user set, which stays
};

// Shared memory is off for the window on X11; a Wayland desktop's window
// runs under XWayland. Neither reaches the driver's programs, and a user's
// own setting stays as it is.
TEST(WindowSystem, WhatIsSetForQtAloneGoesAfterItAndAUsersOwnSettingStays) {
  for (const SetForQt& c :
       {SetForQt{"QT_XCB_NO_MITSHM", false, "1", "0"}, SetForQt{"QT_QPA_PLATFORM", true, "xcb", "wayland"}}) {
    if (c.waylandSession) {
      setenv("WAYLAND_DISPLAY", "wayland-0", 1);
      setenv("DISPLAY", ":0", 1);
    } else {
      unsetenv("WAYLAND_DISPLAY");
      unsetenv("XDG_SESSION_TYPE");
    }

    unsetenv(c.variable);
    ChooseWindowSystem();
    ASSERT_NE(std::getenv(c.variable), nullptr) << c.variable;
    EXPECT_STREQ(std::getenv(c.variable), c.chosen);
    WindowSystemStarted();
    EXPECT_EQ(std::getenv(c.variable), nullptr) << c.variable;

    setenv(c.variable, c.usersOwn, 1);
    ChooseWindowSystem();
    WindowSystemStarted();
    ASSERT_NE(std::getenv(c.variable), nullptr) << c.variable;
    EXPECT_STREQ(std::getenv(c.variable), c.usersOwn);
  }
}

}  // namespace
}  // namespace velmora
