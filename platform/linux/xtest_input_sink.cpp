#include "platform/linux/xtest_input_sink.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <optional>

#include "platform/linux/evdev_key_table.h"
#include "platform/linux/layout_key_map.h"
#include "platform/linux/x11_error_trap.h"
#include "platform/linux/x11_key_map.h"
#include "platform/log.h"

namespace velmora {
namespace {

constexpr unsigned int kButtonLeft = 1;
constexpr unsigned int kButtonMiddle = 2;
constexpr unsigned int kButtonRight = 3;

// Spare keycodes kept for keysyms the keymap lacks: one per key held at once.
constexpr std::size_t kMaxSpareKeycodes = 8;

// The numeric-pad digits and point: their keycodes give arrows and editing
// keys while Num Lock is off, so they are always played on a spare keycode
// that has the digit alone.
bool IsNumLockDependent(unsigned long keysym) {
  return (keysym >= XK_KP_0 && keysym <= XK_KP_9) || keysym == XK_KP_Decimal;
}

// The property the X server puts on the devices XTEST events come from.
constexpr char kXTestDeviceProperty[] = "XTEST Device";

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

bool HasProperty(Display* display, int deviceId, Atom property) {
  int count = 0;
  Atom* properties = XIListProperties(display, deviceId, &count);
  if (properties == nullptr) return false;
  const bool has = std::find(properties, properties + count, property) != properties + count;
  XFree(properties);
  return has;
}

// std::nullopt when the controls cannot be read.
std::optional<bool> RepeatIsOn(Display* display, int deviceId) {
  XkbDescPtr description = XkbAllocKeyboard();
  if (description == nullptr) return std::nullopt;
  description->device_spec = static_cast<unsigned short>(deviceId);
  std::optional<bool> on;
  if (XkbGetControls(display, XkbControlsEnabledMask, description) == Success &&
      description->ctrls != nullptr) {
    on = (description->ctrls->enabled_ctrls & XkbRepeatKeysMask) != 0;
  }
  XkbFreeKeyboard(description, 0, True);
  return on;
}

}  // namespace

std::unique_ptr<XTestInputSink> XTestInputSink::Open(const char* displayName,
                                                     std::shared_ptr<const ActiveLayout> layout) {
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
  if (!layout) layout = std::make_shared<ActiveLayout>();
  std::unique_ptr<XTestInputSink> sink(new XTestInputSink(display, std::move(layout)));
  sink->WatchKeyboards();
  sink->evdevKeycodes_ = UsesEvdevKeycodes(display);
  if (!sink->evdevKeycodes_) {
    LogInfo(LogCategory::Platform, "X server without evdev keycodes: every key is played by its symbol");
  }
  int minKeycode = 0;
  int maxKeycode = 0;
  XDisplayKeycodes(display, &minKeycode, &maxKeycode);
  int perKeycode = 0;
  const int count = maxKeycode - minKeycode + 1;
  KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(minKeycode), count, &perKeycode);
  for (int keycode = maxKeycode; map != nullptr && keycode >= minKeycode; --keycode) {
    if (sink->spares_.size() == kMaxSpareKeycodes) break;
    const KeySym* symbols = map + (keycode - minKeycode) * perKeycode;
    if (std::all_of(symbols, symbols + perKeycode, [](KeySym s) { return s == NoSymbol; })) {
      sink->spares_.push_back({static_cast<unsigned int>(keycode), NoSymbol});
    }
  }
  if (map != nullptr) XFree(map);
  if (sink->spares_.empty())
    LogInfo(LogCategory::Platform, "X keymap has no spare keycode for keys it lacks");
  return sink;
}

XTestInputSink::XTestInputSink(Display* display, std::shared_ptr<const ActiveLayout> layout)
    : display_(display), layout_(std::move(layout)) {}

