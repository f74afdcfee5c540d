// Macro recording from the keys typed into the driver's own windows. No
// Wayland compositor lets a program read the keys typed into others, so this
// is the capture there: while it runs, every key event of the application
// goes to the recorder and to nothing else (Enter, Escape, Tab and the arrows
// included), read by the key's place on the keyboard (Qt's native scan code,
// an xkb keycode), so that the same virtual keys are recorded as on X11.
#pragma once

#include <QObject>
#include <optional>

class QKeyEvent;

#include "platform/key_capture.h"

namespace velmora {

class WindowKeyCapture final : public QObject, public KeyCapture {
 public:
  WindowKeyCapture() = default;
  ~WindowKeyCapture() override;

  // Window thread. Always succeeds. The callback is called on the window
  // thread, from the event filter (the recorder posts on as from any
  // capture).
  bool Start(Callback onKey) override;
  void Stop() override;
  bool running() const override { return running_; }
  bool systemWide() const override { return false; }

  // The key of a Qt key event; nullopt for an event that names no key of the
  // table (then it is swallowed unrecorded).
  static std::optional<CapturedKey> KeyOf(const QKeyEvent& event);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Callback onKey_;
  bool running_ = false;
};

}  // namespace velmora
