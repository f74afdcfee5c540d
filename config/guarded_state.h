// A value shared by threads, owned with its lock: every access is one of the
// three below, so no caller ever holds the lock itself. Standard library
// only.
#pragma once

#include <mutex>

namespace velmora {

template <typename State>
class GuardedState {
 public:
  // A copy of the whole value.
  State Snapshot() const {
    std::lock_guard lock(mutex_);
    return state_;
  }

  // Runs read(const State&) under the lock and returns what it returns. read
  // does no file or device input or output and does not call into the owner
  // again.
  template <typename Reader>
  auto Read(Reader&& read) const {
    std::lock_guard lock(mutex_);
    return read(static_cast<const State&>(state_));
  }

  // Runs change(State&) under the lock, as one step that no other thread
  // sees half done; the same rules as for Read.
  template <typename Changer>
  auto Update(Changer&& change) {
    std::lock_guard lock(mutex_);
    return change(state_);
  }

 private:
  mutable std::mutex mutex_;
  State state_;
};

}  // namespace velmora