XTestInputSink::~XTestInputSink() {
  std::lock_guard lock(mutex_);
  for (unsigned int keycode = 0; keycode < held_.size(); ++keycode) {
    if (held_[keycode]) XTestFakeKeyEvent(display_, keycode, False, CurrentTime);
  }
  for (const SpareKeycode& spare : spares_) {
    if (spare.boundTo != NoSymbol) UnbindLocked(spare.keycode);
  }
  for (const XTestKeyboard& keyboard : xtestKeyboards_) {
    if (keyboard.repeatWasOn) {
      XkbChangeEnabledControls(display_, static_cast<unsigned int>(keyboard.deviceId), XkbRepeatKeysMask,
                               XkbRepeatKeysMask);
    }
  }
  XSync(display_, False);
  StopIgnoringX11ErrorsOn(display_);
  XCloseDisplay(display_);
}

void XTestInputSink::WatchKeyboards() {
  int opcode = 0;
  int eventBase = 0;
  int errorBase = 0;
  int major = XkbMajorVersion;
  int minor = XkbMinorVersion;
  // Without XKB the server sends the core MappingNotify, which needs no
  // selection, and there is no per-device repeat control to change.
  if (!XkbQueryExtension(display_, &opcode, &eventBase, &errorBase, &major, &minor)) return;
  xkbEventType_ = eventBase;
  // An XKB client gets no core MappingNotify unless it asks for the XKB
  // notifications (Xlib then passes them on as one).
  constexpr unsigned int kKeymapEvents = XkbMapNotifyMask | XkbNewKeyboardNotifyMask;
  XkbSelectEvents(display_, XkbUseCoreKbd, kKeymapEvents, kKeymapEvents);

  int xiOpcode = 0;
  int xiEvent = 0;
  int xiError = 0;
  int xiMajor = 2;
  int xiMinor = 0;
  if (!XQueryExtension(display_, "XInputExtension", &xiOpcode, &xiEvent, &xiError) ||
      XIQueryVersion(display_, &xiMajor, &xiMinor) != Success) {
    XSync(display_, False);
    return;
  }
  const Atom xtestProperty = XInternAtom(display_, kXTestDeviceProperty, True);
  int count = 0;
  XIDeviceInfo* devices = xtestProperty != None ? XIQueryDevice(display_, XIAllDevices, &count) : nullptr;
  for (int i = 0; i < count; ++i) {
    const int id = devices[i].deviceid;
    if (devices[i].use != XISlaveKeyboard || !HasProperty(display_, id, xtestProperty)) continue;
    const std::optional<bool> repeatOn = RepeatIsOn(display_, id);
    if (!repeatOn) continue;
    xtestKeyboards_.push_back({id, *repeatOn});
    const auto device = static_cast<unsigned int>(id);
    // Switching a control on or off is a change of the enabled controls.
    XkbSelectEventDetails(display_, device, XkbControlsNotify, XkbControlsEnabledMask,
                          XkbControlsEnabledMask);
    XkbChangeEnabledControls(display_, device, XkbRepeatKeysMask, 0);
  }
  if (devices != nullptr) XIFreeDeviceInfo(devices);
  XSync(display_, False);
}

void XTestInputSink::ProcessEventsLocked() {
  // The connection selects no core events; what reaches it are keymap
  // changes and the XTEST keyboards' control changes.
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    if (event.type == MappingNotify) {
      XRefreshKeyboardMapping(&event.xmapping);
      continue;
    }
    if (event.type != xkbEventType_) continue;
    auto& xkb = reinterpret_cast<XkbEvent&>(event);
    if (xkb.any.xkb_type == XkbMapNotify) {
      XkbRefreshKeyboardMapping(&xkb.map);
      continue;
    }
    if (xkb.any.xkb_type != XkbControlsNotify || (xkb.ctrls.enabled_ctrls & XkbRepeatKeysMask) == 0) continue;
    for (const XTestKeyboard& keyboard : xtestKeyboards_) {
      if (keyboard.deviceId == xkb.ctrls.device) {
        XkbChangeEnabledControls(display_, static_cast<unsigned int>(keyboard.deviceId), XkbRepeatKeysMask,
                                 0);
      }
    }
  }
}

