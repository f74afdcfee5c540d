#include "platform/platform_bindings.h"

#include "platform/linux/durable_file_replacer.h"
#include "platform/linux/posix_shell_launcher.h"
#include "platform/null_bindings.h"

#if VELMORA_WITH_X11
#include <X11/Xlib.h>

#include "platform/linux/x11_pointer_speed.h"
#include "platform/linux/xtest_input_sink.h"
#endif

namespace velmora {
namespace {

bool HasDisplay() {
#if VELMORA_WITH_X11
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  XCloseDisplay(display);
  return true;
#else
  return false;
#endif
}

}  // namespace

std::unique_ptr<InputSink> CreateInputSink() {
#if VELMORA_WITH_X11
  if (std::unique_ptr<XTestInputSink> sink = XTestInputSink::Open()) return sink;
#endif
  return std::make_unique<NullInputSink>();
}

std::unique_ptr<ShellLauncher> CreateShellLauncher() {
  if (HasDisplay()) return std::make_unique<PosixShellLauncher>();
  return std::make_unique<NullShellLauncher>();
}

std::unique_ptr<PointerSpeed> CreatePointerSpeed() {
#if VELMORA_WITH_X11
  if (std::unique_ptr<X11PointerSpeed> speed = X11PointerSpeed::Open()) return speed;
#endif
  return std::make_unique<NullPointerSpeed>();
}

std::unique_ptr<FileReplacer> CreateFileReplacer() {
  return std::make_unique<DurableFileReplacer>(DurableFileReplacer::DefaultStateFolder());
}

}  // namespace velmora
