// The pointer speed of the Windows scale (1 to 20, 10 the default) on an X
// server, on an X connection of its own.
//
// The scale is carried over through the pointer-speed multipliers of that
// scale: 1/32, 1/16, 1/8, 1/4, 3/8, 1/2, 5/8, 3/4, 7/8 for 1 to 9, 1 for 10,
// then 1.25 to 3.5 in steps of 1/4 for 11 to 20. An X server has three
// places for it, and Set writes all of them:
//
// - the "libinput Accel Speed" property of every pointer device that has one
//   (the libinput driver, which ignores the other two): (speed - 10) / 10, so
//   that 10 is libinput's default 0 and 20 its maximum 1;
// - the "Device Accel Constant Deceleration" property of the devices the
//   server accelerates itself (the evdev driver, Xvfb): 1 / multiplier below
//   10, so that all motion is slowed as on Windows, and 1 (none) from 10 up;
// - the core pointer control (XChangePointerControl), which can only
//   accelerate: above 10 the acceleration is the multiplier times 2, the X
//   server's built-in default, written as n/32 (the server keeps the
//   fraction as given) with the default threshold; up to 10 the server's
//   default acceleration and threshold, whatever they are.
//
// Read prefers the libinput property when a device has it, since it is the
// one in effect there; otherwise a core acceleration that Set wrote, then the
// constant deceleration. A core acceleration that Set did not write (the
// server default, or one set by the desktop) counts as 10, so that Read
// returns what Set wrote and a setting of someone else's counts as the
// default.
#pragma once

#include <memory>
#include <mutex>
#include <optional>

#include "platform/pointer_speed.h"

typedef struct _XDisplay Display;

namespace velmora {

// The core acceleration written for a speed above 10, as
// XChangePointerControl takes it; nullopt for the others (the server's
// default is restored instead).
struct CoreAcceleration {
  int numerator;
  int denominator;
};
std::optional<CoreAcceleration> CoreAccelerationFor(int speed);

// The speed whose acceleration Set writes, or 10 for any other.
int SpeedOfCoreAcceleration(int numerator, int denominator);

// The constant deceleration for a speed in 1..20 (1 from 10 up), and back:
// the speed below 10 nearest to it, or 10 for no deceleration.
float ConstantDecelerationFor(int speed);
int SpeedOfConstantDeceleration(float deceleration);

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
  // pointer-speed key is missing holds 0). Returns once the server has the
  // change.
  bool Set(int speed) override;

 private:
  explicit X11PointerSpeed(Display* display);

  // The value of the float property `name` of the first pointer device that
  // has it; nullopt when none has it.
  std::optional<float> ReadDevicePropertyLocked(const char* name);
  // Writes `value` to the float property `name` of every pointer device that
  // has it.
  void WriteDevicePropertyLocked(const char* name, float value);

  std::mutex mutex_;
  Display* const display_;  // every use under mutex_
  bool hasXInput2_ = false;
};

}  // namespace velmora
