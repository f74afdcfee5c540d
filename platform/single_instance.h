// One running driver per user. The first start holds a lock for its whole
// run and listens for later starts; a later start finds the lock taken, asks
// the first one to show and restore its window, and ends silently.
#pragma once

#include <functional>

namespace velmora {

class SingleInstance {
 public:
  virtual ~SingleInstance() = default;

  // True for the first instance, which then keeps the lock and calls
  // onShowRequest (on the window's thread) each time a later start asks for
  // the window, until it is destroyed. False for a later one, after it has
  // asked the first instance to show its window when askToShow (or found no
  // answer, which changes nothing).
  virtual bool Acquire(std::function<void()> onShowRequest, bool askToShow) = 0;
};

}  // namespace velmora
