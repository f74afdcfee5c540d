#include "platform/platform_bindings.h"

#include "platform/linux/active_layout.h"
#include "platform/linux/durable_file_replacer.h"
#include "platform/linux/evdev_key_table.h"
#include "platform/linux/input_binding_choice.h"
#include "platform/linux/posix_shell_launcher.h"
#include "platform/log.h"
#include "platform/null_bindings.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <string>
#include <string_view>
#include <vector>

#if VELMORA_WITH_X11
#include <X11/Xlib.h>

#include "platform/linux/x11_key_capture.h"
#include "platform/linux/x11_layout_source.h"
#include "platform/linux/x11_pointer_speed.h"
#include "platform/linux/xtest_input_sink.h"
#endif
#if VELMORA_WITH_UINPUT
#include "platform/linux/evdev_key_capture.h"
#include "platform/linux/gsettings_layout_source.h"
#include "platform/linux/gsettings_pointer_speed.h"
#include "platform/linux/kde_layout_source.h"
#include "platform/linux/kwin_pointer_speed.h"
#include "platform/linux/sway_layout_source.h"
#include "platform/linux/uinput_input_sink.h"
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

// Both unused in a core-only build, which has no desktop bindings.
[[maybe_unused]] bool IsSet(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

// Whether $XDG_CURRENT_DESKTOP names the desktop.
[[maybe_unused]] bool OnDesktop(std::string_view name) {
  const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
  return desktop != nullptr && std::string_view(desktop).find(name) != std::string_view::npos;
}

// The mechanisms that may tell this desktop's keyboard layout, the most
// direct first: a Wayland compositor's own, then the X server's keymap (on
// a Wayland desktop XWayland's, which follows the compositor's).
std::vector<std::unique_ptr<LayoutSource>> LayoutSourcesOfThisDesktop() {
  std::vector<std::unique_ptr<LayoutSource>> sources;
#if VELMORA_WITH_UINPUT
  if (IsWaylandSession()) {
    if (IsSet("SWAYSOCK")) sources.push_back(std::make_unique<SwayLayoutSource>(std::getenv("SWAYSOCK")));
    if (OnDesktop("GNOME")) {
      if (std::unique_ptr<GSettingsLayoutSource> gnome = GSettingsLayoutSource::Open())
        sources.push_back(std::move(gnome));
    }
    if (OnDesktop("KDE")) {
      if (std::unique_ptr<KdeLayoutSource> kde = KdeLayoutSource::Open(KdeLayoutSource::DefaultKxkbrc()))
        sources.push_back(std::move(kde));
    }
  }
#endif
#if VELMORA_WITH_X11
  if (IsSet("DISPLAY")) sources.push_back(std::make_unique<X11LayoutSource>());
#endif
  return sources;
}

// One for the process, shared by synthetic input and recording; chosen at
// the first use and logged then.
std::shared_ptr<ActiveLayout> KeyboardLayoutInUse() {
  static const std::shared_ptr<ActiveLayout> layout = [] {
    auto active = std::make_shared<ActiveLayout>();
    active->Follow(LayoutSourcesOfThisDesktop());
    return active;
  }();
  return layout;
}

}  // namespace

std::string InputProblemMessage(InputReach reach) {
  switch (reach) {
    case InputReach::kUinputDenied:
      return "Velmora may not open /dev/uinput, so on this Wayland desktop its macros, shortcuts and "
             "mute key do nothing. Install the Velmora package, or its udev rule alone:\n"
             "  sudo install -m 644 packaging/71-velmora-uinput.rules /etc/udev/rules.d/\n"
             "  sudo udevadm control --reload && sudo udevadm trigger --name-match=uinput\n"
             "then start Velmora again.";
    case InputReach::kUinputMissing:
      return "This system has no /dev/uinput, so on this Wayland desktop Velmora's macros, shortcuts "
             "and mute key do nothing. Load the kernel's uinput module:\n"
             "  sudo modprobe uinput\n"
             "(the Velmora package loads it at every start of the system), then start Velmora again.";
    case InputReach::kDesktop:
    case InputReach::kNoDesktop: break;
  }
  return {};
}

