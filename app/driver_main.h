// The driver's whole run, shared by the two programs: velmora (the real
// mouse through hidapi) and velmora-sim (the simulated mouse). Each program
// only says how the mouse is searched and, for the simulated one, how it is
// driven from outside while the window runs.
#pragma once

#include <QString>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "device/device_link.h"
#include "device/find_mouse.h"

namespace velmora {

// What a program may do to the running driver, from any thread: every call
// is queued to the window's thread.
class DriverControl {
 public:
  virtual ~DriverControl() = default;
  // A close request, as the system's close gives it: the orderly close
  // sequence runs.
  virtual void RequestClose() = 0;
};

struct DriverOptions {
  // The executable's folder; where the files are is worked out from it
  // (app_paths.h): beside it in a build folder, else the user's XDG folders.
  std::filesystem::path appFolder;
  // Start into the tray without showing the window; without the mouse, end
  // quietly (no message). A second start that is hidden leaves a running
  // driver's window as it is.
  bool hidden = false;
  // The single-instance name: one running driver per user and name.
  QString instanceName = QStringLiteral("CVelmoraApp");
  // Searches the mouse and attaches it to the link (start-up's search step).
  std::function<FindMouseResult(DeviceLink&)> findMouse;
  // Called once the window runs, before the event loop starts.
  std::function<void(DriverControl&)> started;
  // Called when the run ends because the mouse was unplugged, after the
  // single-instance lock has been let go.
  std::function<void()> mouseRemoved;
  // Where logind's sleep and resume signals come from: the system bus
  // (nullopt), or the bus at this address (a test's; empty: none).
  std::optional<std::string> powerBusAddress;
};

// Runs the driver to its end (close sequence or removal of the mouse); the
// process's exit code. Needs a QApplication.
int RunDriver(const DriverOptions& options);

}  // namespace velmora
