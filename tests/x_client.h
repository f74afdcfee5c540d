// The test as another client of an X server: it types and clicks through
// XTEST as the user's keyboard and pointer would, finds the program's
// windows by title, and can own a focused window that shows which key and
// button events reach the desktop's focus.
//
// Include it after every other header: Xlib defines macros (None, Bool,
// Status) that Qt and GoogleTest use as names.
#pragma once

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace velmora::testing {

struct ScreenRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// A key or button event at the focused window.
struct XInputSeen {
  int type = 0;            // KeyPress, KeyRelease, ButtonPress or ButtonRelease
  unsigned int code = 0;   // keycode or button
  unsigned int state = 0;  // modifiers held
  // For a key event: its keysym and text as an Xlib client reads them, with
  // the modifiers held and the keymap of that moment.
  unsigned long keysym = 0;
  std::string text = {};
  bool operator==(const XInputSeen& other) const { return type == other.type && code == other.code; }
};

inline std::ostream& operator<<(std::ostream& out, const XInputSeen& seen) {
  return out << "{type " << seen.type << ", code " << seen.code << "}";
}

class XClient {
 public:
  // The display of DISPLAY when none is named.
  explicit XClient(const char* displayName = nullptr) : display_(XOpenDisplay(displayName)) {}
  ~XClient() { Close(); }
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;

  // Before the server ends (a program's private Xvfb goes with it): Xlib ends
  // any process whose connection breaks.
  void Close() {
    if (display_) XCloseDisplay(display_);
    display_ = nullptr;
  }
  bool ok() const { return display_ != nullptr; }
  Display* display() const { return display_; }
  KeyCode Keycode(KeySym keysym) const { return XKeysymToKeycode(display_, keysym); }

  void Key(KeySym keysym, bool press) {
    XTestFakeKeyEvent(display_, Keycode(keysym), press ? True : False, CurrentTime);
    XSync(display_, False);
  }
  void Tap(KeySym keysym) {
    Key(keysym, true);
    Key(keysym, false);
  }

  // Pointer moves and clicks, each given `settle` for another process to
  // take it before the next.
  void MoveTo(int x, int y, std::chrono::milliseconds settle = std::chrono::milliseconds(150)) {
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    Settle(settle);
  }
  void Click(int x, int y, std::chrono::milliseconds settle = std::chrono::milliseconds(150)) {
    MoveTo(x, y, settle);
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    Settle(settle);
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    Settle(settle);
  }

  // Screen area of the viewable top-level window with this _NET_WM_NAME.
  std::optional<ScreenRect> FindWindow(std::string_view title) {
    const Atom netName = XInternAtom(display_, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
    ::Window root = DefaultRootWindow(display_), parent = 0, *children = nullptr;
    unsigned count = 0;
    std::optional<ScreenRect> found;
    if (!XQueryTree(display_, root, &root, &parent, &children, &count)) return found;
    for (unsigned i = 0; i < count && !found; ++i) {
      Atom type = 0;
      int format = 0;
      unsigned long items = 0, after = 0;
      unsigned char* data = nullptr;
      if (XGetWindowProperty(display_, children[i], netName, 0, 256, False, utf8, &type, &format, &items,
                             &after, &data) != Success ||
          !data)
        continue;
      XWindowAttributes attributes;
      if (std::string_view(reinterpret_cast<const char*>(data), items) == title &&
          XGetWindowAttributes(display_, children[i], &attributes) && attributes.map_state == IsViewable) {
        found = ScreenRect{attributes.x, attributes.y, attributes.width, attributes.height};
      }
      XFree(data);
    }
    if (children) XFree(children);
    return found;
  }

  // FindWindow, trying for up to `timeout` while the window appears.
  std::optional<ScreenRect> WaitForWindow(std::string_view title,
                                          std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      if (std::optional<ScreenRect> found = FindWindow(title)) return found;
      if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }

  // Whether this client can take the keyboard now (nobody else holds it).
  bool KeyboardFree() {
    const int status = XGrabKeyboard(display_, DefaultRootWindow(display_), False, GrabModeAsync,
                                     GrabModeAsync, CurrentTime);
    if (status == GrabSuccess) XUngrabKeyboard(display_, CurrentTime);
    XSync(display_, False);
    return status == GrabSuccess;
  }

  // Maps a window of this client with the input focus and the pointer over
  // it; its key and button events come from NextInput.
  void OpenFocusWindow() {
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 200, 200, 0, 0, 0);
    XSelectInput(display_, window_,
                 KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask);
    XMapWindow(display_, window_);
    // An XKB client hears of keymap changes only when it asks; then the
    // keysyms it reads follow them, as a toolkit's do.
    int opcode = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    if (XkbQueryExtension(display_, &opcode, &xkbEventType_, &error, &major, &minor)) {
      constexpr unsigned int kKeymapEvents = XkbMapNotifyMask | XkbNewKeyboardNotifyMask;
      XkbSelectEvents(display_, XkbUseCoreKbd, kKeymapEvents, kKeymapEvents);
    }
    XEvent event;
    do {
      XNextEvent(display_, &event);
    } while (event.type != MapNotify);
    TakeFocus();
    XWarpPointer(display_, 0, window_, 0, 0, 0, 0, 100, 100);
    XSync(display_, False);
  }
  void TakeFocus() {
    XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
    XSync(display_, False);
  }

  // The focus window's next key or button event within `timeout`.
  std::optional<XInputSeen> NextInput(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      if (XPending(display_) == 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd fd{ConnectionNumber(display_), POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
        continue;
      }
      XEvent event;
      XNextEvent(display_, &event);
      if (xkbEventType_ >= 0 && event.type == xkbEventType_) {
        auto& xkb = reinterpret_cast<XkbEvent&>(event);
        if (xkb.any.xkb_type == XkbMapNotify) XkbRefreshKeyboardMapping(&xkb.map);
        continue;
      }
      switch (event.type) {
        case MappingNotify: XRefreshKeyboardMapping(&event.xmapping); break;
        case KeyPress:
        case KeyRelease: {
          char text[16];
          KeySym keysym = NoSymbol;
          const int length = XLookupString(&event.xkey, text, sizeof text, &keysym, nullptr);
          return XInputSeen{event.type, event.xkey.keycode, event.xkey.state, keysym,
                            std::string(text, static_cast<std::size_t>(std::max(length, 0)))};
        }
        case ButtonPress:
        case ButtonRelease: return XInputSeen{event.type, event.xbutton.button, event.xbutton.state};
        default: break;
      }
    }
  }

  // Key presses at the focus window within `wait`.
  int KeyPressesWithin(std::chrono::milliseconds wait) {
    std::this_thread::sleep_for(wait);
    XSync(display_, False);
    int presses = 0;
    while (std::optional<XInputSeen> seen = NextInput(std::chrono::milliseconds(0))) {
      if (seen->type == KeyPress) ++presses;
    }
    return presses;
  }

 private:
  void Settle(std::chrono::milliseconds settle) {
    XSync(display_, False);
    std::this_thread::sleep_for(settle);
  }

  Display* display_;
  ::Window window_ = 0;
  int xkbEventType_ = -1;
};

}  // namespace velmora::testing