unsigned int XTestInputSink::HeldKeycodeLocked(unsigned long keysym) const {
  for (unsigned int keycode = 0; keycode < held_.size(); ++keycode) {
    if (held_[keycode] && heldKeysym_[keycode] == keysym) return keycode;
  }
  return 0;
}

unsigned int XTestInputSink::KeycodeForPressLocked(unsigned long keysym) {
  if (!IsNumLockDependent(keysym)) {
    if (const KeyCode own = XKeysymToKeycode(display_, keysym); own != 0) return own;
  }
  for (SpareKeycode& spare : spares_) {
    if (spare.boundTo == keysym) return spare.keycode;
  }
  for (SpareKeycode& spare : spares_) {
    if (spare.boundTo != NoSymbol) continue;
    KeySym symbol = keysym;
    XChangeKeyboardMapping(display_, static_cast<int>(spare.keycode), 1, &symbol, 1);
    // The binding must be in force before the key event is processed.
    XSync(display_, False);
    spare.boundTo = keysym;
    return spare.keycode;
  }
  return 0;
}

void XTestInputSink::UnbindLocked(unsigned int keycode) {
  for (SpareKeycode& spare : spares_) {
    if (spare.keycode != keycode || spare.boundTo == NoSymbol) continue;
    KeySym none = NoSymbol;
    XChangeKeyboardMapping(display_, static_cast<int>(keycode), 1, &none, 1);
    spare.boundTo = NoSymbol;
  }
}

unsigned int XTestInputSink::LayoutKeycodeLocked(uint8_t virtualKey, bool extended) const {
  if (!evdevKeycodes_ || !IsTypingKey(virtualKey)) return 0;
  const unsigned int keycode = layout_->EvdevKey(virtualKey, extended) + kXkbKeycodeOffset;
  if (keycode == kXkbKeycodeOffset || keycode >= held_.size()) return 0;
  // A place the keymap leaves empty types nothing: the symbol's way binds
  // a spare keycode instead.
  if (XkbKeycodeToKeysym(display_, static_cast<KeyCode>(keycode), 0, 0) == NoSymbol) return 0;
  return keycode;
}

void XTestInputSink::KeyEvent(uint8_t virtualKey, uint8_t /*scanCode*/, uint32_t flags) {
  const bool extended = (flags & kKeyEventExtended) != 0;
  const unsigned long keysym = KeysymForVirtualKey(virtualKey, extended);
  std::lock_guard lock(mutex_);
  if (keysym == NoSymbol) {
    if (!loggedUnplayable_[virtualKey]) {
      loggedUnplayable_[virtualKey] = true;
      LogWarning(LogCategory::Platform,
                 "virtual key " + std::to_string(virtualKey) + " has no X equivalent and is not played");
    }
    return;
  }
  ProcessEventsLocked();
  const bool press = (flags & kKeyEventKeyUp) == 0;
  // Every keyboard has keys of its own on X: a release from the XTEST
  // keyboard cannot lift a key of the user's, and one of a key it does not
  // hold is dropped by the server. Not sent, it is not noise in the stream
  // either (the close sequence's Alt releases). A held key is found by the
  // virtual key's keysym, whichever way it was pressed.
  unsigned int keycode = HeldKeycodeLocked(keysym);
  if (press) {
    keycode = LayoutKeycodeLocked(virtualKey, extended);
    if (keycode == 0) keycode = KeycodeForPressLocked(keysym);
  }
  if (keycode == 0 || keycode >= held_.size()) {
    if (press) LogDebug(LogCategory::Platform, "no keycode free for keysym " + std::to_string(keysym));
    return;
  }
  if (press && held_[keycode]) XTestFakeKeyEvent(display_, keycode, False, CurrentTime);
  XTestFakeKeyEvent(display_, keycode, press ? True : False, CurrentTime);
  held_[keycode] = press;
  heldKeysym_[keycode] = press ? keysym : NoSymbol;
  // A spare keycode keeps its binding only while its key is down: the
  // release above is queued before the change, so clients read it with the
  // binding still in force.
  if (!press) UnbindLocked(keycode);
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
