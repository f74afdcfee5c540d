#include "platform/linux/xtest_input_sink.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <optional>

#include "platform/linux/x11_error_trap.h"
#include "platform/linux/x11_key_map.h"

namespace velmora {
namespace {

constexpr unsigned int kButtonLeft = 1;
constexpr unsigned int kButtonMiddle = 2;
constexpr unsigned int kButtonRight = 3;

struct ButtonAction {
  unsigned int button;
  bool press;
};

std::optional<ButtonAction> ButtonActionOf(MouseButtonEvent event) {
  switch (event) {
    case MouseButtonEvent::kLeftDown: return ButtonAction{kButtonLeft, true};
    case MouseButtonEvent::kLeftUp: return ButtonAction{kButtonLeft, false};
    case MouseButtonEvent::kRightDown: return ButtonAction{kButtonRight, true};
    case MouseButtonEvent::kRightUp: return ButtonAction{kButtonRight, false};
    case MouseButtonEvent::kMiddleDown: return ButtonAction{kButtonMiddle, true};
    case MouseButtonEvent::kMiddleUp: return ButtonAction{kButtonMiddle, false};
  }
  return std::nullopt;
}

}  // namespace

std::unique_ptr<XTestInputSink> XTestInputSink::Open(const char* displayName) {
  Display* display = XOpenDisplay(displayName);
  if (display == nullptr) return nullptr;
  int eventBase = 0;
  int errorBase = 0;
  int major = 0;
  int minor = 0;
  if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
    XCloseDisplay(display);
    return nullptr;
  }
  IgnoreX11ErrorsOn(display);
  return std::unique_ptr<XTestInputSink>(new XTestInputSink(display));
}

XTestInputSink::XTestInputSink(Display* display) : display_(display) {}

XTestInputSink::~XTestInputSink() {
  StopIgnoringX11ErrorsOn(display_);
  XCloseDisplay(display_);
}

void XTestInputSink::RefreshKeymapLocked() {
  // The connection selects no events; what reaches it are keymap changes:
  // the core MappingNotify every client gets, and the XKB notifications that
  // Xlib takes in by itself while reading.
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    if (event.type == MappingNotify) XRefreshKeyboardMapping(&event.xmapping);
  }
}

void XTestInputSink::KeyEvent(uint8_t virtualKey, uint8_t /*scanCode*/, uint32_t flags) {
  const unsigned long keysym = KeysymForVirtualKey(virtualKey, (flags & kKeyEventExtended) != 0);
  if (keysym == NoSymbol) return;
  std::lock_guard lock(mutex_);
  RefreshKeymapLocked();
  const KeyCode keycode = XKeysymToKeycode(display_, keysym);
  if (keycode == 0) return;
  const Bool press = (flags & kKeyEventKeyUp) == 0 ? True : False;
  XTestFakeKeyEvent(display_, keycode, press, CurrentTime);
  XFlush(display_);
}

void XTestInputSink::MouseButton(MouseButtonEvent event) {
  const std::optional<ButtonAction> action = ButtonActionOf(event);
  if (!action) return;
  std::lock_guard lock(mutex_);
  XTestFakeButtonEvent(display_, action->button, action->press ? True : False, CurrentTime);
  XFlush(display_);
}

}  // namespace velmora