bool IsWaylandSession() {
  // Without the override, the choice of input binding is the session's kind.
  return ChooseInputBinding(nullptr, std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_SESSION_TYPE"))
             .binding == InputBinding::kUinput;
}

uint8_t NativeScanCodeToVirtualKey(uint32_t nativeScanCode) {
  if (nativeScanCode < kXkbKeycodeOffset) return 0;
  return KeyboardLayoutInUse()->VirtualKey(nativeScanCode - kXkbKeycodeOffset);
}

std::unique_ptr<InputSink> CreateInputSink() {
  const InputBindingChoice choice = ChooseInputBindingFromEnvironment();
  if (!choice.ignoredOverride.empty()) {
    LogWarning(LogCategory::Platform,
               "VELMORA_INPUT=" + choice.ignoredOverride + " is neither uinput nor xtest; ignored");
  }
#if VELMORA_WITH_UINPUT
  if (choice.binding == InputBinding::kUinput) {
    int error = 0;
    if (std::unique_ptr<UinputInputSink> sink = UinputInputSink::Open(&error, KeyboardLayoutInUse())) {
      LogInfo(LogCategory::Platform, "synthetic input: uinput device \"" +
                                         std::string(UinputInputSink::kDeviceName) + "\" at " +
                                         sink->devnode() + " (" + choice.reason + ")");
      return sink;
    }
    // No node, or a node without a driver behind it: the module is not loaded.
    const InputReach reach = error == ENOENT || error == ENODEV || error == ENXIO ? InputReach::kUinputMissing
                                                                                  : InputReach::kUinputDenied;
    LogWarning(LogCategory::Platform,
               "synthetic input: none, /dev/uinput: " + std::string(std::strerror(error)) + " (" +
                   choice.reason + "). " + InputProblemMessage(reach));
    return std::make_unique<NullInputSink>(reach);
  }
#endif
#if VELMORA_WITH_X11
  // Without a display nothing is typed anywhere: the layout is not looked for.
  if (IsSet("DISPLAY")) {
    if (std::unique_ptr<XTestInputSink> sink = XTestInputSink::Open(nullptr, KeyboardLayoutInUse())) {
      LogInfo(LogCategory::Platform, "synthetic input: XTEST (" + choice.reason + ")");
      return sink;
    }
  }
#endif
  LogInfo(LogCategory::Platform, "synthetic input: none, no X display with XTEST (" + choice.reason + ")");
  return std::make_unique<NullInputSink>();
}

std::unique_ptr<ShellLauncher> CreateShellLauncher() {
  if (HasDisplay()) return std::make_unique<PosixShellLauncher>();
  return std::make_unique<NullShellLauncher>();
}

std::unique_ptr<PointerSpeed> CreatePointerSpeed() {
  if (IsWaylandSession()) {
    // XWayland's pointer settings move no pointer of the desktop: the
    // compositor's own settings do.
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    const std::string_view desktops = desktop != nullptr ? desktop : "";
#if VELMORA_WITH_UINPUT
    if (desktops.find("GNOME") != std::string_view::npos) {
      if (std::unique_ptr<GSettingsPointerSpeed> speed = GSettingsPointerSpeed::Open()) {
        LogInfo(LogCategory::Platform, "pointer speed: GNOME's, through GSettings");
        return speed;
      }
    }
    if (desktops.find("KDE") != std::string_view::npos) {
      if (std::unique_ptr<KWinPointerSpeed> speed = KWinPointerSpeed::Open()) {
        LogInfo(LogCategory::Platform, "pointer speed: KWin's, through its input devices on the session bus");
        return speed;
      }
    }
#endif
    LogInfo(LogCategory::Platform, "pointer speed: this Wayland desktop (" +
                                       std::string(desktops.empty() ? "unknown" : desktops) +
                                       ") does not let programs set it; the driver leaves it alone");
    return std::make_unique<NullPointerSpeed>();
  }
#if VELMORA_WITH_X11
  if (std::unique_ptr<X11PointerSpeed> speed = X11PointerSpeed::Open()) return speed;
#endif
  return std::make_unique<NullPointerSpeed>();
}

std::unique_ptr<FileReplacer> CreateFileReplacer() {
  return std::make_unique<DurableFileReplacer>(DurableFileReplacer::DefaultStateFolder());
}

namespace {

// What StartOpeningPlatformBindings opens; the bindings it leaves null are
// opened with the rest. Started and taken on the thread that starts the
// program.
std::future<PlatformBindings>& Opening() {
  static std::future<PlatformBindings> opening;
  return opening;
}

}  // namespace

void StartOpeningPlatformBindings() {
#if VELMORA_WITH_X11
  // The bindings open their display connections side by side, while Qt
  // opens its own, and use them from several threads later: Xlib must know
  // before its first use anywhere (Qt's own call then does nothing).
  XInitThreads();
#endif
  // Each binding opens a connection of its own to the display, a few round
  // trips each; opened one after the other they held up start-up for 4 to
  // 5 ms, and side by side still 3 to 4 after the application object.
  Opening() = std::async(std::launch::async, [] {
    auto launcher = std::async(std::launch::async, CreateShellLauncher);
    // A Wayland desktop's pointer speed goes through its session bus (KDE's
    // through QtDBus, which wants the application object): opened with the
    // rest.
    std::future<std::unique_ptr<PointerSpeed>> pointerSpeed;
    if (!IsWaylandSession()) pointerSpeed = std::async(std::launch::async, CreatePointerSpeed);
    PlatformBindings opened;
    opened.input = CreateInputSink();
    opened.shell = launcher.get();
    if (pointerSpeed.valid()) opened.pointerSpeed = pointerSpeed.get();
    return opened;
  });
}

PlatformBindings CreatePlatformBindings() {
  if (!Opening().valid()) StartOpeningPlatformBindings();
  PlatformBindings bindings = Opening().get();
  if (!bindings.pointerSpeed) bindings.pointerSpeed = CreatePointerSpeed();
  bindings.files = CreateFileReplacer();
  return bindings;
}

std::unique_ptr<KeyCapture> CreateKeyCapture() {
#if VELMORA_WITH_X11
  // A Wayland desktop lets no program grab the keyboard of others; without
  // a display there is nothing to grab, and nothing is opened.
  const char* display = std::getenv("DISPLAY");
  if (!IsWaylandSession() && display != nullptr && *display != '\0')
    return std::make_unique<X11KeyCapture>(nullptr, KeyboardLayoutInUse());
#endif
#if VELMORA_WITH_UINPUT
  if (IsWaylandSession()) {
    // The compositor shares keys with no program, but the kernel's event
    // nodes of the keyboards are there to read for a user allowed to.
    const std::vector<std::string> keyboards = EvdevKeyCapture::ReadableKeyboards();
    if (!keyboards.empty()) {
      LogInfo(LogCategory::Platform, "macro recording: system-wide, from the event nodes of " +
                                         std::to_string(keyboards.size()) + " keyboard(s)");
      return std::make_unique<EvdevKeyCapture>(EvdevKeyCapture::kInputFolder, KeyboardLayoutInUse());
    }
    LogInfo(LogCategory::Platform,
            "macro recording: the driver's window only; no keyboard's event node in " +
                std::string(EvdevKeyCapture::kInputFolder) +
                " may be read (a member of the input group records from every program)");
  }
#endif
  return nullptr;
}

std::string RunProgramAgain(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::fflush(nullptr);
  ::execv("/proc/self/exe", argv.data());
  return std::strerror(errno);
}

}  // namespace velmora
