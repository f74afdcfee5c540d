// What the window shows of the first-click hand-over: after an apply that
// made a button PC-side, the status line asks for a click on that button,
// its number blinking, until the mouse's first release. Apply (window or
// executor thread) and the input listener write it; the window's painting
// and its StatusBlinker read it. One ClickPrompt is made at start-up beside
// RuntimeFlags and outlives every thread that uses it.
#pragma once

#include <atomic>
#include <cstdint>

namespace velmora {

struct ClickPrompt {
  // Button 1..6 the prompt asks for. Written by apply.
  std::atomic<int32_t> buttonToClick{0};
  // Blink phase of the prompt's number. Set by apply, toggled by the
  // StatusBlinker, cleared by the listener.
  std::atomic<bool> numberShown{false};
  // Apply has asked the window for a StatusBlinker for the waiting prompt.
  // Set by apply, cleared by the listener when the driver runs again.
  std::atomic<bool> blinkerStartedByApply{false};
};

}  // namespace velmora
