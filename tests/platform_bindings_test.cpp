// Runs on an Xvfb server of its own (see tests/CMakeLists.txt); the display is
// taken away by unsetting DISPLAY.
#include "platform/platform_bindings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/linux/posix_shell_launcher.h"
#include "platform/linux/x11_pointer_speed.h"
#include "platform/linux/xtest_input_sink.h"
#include "platform/null_bindings.h"

namespace velmora {
namespace {

TEST(PlatformBindingsTest, XBindingsWhenADisplayOpens) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run through ctest (xvfb-run)";
  EXPECT_NE(dynamic_cast<XTestInputSink*>(CreateInputSink().get()), nullptr);
  EXPECT_NE(dynamic_cast<PosixShellLauncher*>(CreateShellLauncher().get()), nullptr);
  const std::unique_ptr<PointerSpeed> speed = CreatePointerSpeed();
  EXPECT_NE(dynamic_cast<X11PointerSpeed*>(speed.get()), nullptr);
  EXPECT_EQ(speed->Read(), 10);
}

TEST(PlatformBindingsTest, BindingsThatDoNothingWithoutADisplay) {
  const char* display = std::getenv("DISPLAY");
  const std::string saved = display != nullptr ? display : "";
  unsetenv("DISPLAY");
  std::unique_ptr<InputSink> input = CreateInputSink();
  std::unique_ptr<ShellLauncher> shell = CreateShellLauncher();
  std::unique_ptr<PointerSpeed> speed = CreatePointerSpeed();
  if (!saved.empty()) setenv("DISPLAY", saved.c_str(), 1);

  EXPECT_NE(dynamic_cast<NullInputSink*>(input.get()), nullptr);
  EXPECT_NE(dynamic_cast<NullShellLauncher*>(shell.get()), nullptr);
  ASSERT_NE(dynamic_cast<NullPointerSpeed*>(speed.get()), nullptr);
  // Apply and close read before they set: an unreadable speed is left alone.
  EXPECT_EQ(speed->Read(), std::nullopt);
  EXPECT_FALSE(speed->Set(7));
}

}  // namespace
}  // namespace velmora
