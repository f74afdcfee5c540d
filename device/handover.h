// The values handed between the input listener, the action executor, apply
// and the window's painting. One RuntimeFlags is made at start-up and passed
// by reference to all of them; it outlives every thread that uses it.
#pragma once

#include <atomic>
#include <cstdint>

namespace velmora {

// Byte 1 of the mouse's button signal: 0xF0 + mouse button index on a press,
// 0 on a release.
inline constexpr uint8_t kReportIdSignal = 6;
inline constexpr uint8_t kSignalPressBase = 0xF0;
inline constexpr uint8_t kSignalRelease = 0;

struct RuntimeFlags {
  // A press waits for the executor or is being executed. Set by the listener
  // (after lastSignal), cleared by the executor after it has scanned for it.
  std::atomic<bool> pendingEvent{false};
  // Byte 1 of the press that set pendingEvent. Written by the listener only
  // while pendingEvent is clear; read by the executor.
  std::atomic<uint8_t> lastSignal{0};
  // Ask a running macro to stop. Set by the listener; cleared by the executor
  // with pendingEvent, and by the listener as it hands over a new press (a
  // request left from before belongs to no running macro).
  std::atomic<bool> stopRequest{false};
  // Bumped and notified by the listener after every change the executor must
  // see (a new press, a stop request); the executor sleeps on it when idle.
  std::atomic<uint32_t> executorWake{0};

  // PC-side functions are live. Cleared by apply (window or executor thread)
  // when a button became PC-side; set again by the listener at the mouse's
  // first release and by every apply at its start. Read by painting.
  std::atomic<bool> driverRunning{true};
  // Button 1..6 the click prompt asks for. Written by apply, read by painting.
  std::atomic<int32_t> buttonToClick{0};
  // Blink phase of the prompt's number. Set by apply, toggled by the
  // StatusBlinker, cleared by the listener; read by painting.
  std::atomic<bool> promptVisible{false};
  // Apply has started a StatusBlinker for the waiting prompt. Set by apply,
  // cleared by the listener when the driver runs again.
  std::atomic<bool> blinkerStartedByApply{false};
  // A StatusBlinker thread runs. Set by apply when it starts one, cleared by
  // the blinker when it ends.
  std::atomic<bool> statusBlinkerRunning{false};
};

}  // namespace velmora
