// The pointer speed of the Windows scale (1 to 20, 10 the default) on an X
// server, on an X connection of its own.
//
// The scale is carried over through the pointer-speed multipliers of that
// scale: 1/32, 1/16, 1/8, 1/4, 3/8, 1/2, 5/8, 3/4, 7/8 for 1 to 9, 1 for 10,
// then 1.25 to 3.5 in steps of 1/4 for 11 to 20. It is written to two places:
//
// - the core pointer control (XChangePointerControl), which Xvfb and the
//   evdev driver use: 10 restores the server's default acceleration and
//   threshold, whatever they are; below 10 the acceleration is the
//   multiplier itself with threshold 0, so that every motion is slowed;
//   above 10 the acceleration is the multiplier times 2, the X server's
//   built-in default, with the default threshold. The fraction is written as
//   n/32, which the server keeps as it was given.
// - the "libinput Accel Speed" property of every pointer device that has one
//   (the libinput driver ignores the core control): (speed - 10) / 10, so
//   that 10 is libinput's default 0 and 20 its maximum 1.
//
// Read prefers the libinput property when a device has it, since it is the
// one in effect there; otherwise the core control. A core acceleration that
// Set did not write (the server default, or one set by the desktop) reads as
// 10, so that Read returns what Set wrote and a setting of someone else's
// counts as the default.
#pragma once

#include <memory>
#include <mutex>
#include <optional>

#include "platform/pointer_speed.h"

typedef struct _XDisplay Display;

namespace velmora {

inline constexpr int kMinPointerSpeed = 1;
inline constexpr int kDefaultPointerSpeed = 10;
inline constexpr int kMaxPointerSpeed = 20;

// The core pointer control written for a speed. Values as XChangePointerControl
// takes them.
struct CorePointerControl {
  int numerator;
  int denominator;
  int threshold;  // -1: the server's default
};

// nullopt for 10 and for speeds outside 1..20 (10 restores the server's
// defaults instead).
std::optional<CorePointerControl> CorePointerControlFor(int speed);

// The speed whose control Set writes, or 10 for any other control.
int SpeedOfCorePointerControl(int numerator, int denominator, int threshold);

// The "libinput Accel Speed" value for a speed in 1..20, and back (rounded
// to the nearest speed, clamped to 1..20).
float LibinputAccelSpeedFor(int speed);
int SpeedOfLibinputAccelSpeed(float accelSpeed);

class X11PointerSpeed final : public PointerSpeed {
 public:
  // Connects to `displayName` (nullptr: $DISPLAY); nullptr when the display
  // cannot be opened.
  static std::unique_ptr<X11PointerSpeed> Open(const char* displayName = nullptr);

  ~X11PointerSpeed() override;
  X11PointerSpeed(const X11PointerSpeed&) = delete;
  X11PointerSpeed& operator=(const X11PointerSpeed&) = delete;

  // Any thread (apply runs on the user-interface thread and on the action
  // executor's). Read always succeeds while the connection is up.
  std::optional<int> Read() override;

  // false, and nothing changed, for a speed outside 1..20 (a slot whose
  // POINTER_SPEED key is missing holds 0). Returns once the server has the
  // change.
  bool Set(int speed) override;

 private:
  explicit X11PointerSpeed(Display* display);

  std::optional<float> ReadLibinputAccelSpeedLocked();
  void WriteLibinputAccelSpeedLocked(float accelSpeed);

  std::mutex mutex_;
  Display* const display_;  // every use under mutex_
  bool hasXInput2_ = false;
};

}  // namespace velmora
