// Key capture by an active grab of the X keyboard, on an X connection and a
// thread of the capture's own.
#pragma once

#include <array>
#include <atomic>
#include <bitset>
#include <memory>
#include <thread>

#include "platform/key_capture.h"
#include "platform/linux/active_layout.h"
#include "platform/linux/wake_pipe.h"

typedef struct _XDisplay Display;

namespace velmora {

class X11KeyCapture final : public KeyCapture {
 public:
  // displayName nullptr: $DISPLAY. Nothing is opened before Start. On a
  // server that numbers keys as evdev codes, keys record by `layout`, which
  // must describe this server's keyboard (the US places without one): the
  // key that types "a" records as A, as on Windows.
  explicit X11KeyCapture(const char* displayName = nullptr,
                         std::shared_ptr<const ActiveLayout> layout = nullptr);
  // Stops a running capture, so the grab never outlives the object. If the
  // process dies instead, the server drops the grab with the connection.
  ~X11KeyCapture() override;
  X11KeyCapture(const X11KeyCapture&) = delete;
  X11KeyCapture& operator=(const X11KeyCapture&) = delete;

  // Opens the connection, turns on detectable autorepeat (a held key repeats
  // its press without the release X sends between repeats by default) and
  // grabs the keyboard on the root window; the grab fails while another
  // client holds it.
  bool Start(Callback onKey) override;
  void Stop() override;
  bool running() const override { return display_ != nullptr; }

 private:
  void Run();
  void BuildKeycodeTable();

  const char* displayName_;
  const std::shared_ptr<const ActiveLayout> layout_;  // never null
  bool evdevKeycodes_ = false;                        // set by BuildKeycodeTable
  // Owned by the window thread between Start and Stop; the capture thread
  // reads it only while it runs, and Stop joins the thread before closing it.
  Display* display_ = nullptr;
  Callback onKey_;
  std::array<uint8_t, 256> virtualKeyOfKeycode_{};
  // Keycodes already logged as having no virtual key; the capture thread's.
  std::bitset<256> loggedUnrecordable_;
  std::thread thread_;
  // Written by Stop (window thread), read by the capture thread.
  std::atomic<bool> stopRequested_{false};
  // Stop writes to [1] to wake the capture thread's poll on [0].
  WakePipe wakePipe_;
};

}  // namespace velmora
