// Synthetic keyboard and mouse-button events through the XTEST extension, on
// an X connection of the sink's own.
#pragma once

#include <array>
#include <bitset>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/input_sink.h"
#include "platform/linux/active_layout.h"

typedef struct _XDisplay Display;

namespace velmora {

class XTestInputSink final : public InputSink {
 public:
  // Connects to `displayName` (nullptr: $DISPLAY). nullptr when the display
  // cannot be opened or has no XTEST extension. While the sink lives, the
  // server's XTEST keyboards do not autorepeat (see KeyEvent). Letters,
  // digits and punctuation go out by `layout`, which must describe this
  // server's keyboard (the US places without one).
  static std::unique_ptr<XTestInputSink> Open(const char* displayName = nullptr,
                                              std::shared_ptr<const ActiveLayout> layout = nullptr);

  // Releases the keys the sink still holds down and gives the XTEST
  // keyboards their autorepeat back.
  ~XTestInputSink() override;
  XTestInputSink(const XTestInputSink&) = delete;
  XTestInputSink& operator=(const XTestInputSink&) = delete;

  // Any thread; the scan code is not used, X has its own. On a server that
  // numbers keys as evdev codes (Xorg with libinput or evdev, Xvfb,
  // Xwayland), the letters, digits and punctuation (IsTypingKey) go out as
  // the key the layout in use gives them (ActiveLayout::EvdevKey), as on
  // Windows. Every other key, and those keys on other servers or where
  // the keymap leaves their place empty, is found by its keysym
  // (KeysymForVirtualKey) in the server's current keymap. A keysym the
  // keymap lacks (F13..F24, IME and media keys on many layouts) is bound to
  // a spare keycode while the key is down and unbound after its release, as
  // synthetic-input tools do; so are the numeric-pad digits and point,
  // whose keypad keycodes Num Lock would turn into arrows. A virtual key
  // with no X equivalent at all sends nothing and is logged once. Each
  // event is flushed at once.
  // As with injected keys on Windows, a key held down is not repeated (the X
  // server would repeat it, from the XTEST keyboard, until it is released),
  // and a key-down of a key the sink already holds is a new press, sent as a
  // release and a press (X clients would take a second press as a repeat).
  // A key-up goes to the keycode of its key-down (a layout switch between
  // them changes nothing); one of a key the sink does not hold sends nothing.
  // The server repeats by the master keyboard's copy of the controls of the
  // keyboard used last, which it takes when another keyboard is used: when a
  // desktop turns repeat back on for every keyboard while the XTEST one was
  // the last used, a held key repeats until the real keyboard is used again.
  void KeyEvent(uint8_t virtualKey, uint8_t scanCode, uint32_t flags) override;

  // Any thread. Left, right and middle are X buttons 1, 3 and 2; an event
  // value outside the enumeration sends nothing.
  void MouseButton(MouseButtonEvent event) override;

 private:
  XTestInputSink(Display* display, std::shared_ptr<const ActiveLayout> layout);

  // Asks for the keymap changes, finds the XTEST keyboards and turns their
  // autorepeat off; called once by Open.
  void WatchKeyboards();

  // Takes in what the server announced: keymap changes, so that keysyms are
  // looked up in the keymap in force (a layout switch changes it), and
  // autorepeat turned back on for an XTEST keyboard (a settings daemon
  // applying the user's repeat setting to every keyboard).
  void ProcessEventsLocked();

  struct XTestKeyboard {
    int deviceId;
    bool repeatWasOn;
  };

  // The keycode that types keysym: its own, or a spare one bound to it
  // (0 when there is neither). Under mutex_.
  unsigned int KeycodeForPressLocked(unsigned long keysym);
  // The keycode a press of keysym went out on, or 0. Under mutex_.
  unsigned int HeldKeycodeLocked(unsigned long keysym) const;
  // The keycode the layout in use gives virtualKey, or 0 where the key is
  // to go by its symbol (see KeyEvent). Under mutex_.
  unsigned int LayoutKeycodeLocked(uint8_t virtualKey, bool extended) const;
  // Gives a spare keycode its empty mapping back. Under mutex_.
  void UnbindLocked(unsigned int keycode);

  struct SpareKeycode {
    unsigned int keycode;
    unsigned long boundTo;  // NoSymbol while free
  };

  std::mutex mutex_;
  Display* const display_;                            // every use under mutex_
  const std::shared_ptr<const ActiveLayout> layout_;  // never null
  int xkbEventType_ = -1;                             // the XKB extension's event type; -1 without XKB
  std::vector<XTestKeyboard> xtestKeyboards_;
  std::bitset<256> held_;       // keycodes this sink holds down; under mutex_
  bool evdevKeycodes_ = false;  // set by Open
  // Keycodes without a symbol in the keymap at Open, highest first; under mutex_.
  std::vector<SpareKeycode> spares_;
  // Virtual keys already logged as having no X equivalent; under mutex_.
  std::bitset<256> loggedUnplayable_;
  // The keysyms of the keycodes held, for the release; under mutex_.
  std::array<unsigned long, 256> heldKeysym_{};
};

}  // namespace velmora
