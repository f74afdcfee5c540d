#include "sim/sim_report_relay.h"

#include <QMetaObject>
#include <mutex>
#include <string>

#include "sim/sim_companion_window.h"
#include "sim/sim_console.h"

namespace velmora {

// Shared with the mouse's observer, which may be running on another thread
// while the relay goes away.
struct SimReportRelay::Shared {
  std::mutex mutex;  // one line at a time; guards out and window
  std::FILE* out = nullptr;
  SimCompanionWindow* window = nullptr;

  // Called with mutex held. The window lives on the GUI thread and is only
  // posted to: the window is alive while it is set here (Detach clears it
  // before it goes), and posts still queued when it goes are dropped with it.
  void Post(const SimulatedMouse& mouse) {
    if (window == nullptr) return;
    const SimulatedMouseState state = mouse.state();
    const bool unplugged = mouse.unplugged();
    SimCompanionWindow* target = window;
    QMetaObject::invokeMethod(
        target, [target, state, unplugged] { target->ShowState(state, unplugged); }, Qt::QueuedConnection);
  }
};

SimReportRelay::SimReportRelay(SimulatedMouse& mouse, std::FILE* out)
    : mouse_(mouse), shared_(std::make_shared<Shared>()) {
  shared_->out = out;
  mouse_.SetFeatureObserver([shared = shared_, &mouse](std::span<const uint8_t> report) {
    const std::string line = FormatReportLine(report) + '\n';
    std::lock_guard lock(shared->mutex);
    if (shared->out != nullptr) {
      // A reader of the line (a test, a pipe) must see it at once.
      const bool written = std::fwrite(line.data(), 1, line.size(), shared->out) == line.size();
      // A reader that went away (a closed pipe) does not come back; the
      // driver and the window go on without it.
      if (std::fflush(shared->out) != 0 || !written) shared->out = nullptr;
    }
    shared->Post(mouse);
  });
}

SimReportRelay::~SimReportRelay() {
  mouse_.SetFeatureObserver(nullptr);
  Detach();
}

void SimReportRelay::SetWindow(SimCompanionWindow* window) {
  std::lock_guard lock(shared_->mutex);
  shared_->window = window;
}

void SimReportRelay::Refresh() {
  std::lock_guard lock(shared_->mutex);
  shared_->Post(mouse_);
}

void SimReportRelay::Detach() {
  std::lock_guard lock(shared_->mutex);
  shared_->out = nullptr;
  shared_->window = nullptr;
}

}  // namespace velmora
