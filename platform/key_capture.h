// Keyboard capture for macro recording: while it runs, every key press and
// release of the desktop (of the driver's window, where the desktop allows no
// more: systemWide()) comes here, and no other program sees it.
#pragma once

#include <cstdint>
#include <functional>

namespace velmora {

struct CapturedKey {
  // Windows virtual-key code, left and right modifiers apart (LSHIFT 160,
  // RSHIFT 161, LCONTROL 162, RCONTROL 163, LMENU 164, RMENU 165).
  uint8_t virtualKey = 0;
  // A held key may arrive as repeated presses with no release between them
  // (the recorder keeps the first).
  bool pressed = false;

  bool operator==(const CapturedKey&) const = default;
};

class KeyCapture {
 public:
  // Called on the capture's own thread, never on the caller's: post the key
  // to the window thread, do no window work in it.
  using Callback = std::function<void(const CapturedKey&)>;

  virtual ~KeyCapture() = default;

  // Window thread. Takes the keyboard from the whole desktop; false when it
  // cannot (no display, or another program holds the keyboard), and then
  // nothing is captured. Starting while running changes nothing.
  virtual bool Start(Callback onKey) = 0;

  // Window thread. Gives the keyboard back; once it returns, the callback is
  // not called again. Stopping while stopped changes nothing.
  virtual void Stop() = 0;

  virtual bool running() const = 0;

  // Whether keys typed into other programs are captured too (false for a
  // capture from the driver's own window, whose prompt says so).
  virtual bool systemWide() const { return true; }
};

}  // namespace velmora
