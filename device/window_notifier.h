// What the device link, the listener, apply and the action executor need from
// the main window. The window implements it; tests record the calls.
#pragma once

namespace velmora {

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
};

}  // namespace velmora
