// Synthetic keyboard and mouse-button events through the XTEST extension, on
// an X connection of the sink's own.
#pragma once

#include <memory>
#include <mutex>

#include "platform/input_sink.h"

typedef struct _XDisplay Display;

namespace velmora {

class XTestInputSink final : public InputSink {
 public:
  // Connects to `displayName` (nullptr: $DISPLAY). nullptr when the display
  // cannot be opened or has no XTEST extension.
  static std::unique_ptr<XTestInputSink> Open(const char* displayName = nullptr);

  ~XTestInputSink() override;
  XTestInputSink(const XTestInputSink&) = delete;
  XTestInputSink& operator=(const XTestInputSink&) = delete;

  // Any thread. The key is found by its keysym (KeysymForVirtualKey) in the
  // server's current keymap; the scan code is not used, X has its own. A key
  // with no keycode on the server sends nothing. Each event is flushed at once.
  void KeyEvent(uint8_t virtualKey, uint8_t scanCode, uint32_t flags) override;

  // Any thread. Left, right and middle are X buttons 1, 3 and 2; an event
  // value outside the enumeration sends nothing.
  void MouseButton(MouseButtonEvent event) override;

 private:
  explicit XTestInputSink(Display* display);

  // Takes the mapping changes the server announced, so that keysyms are
  // looked up in the keymap in force (a layout switch changes it).
  void RefreshKeymapLocked();

  std::mutex mutex_;
  Display* const display_;  // every use under mutex_
};

}  // namespace velmora
