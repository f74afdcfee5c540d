#include "platform/linux/x11_pointer_speed.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/linux/x11_error_trap.h"

namespace velmora {
namespace {

// The multiplier of each speed, in 32nds (index speed - 1).
constexpr std::array<int, kMaxPointerSpeed> kMultiplier32 = {1,  2,  4,  8,  12, 16, 20, 24, 28,  32,
                                                             40, 48, 56, 64, 72, 80, 88, 96, 104, 112};
constexpr int kMultiplierDenominator = 32;
// The acceleration the X server starts with (2/1), which speeds above 10
// scale.
constexpr int kServerAcceleration = 2;
constexpr int kUseDefault = -1;
// libinput's range -1..1 covers ten speeds each way from 10.
constexpr float kSpeedsPerLibinputUnit = 10.0f;

constexpr char kLibinputAccelSpeed[] = "libinput Accel Speed";

}  // namespace

std::optional<CorePointerControl> CorePointerControlFor(int speed) {
  if (speed < kMinPointerSpeed || speed > kMaxPointerSpeed || speed == kDefaultPointerSpeed)
    return std::nullopt;
  const int multiplier32 = kMultiplier32[static_cast<std::size_t>(speed - 1)];
  if (speed < kDefaultPointerSpeed) return CorePointerControl{multiplier32, kMultiplierDenominator, 0};
  return CorePointerControl{kServerAcceleration * multiplier32, kMultiplierDenominator, kUseDefault};
}

int SpeedOfCorePointerControl(int numerator, int denominator, int threshold) {
  for (int speed = kMinPointerSpeed; speed <= kMaxPointerSpeed; ++speed) {
    const std::optional<CorePointerControl> control = CorePointerControlFor(speed);
    if (!control || control->numerator != numerator || control->denominator != denominator) continue;
    if (control->threshold != kUseDefault && control->threshold != threshold) continue;
    return speed;
  }
  return kDefaultPointerSpeed;
}

float LibinputAccelSpeedFor(int speed) {
  const int clamped = std::clamp(speed, kMinPointerSpeed, kMaxPointerSpeed);
  return static_cast<float>(clamped - kDefaultPointerSpeed) / kSpeedsPerLibinputUnit;
}

int SpeedOfLibinputAccelSpeed(float accelSpeed) {
  if (!std::isfinite(accelSpeed)) return kDefaultPointerSpeed;
  const long steps = std::lround(static_cast<double>(accelSpeed) * kSpeedsPerLibinputUnit);
  return static_cast<int>(
      std::clamp(steps + kDefaultPointerSpeed, long{kMinPointerSpeed}, long{kMaxPointerSpeed}));
}

std::unique_ptr<X11PointerSpeed> X11PointerSpeed::Open(const char* displayName) {
  Display* display = XOpenDisplay(displayName);
  if (display == nullptr) return nullptr;
  IgnoreX11ErrorsOn(display);
  return std::unique_ptr<X11PointerSpeed>(new X11PointerSpeed(display));
}

X11PointerSpeed::X11PointerSpeed(Display* display) : display_(display) {
  int opcode = 0;
  int event = 0;
  int error = 0;
  if (XQueryExtension(display_, "XInputExtension", &opcode, &event, &error)) {
    int major = 2;
    int minor = 0;
    hasXInput2_ = XIQueryVersion(display_, &major, &minor) == Success;
  }
}

X11PointerSpeed::~X11PointerSpeed() {
  StopIgnoringX11ErrorsOn(display_);
  XCloseDisplay(display_);
}

std::optional<int> X11PointerSpeed::Read() {
  std::lock_guard lock(mutex_);
  if (const std::optional<float> accelSpeed = ReadLibinputAccelSpeedLocked()) {
    return SpeedOfLibinputAccelSpeed(*accelSpeed);
  }
  int numerator = 0;
  int denominator = 0;
  int threshold = 0;
  XGetPointerControl(display_, &numerator, &denominator, &threshold);
  return SpeedOfCorePointerControl(numerator, denominator, threshold);
}

bool X11PointerSpeed::Set(int speed) {
  // Out-of-range values would be a protocol error on the server side, and no
  // meaningful speed on either system.
  if (speed < kMinPointerSpeed || speed > kMaxPointerSpeed) return false;
  std::lock_guard lock(mutex_);
  const std::optional<CorePointerControl> control = CorePointerControlFor(speed);
  if (control) {
    XChangePointerControl(display_, True, True, control->numerator, control->denominator, control->threshold);
  } else {
    XChangePointerControl(display_, True, True, kUseDefault, kUseDefault, kUseDefault);
  }
  WriteLibinputAccelSpeedLocked(LibinputAccelSpeedFor(speed));
  XSync(display_, False);
  return true;
}

namespace {

// Calls `visit(deviceId)` for every pointer device (not the master pointer,
// which has no driver properties) that has the property.
template <typename Visit>
void ForEachLibinputPointer(Display* display, Atom property, Visit visit) {
  int count = 0;
  XIDeviceInfo* devices = XIQueryDevice(display, XIAllDevices, &count);
  if (devices == nullptr) return;
  for (int i = 0; i < count; ++i) {
    if (devices[i].use != XISlavePointer || !devices[i].enabled) continue;
    int propertyCount = 0;
    Atom* properties = XIListProperties(display, devices[i].deviceid, &propertyCount);
    const bool has = properties != nullptr && std::find(properties, properties + propertyCount, property) !=
                                                  properties + propertyCount;
    if (properties != nullptr) XFree(properties);
    if (has && !visit(devices[i].deviceid)) break;
  }
  XIFreeDeviceInfo(devices);
}

}  // namespace

std::optional<float> X11PointerSpeed::ReadLibinputAccelSpeedLocked() {
  if (!hasXInput2_) return std::nullopt;
  // only_if_exists: no driver has created it, so no device has it.
  const Atom property = XInternAtom(display_, kLibinputAccelSpeed, True);
  if (property == None) return std::nullopt;
  const Atom floatType = XInternAtom(display_, "FLOAT", False);
  std::optional<float> result;
  ForEachLibinputPointer(display_, property, [&](int deviceId) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long bytesAfter = 0;
    unsigned char* data = nullptr;
    const Status status = XIGetProperty(display_, deviceId, property, 0, 1, False, floatType, &type, &format,
                                        &items, &bytesAfter, &data);
    // XI2 hands 32-bit items over as 32 bits, not as longs.
    if (status == Success && type == floatType && format == 32 && items >= 1 && data != nullptr) {
      float value = 0.0f;
      std::memcpy(&value, data, sizeof value);
      result = value;
    }
    if (data != nullptr) XFree(data);
    return !result.has_value();
  });
  return result;
}

void X11PointerSpeed::WriteLibinputAccelSpeedLocked(float accelSpeed) {
  if (!hasXInput2_) return;
  const Atom property = XInternAtom(display_, kLibinputAccelSpeed, True);
  if (property == None) return;
  const Atom floatType = XInternAtom(display_, "FLOAT", False);
  unsigned char data[sizeof(float)];
  std::memcpy(data, &accelSpeed, sizeof data);
  ForEachLibinputPointer(display_, property, [&](int deviceId) {
    XIChangeProperty(display_, deviceId, property, floatType, 32, XIPropModeReplace, data, 1);
    return true;
  });
}

}  // namespace velmora
