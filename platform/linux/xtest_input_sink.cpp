#include "platform/linux/xtest_input_sink.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include "platform/linux/x11_error_trap.h"
#include "platform/linux/x11_key_map.h"

namespace velmora {
namespace {

constexpr unsigned int kButtonLeft = 1;
constexpr unsigned int kButtonMiddle = 2;
constexpr unsigned int kButtonRight = 3;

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
  // The connection selects no events; the only ones that reach it are the
  // MappingNotify events every client gets.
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
  unsigned int button = 0;
  Bool press = False;
  switch (event) {
    case MouseButtonEvent::kLeftDown: button = kButtonLeft, press = True; break;
    case MouseButtonEvent::kLeftUp: button = kButtonLeft; break;
    case MouseButtonEvent::kRightDown: button = kButtonRight, press = True; break;
    case MouseButtonEvent::kRightUp: button = kButtonRight; break;
    case MouseButtonEvent::kMiddleDown: button = kButtonMiddle, press = True; break;
    case MouseButtonEvent::kMiddleUp: button = kButtonMiddle; break;
  }
  if (button == 0) return;
  std::lock_guard lock(mutex_);
  XTestFakeButtonEvent(display_, button, press, CurrentTime);
  XFlush(display_);
}

}  // namespace velmora
