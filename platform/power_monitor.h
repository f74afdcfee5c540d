// Power notifications: the session's login manager announces sleep and
// resume; on each, the driver applies its configuration to the mouse again,
// since the mouse may have lost it while the machine slept.
#pragma once

#include <functional>

namespace velmora {

class PowerMonitor {
 public:
  // Before sleep (sleeping true) and after resume (false). Called on the
  // thread that runs the window's event loop.
  using Callback = std::function<void(bool sleeping)>;

  virtual ~PowerMonitor() = default;

  // False when the notifications cannot be received (no bus); the driver
  // then simply gets none.
  virtual bool listening() const = 0;
};

}  // namespace velmora
