// What the device link, the listener, apply and the action executor need from
// the main window. The window implements it; tests record the calls.
#pragma once

#include <cstdint>

namespace velmora {

// A change the user is told of by a short on-screen notice, since it came
// from a mouse button or a script rather than from a click in the window.
struct FeedbackEvent {
  enum class Kind : uint8_t {
    kDpiLevel,  // a resolution button chose a level
    kLight,     // the LED button switched the light, or its mode changed
    kSlot,      // a slot was switched to by the next-slot button or a script
  };
  Kind kind = Kind::kDpiLevel;
  // kDpiLevel: the level's place among the enabled levels (1-based), how many
  // are enabled, and the resolution of its step.
  int levelPlace = 0;
  int enabledLevels = 0;
  int resolution = 0;
  // kLight: the LED mode now in the mouse (0..3, 3 off).
  int ledMode = 0;
  // kSlot: the slot now in use, 1..5.
  int slot = 0;
};

class WindowNotifier {
 public:
  virtual ~WindowNotifier() = default;

  // Repaint the whole window with background erase. Called from any thread
  // (listener, executor, the window's own); must only queue the repaint and
  // never wait for the window thread, which may itself be waiting in apply.
  virtual void Invalidate() = 0;

  // Start the StatusBlinker that blinks the click prompt. Called by apply on
  // the window thread or on the executor's thread; same rule as Invalidate.
  virtual void StartStatusBlinker() = 0;

  // The mouse went away: remove the tray icon and close the window, without
  // the close report and without resetting the pointer speed. Called at most
  // once, from the listener's thread; same rule as Invalidate.
  virtual void DeviceRemoved() = 0;

  // The lock function found no way to lock the session: the user, who may
  // be walking away from an open screen, is told. Called from the executor's
  // thread; same rule as Invalidate.
  virtual void SessionNotLocked() = 0;

  // A change to show on screen for a moment (on-screen feedback). Called
  // from the executor's thread or the window's; same rule as Invalidate.
  // Ignored unless the window shows feedback.
  virtual void Feedback(const FeedbackEvent& event) { (void)event; }
};

}  // namespace velmora
