// Runs on an Xvfb server of its own (see tests/CMakeLists.txt). The trap installs
// its handler once per process, so this file holds its only test.
#include "platform/linux/x11_error_trap.h"

// Before the X headers, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

namespace velmora {
namespace {

int gOtherErrors = 0;

int CountError(Display*, XErrorEvent*) {
  ++gOtherErrors;
  return 0;
}

// A request the server refuses (a negative acceleration) and the round trip
// that brings the error back. Xlib's default handler would end the process.
void CauseError(Display* display) {
  XChangePointerControl(display, True, False, -5, 1, 0);
  XSync(display, False);
}

TEST(X11ErrorTrapTest, DropsErrorsOnOwnConnectionsAndPassesOthersOn) {
  Display* ours = XOpenDisplay(nullptr);
  Display* theirs = XOpenDisplay(nullptr);
  ASSERT_NE(ours, nullptr) << "no X display; run through ctest (xvfb-run)";
  ASSERT_NE(theirs, nullptr);
  // The handler someone else (the toolkit) installed before us.
  XSetErrorHandler(CountError);
  IgnoreX11ErrorsOn(ours);

  CauseError(ours);
  EXPECT_EQ(gOtherErrors, 0);
  CauseError(theirs);
  EXPECT_EQ(gOtherErrors, 1);

  StopIgnoringX11ErrorsOn(ours);
  CauseError(ours);
  EXPECT_EQ(gOtherErrors, 2);

  XCloseDisplay(theirs);
  XCloseDisplay(ours);
}

}  // namespace
}  // namespace velmora
