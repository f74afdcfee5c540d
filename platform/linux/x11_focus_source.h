// The application in front on an X server, as its window manager tells it
// (EWMH): _NET_ACTIVE_WINDOW on the root window, and of that window its
// WM_CLASS (class and instance), _NET_WM_NAME (WM_NAME where it has none)
// and _NET_WM_PID. Follows the active window's title as it changes. Only
// property changes wake its thread: none while the focus stays.
//
// On a Wayland desktop this sees XWayland's windows only; the factory tries
// the compositor's own sources first.
#pragma once

#include <array>
#include <atomic>
#include <string>
#include <thread>

#include "platform/focus_source.h"
#include "platform/linux/wake_pipe.h"

typedef struct _XDisplay Display;

namespace velmora {

class X11FocusSource final : public FocusSource {
 public:
  explicit X11FocusSource(const char* displayName = nullptr);
  // Stops the thread and closes the connection.
  ~X11FocusSource() override;
  X11FocusSource(const X11FocusSource&) = delete;
  X11FocusSource& operator=(const X11FocusSource&) = delete;

  std::string mechanism() const override { return "the X server's _NET_ACTIVE_WINDOW"; }
  // false without a display. The callback runs on the source's thread.
  bool Watch(Callback onChange) override;

 private:
  void Run(Callback onChange);

  const char* const displayName_;
  Display* display_ = nullptr;  // Watch's, then the thread's
  std::thread thread_;
  std::atomic<bool> stopRequested_{false};
  WakePipe wakePipe_;
};

}  // namespace velmora
