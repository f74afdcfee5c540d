// The layout of an X server's core keyboard, from its XKB keymap and the
// group in force, with XKB's notifications of keymap changes (setxkbmap,
// xmodmap, a new keyboard) and group switches. On a Wayland desktop with
// XWayland, XWayland's keymap is the compositor's, so this follows it too.
#pragma once

#include <array>
#include <atomic>
#include <string>
#include <thread>

#include "platform/keyboard_layout.h"
#include "platform/linux/wake_pipe.h"

typedef struct _XDisplay Display;

namespace velmora {

class X11LayoutSource final : public LayoutSource {
 public:
  // Nothing is opened before Read.
  explicit X11LayoutSource(const char* displayName = nullptr);
  // Stops the watching thread and closes the connection.
  ~X11LayoutSource() override;
  X11LayoutSource(const X11LayoutSource&) = delete;
  X11LayoutSource& operator=(const X11LayoutSource&) = delete;

  std::string mechanism() const override { return "the X server's keymap (XKB)"; }
  // Opens the connection; nullopt without a display, without XKB, or on a
  // server that does not number keys as evdev codes (the keycodes would
  // name no key of the table).
  std::optional<KeyboardLayout> Read() override;
  bool Watch(Callback onChange) override;

 private:
  std::optional<KeyboardLayout> ReadLayout();
  void Run(Callback onChange);

  const char* const displayName_;
  Display* display_ = nullptr;  // Read's, then the thread's
  std::thread thread_;
  std::atomic<bool> stopRequested_{false};
  WakePipe wakePipe_;
};

}  // namespace velmora
