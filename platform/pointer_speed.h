// The system's pointer speed on the Windows scale 1..20 (10 is the default).
#pragma once

#include <optional>

namespace velmora {

inline constexpr int kMinPointerSpeed = 1;
// The system's default, which the close sequence leaves.
inline constexpr int kDefaultPointerSpeed = 10;
inline constexpr int kMaxPointerSpeed = 20;

class PointerSpeed {
 public:
  virtual ~PointerSpeed() = default;

  // The current speed, or nullopt when it cannot be read.
  virtual std::optional<int> Read() = 0;

  // Sets the speed for the whole session; false when it could not be set.
  virtual bool Set(int speed) = 0;
};

}  // namespace velmora
