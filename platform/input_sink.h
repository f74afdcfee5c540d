// Synthetic keyboard and mouse-button events in the system's input stream,
// seen by the window that has the focus. Implementations: XTestInputSink
// (X11), UinputInputSink (a kernel device, for Wayland), NullInputSink.
#pragma once

#include <cstdint>

namespace velmora {

// Flags of a key event, with the values of the Windows keyboard events so that
// macro data and tables carry over unchanged.
inline constexpr uint32_t kKeyEventExtended = 0x1;
inline constexpr uint32_t kKeyEventKeyUp = 0x2;

// Mouse-button events, with the values of the Windows mouse events.
enum class MouseButtonEvent : uint32_t {
  kLeftDown = 0x02,
  kLeftUp = 0x04,
  kRightDown = 0x08,
  kRightUp = 0x10,
  kMiddleDown = 0x20,
  kMiddleUp = 0x40,
};

// Whether a sink's events reach the desktop's programs, and if not why.
enum class InputReach {
  kDesktop,        // they do
  kNoDesktop,      // there is no desktop to reach (no display: tests, a console)
  kUinputDenied,   // a Wayland desktop, and /dev/uinput may not be opened
  kUinputMissing,  // a Wayland desktop, and the kernel has no uinput
};

class InputSink {
 public:
  virtual ~InputSink() = default;

  // Fixed for the sink's life; any thread.
  virtual InputReach reach() const { return InputReach::kDesktop; }

  // One key event: a Windows virtual-key code, its scan code, and
  // kKeyEventExtended / kKeyEventKeyUp. As on Windows, a letter is the key
  // that types it in the keyboard layout in use. Called from the action executor's
  // thread; must not block beyond sending the event. Failures are ignored by
  // the caller by design.
  virtual void KeyEvent(uint8_t virtualKey, uint8_t scanCode, uint32_t flags) = 0;

  // One button event at the pointer's position, no movement.
  virtual void MouseButton(MouseButtonEvent event) = 0;
};

}  // namespace velmora
