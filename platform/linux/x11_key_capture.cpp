#include "platform/linux/x11_key_capture.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "platform/linux/evdev_key_table.h"
#include "platform/linux/x11_error_trap.h"
#include "platform/linux/x11_key_map.h"
#include "platform/log.h"

namespace velmora {
namespace {

constexpr int kLevelsLookedAt = 2;  // a keypad key names its digit on level 1

// Keysym to virtual-key code, the inverse of KeysymForVirtualKey. The generic
// Shift, Ctrl and Alt codes (16..18) share their keysyms with the left-hand
// codes (160, 162, 164); the higher, left-hand code wins, as the keyboard
// hook reports it on Windows. Extended forms only fill gaps (keypad Enter is
// Return).
std::unordered_map<unsigned long, uint8_t> VirtualKeysByKeysym() {
  std::unordered_map<unsigned long, uint8_t> map;
  for (int vk = 1; vk <= 254; ++vk) {
    if (const unsigned long keysym = KeysymForVirtualKey(static_cast<uint8_t>(vk), false); keysym != 0) {
      map[keysym] = static_cast<uint8_t>(vk);
    }
  }
  for (int vk = 1; vk <= 254; ++vk) {
    if (const unsigned long keysym = KeysymForVirtualKey(static_cast<uint8_t>(vk), true); keysym != 0) {
      map.try_emplace(keysym, static_cast<uint8_t>(vk));
    }
  }
  return map;
}

}  // namespace

X11KeyCapture::X11KeyCapture(const char* displayName, std::shared_ptr<const ActiveLayout> layout)
    : displayName_(displayName), layout_(layout ? std::move(layout) : std::make_shared<ActiveLayout>()) {}

X11KeyCapture::~X11KeyCapture() {
  Stop();
}

void X11KeyCapture::BuildKeycodeTable() {
  virtualKeyOfKeycode_.fill(0);
  evdevKeycodes_ = UsesEvdevKeycodes(display_);
  // The key itself, by the layout in use, read as each key comes (see Run).
  if (evdevKeycodes_) return;
  // Another numbering (an old Xorg keyboard driver): the keys are known only
  // by the symbols of their first group.
  LogInfo(LogCategory::Platform, "X server without evdev keycodes: keys are recorded by their symbols");
  static const std::unordered_map<unsigned long, uint8_t> byKeysym = VirtualKeysByKeysym();
  int minKeycode = 0;
  int maxKeycode = 0;
  XDisplayKeycodes(display_, &minKeycode, &maxKeycode);
  for (int keycode = minKeycode; keycode <= maxKeycode && keycode < 256; ++keycode) {
    for (int level = 0; level < kLevelsLookedAt; ++level) {
      const KeySym keysym = XkbKeycodeToKeysym(display_, static_cast<KeyCode>(keycode), 0, level);
      if (const auto found = byKeysym.find(keysym); keysym != NoSymbol && found != byKeysym.end()) {
        virtualKeyOfKeycode_[static_cast<std::size_t>(keycode)] = found->second;
        break;
      }
    }
  }
}

bool X11KeyCapture::Start(Callback onKey) {
  if (running()) return true;
  Display* display = XOpenDisplay(displayName_);
  if (display == nullptr) return false;
  IgnoreX11ErrorsOn(display);
  display_ = display;
  Bool detectable = False;
  XkbSetDetectableAutoRepeat(display_, True, &detectable);
  BuildKeycodeTable();
  const int grab =
      XGrabKeyboard(display_, DefaultRootWindow(display_), False, GrabModeAsync, GrabModeAsync, CurrentTime);
  if (grab != GrabSuccess || !wakePipe_.Open()) {
    if (grab == GrabSuccess) XUngrabKeyboard(display_, CurrentTime);
    StopIgnoringX11ErrorsOn(display_);
    XCloseDisplay(display_);
    display_ = nullptr;
    return false;
  }
  onKey_ = std::move(onKey);
  stopRequested_ = false;
  thread_ = std::thread([this] { Run(); });
  return true;
}

void X11KeyCapture::Stop() {
  if (!running()) return;
  stopRequested_ = true;
  wakePipe_.Wake();
  thread_.join();
  XUngrabKeyboard(display_, CurrentTime);
  XSync(display_, False);
  StopIgnoringX11ErrorsOn(display_);
  XCloseDisplay(display_);
  display_ = nullptr;
  wakePipe_.Close();
  onKey_ = nullptr;
}

void X11KeyCapture::Run() {
  std::array<pollfd, 2> fds{{{ConnectionNumber(display_), POLLIN, 0}, {wakePipe_.fd(), POLLIN, 0}}};
  while (!stopRequested_) {
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type == MappingNotify) {
        XRefreshKeyboardMapping(&event.xmapping);
        BuildKeycodeTable();
        continue;
      }
      if (event.type != KeyPress && event.type != KeyRelease) continue;
      const unsigned keycode = event.xkey.keycode & 0xFFu;
      // As Windows reads a key through its scan code and the layout: whatever
      // the level (AltGr), a key records as the same virtual key, and keypad
      // keys as numeric-pad keys with Num Lock off too; a layout switch
      // while recording counts from the next key.
      const uint8_t vk =
          evdevKeycodes_
              ? (keycode < kXkbKeycodeOffset ? 0 : layout_->VirtualKey(keycode - kXkbKeycodeOffset))
              : virtualKeyOfKeycode_[keycode];
      // Keys without a Windows code (some media keys) are swallowed by the
      // grab all the same, but there is nothing to record.
      if (vk != 0) {
        onKey_(CapturedKey{vk, event.type == KeyPress});
      } else if (!loggedUnrecordable_[keycode]) {
        loggedUnrecordable_[keycode] = true;
        LogInfo(LogCategory::Platform,
                "X keycode " + std::to_string(keycode) + " has no virtual key and is not recorded");
      }
    }
    if (stopRequested_) break;
    // A dead connection (server gone) ends the capture thread; Stop still
    // cleans up.
    if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) break;
    if ((fds[0].revents & (POLLHUP | POLLERR)) != 0) break;
  }
}

}  // namespace velmora
