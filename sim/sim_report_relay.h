// Passes on every feature report the simulated mouse receives: as one line on
// an output stream (velmora-sim's standard output), written and flushed at
// once, and as the mouse's new state to the companion window.
#pragma once

#include <cstdio>
#include <memory>

#include "sim/simulated_mouse.h"

namespace velmora {

class SimCompanionWindow;

class SimReportRelay {
 public:
  // Becomes the mouse's feature observer. out gets the report lines; nothing
  // else may write to it (lines from the window's and the executor's threads
  // never interleave, as each is one write under the relay's lock); after a
  // failed write nothing more is written to it. mouse must outlive the relay.
  SimReportRelay(SimulatedMouse& mouse, std::FILE* out);
  // Detaches from the mouse and the window.
  ~SimReportRelay();
  SimReportRelay(const SimReportRelay&) = delete;
  SimReportRelay& operator=(const SimReportRelay&) = delete;

  // The window that shows the state, or nullptr. Window thread.
  void SetWindow(SimCompanionWindow* window);

  // Posts the mouse's current state to the window (after an unplug, which
  // sends no report). Any thread.
  void Refresh();

  // After this returns nothing is written or posted any more, so the stream
  // and the window may go away. Any thread.
  void Detach();

 private:
  struct Shared;
  SimulatedMouse& mouse_;
  std::shared_ptr<Shared> shared_;
};

}  // namespace velmora
