/*
 * Converts a speed of 1 to 20 to and from the forms an X server stores it in, and reads or writes
 * those forms on its own connection. The free functions are pure arithmetic on one multiplier
 * table or on the libinput scale; Read and Set combine them with server requests. Set writes each
 * place, while Read stops at the first that settles the speed, so each conversion and its inverse
 * must change together. Read and Set hold the mutex while they talk to the server, and the helpers
 * ending in Locked rely on that.
 */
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
// XChangePointerControl takes -1 as a request to restore the server's default for that value.
constexpr int kUseDefault = -1;
// libinput's range -1..1 covers ten speeds each way from 10.
constexpr float kSpeedsPerLibinputUnit = 10.0f;

constexpr char kLibinputAccelSpeed[] = "libinput Accel Speed";
constexpr char kConstantDeceleration[] = "Device Accel Constant Deceleration";

// The speed must be in 1..20, which callers ensure: speed 1 reads index 0, but speed 0 would turn
// -1 into a huge unsigned index.
int Multiplier32(int speed) {
  return kMultiplier32[static_cast<std::size_t>(speed - 1)];
}

}  // namespace

// Speed 11 has the multiplier 40/32, so it gives 2 * 40 = 80 over 32, an acceleration of 2.5;
// speed 20 gives 224/32, or 7. The fraction is left unreduced because SpeedOfCoreAcceleration
// compares both parts exactly.
std::optional<CoreAcceleration> CoreAccelerationFor(int speed) {
  if (speed <= kDefaultPointerSpeed || speed > kMaxPointerSpeed) return std::nullopt;
  return CoreAcceleration{kServerAcceleration * Multiplier32(speed), kMultiplierDenominator};
}

// Searches the speeds above 10 for an identical fraction: 80/32 reads as 11, while the equal 5/2
// is not recognised and counts as 10. Within these bounds CoreAccelerationFor always has a value,
// so the dereference needs no check.
int SpeedOfCoreAcceleration(int numerator, int denominator) {
  for (int speed = kDefaultPointerSpeed + 1; speed <= kMaxPointerSpeed; ++speed) {
    const std::optional<CoreAcceleration> acceleration = CoreAccelerationFor(speed);
    if (acceleration->numerator == numerator && acceleration->denominator == denominator) return speed;
  }
  return kDefaultPointerSpeed;
}

float ConstantDecelerationFor(int speed) {
  // Speeds outside 1..9 leave here, which also keeps the table index valid. Speed 5 goes on to 32
  // / 12, about 2.67.
  if (speed < kMinPointerSpeed || speed >= kDefaultPointerSpeed) return 1.0f;
  return static_cast<float>(kMultiplierDenominator) / static_cast<float>(Multiplier32(speed));
}

int SpeedOfConstantDeceleration(float deceleration) {
  if (!std::isfinite(deceleration) || deceleration <= 0.0f) return kDefaultPointerSpeed;
  // Nearest by multiplier, so that what Set wrote comes back exactly and a
  // deceleration set by someone else reads as the speed nearest to it.
  const double multiplier = 1.0 / static_cast<double>(deceleration);
  // The search starts at 10 with the multiplier 1, so a value nearer to no deceleration than to
  // any slower speed stays the default. A deceleration of 3 is a multiplier of 0.333: speed 4
  // (0.25) is 0.083 away and speed 5 (0.375) 0.042, so the result is 5.
  int nearest = kDefaultPointerSpeed;
  double nearestDistance = std::abs(multiplier - 1.0);
  for (int speed = kMinPointerSpeed; speed < kDefaultPointerSpeed; ++speed) {
    const double distance = std::abs(multiplier - Multiplier32(speed) / double{kMultiplierDenominator});
    if (distance < nearestDistance) {
      nearest = speed;
      nearestDistance = distance;
    }
  }
  return nearest;
}

float LibinputAccelSpeedFor(int speed) {
  const int clamped = std::clamp(speed, kMinPointerSpeed, kMaxPointerSpeed);
  // Speed 15 gives 0.5 and speed 1 gives -0.9, so -1 is never written.
  return static_cast<float>(clamped - kDefaultPointerSpeed) / kSpeedsPerLibinputUnit;
}

int SpeedOfLibinputAccelSpeed(float accelSpeed) {
  if (!std::isfinite(accelSpeed)) return kDefaultPointerSpeed;
  // Rounding absorbs the inexact float, so 0.3 comes back as 3 steps and speed 13. The property's
  // minimum -1 gives 0 steps above zero, which the clamp raises to speed 1.
  const long steps = std::lround(static_cast<double>(accelSpeed) * kSpeedsPerLibinputUnit);
  return static_cast<int>(
      std::clamp(steps + kDefaultPointerSpeed, long{kMinPointerSpeed}, long{kMaxPointerSpeed}));
}

std::unique_ptr<X11PointerSpeed> X11PointerSpeed::Open(const char* displayName) {
  Display* display = XOpenDisplay(displayName);
  if (display == nullptr) return nullptr;
  // Set before the constructor sends its first requests, so that those are covered too.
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
    // A client has to announce its XInput 2 version before it uses other XI2 requests. Without the
    // extension the flag stays false, the property helpers do nothing, and only the core pointer
    // control remains.
    hasXInput2_ = XIQueryVersion(display_, &major, &minor) == Success;
  }
}

X11PointerSpeed::~X11PointerSpeed() {
  StopIgnoringX11ErrorsOn(display_);
  XCloseDisplay(display_);
}

std::optional<int> X11PointerSpeed::Read() {
  std::lock_guard lock(mutex_);
  if (const std::optional<float> accelSpeed = ReadDevicePropertyLocked(kLibinputAccelSpeed)) {
    return SpeedOfLibinputAccelSpeed(*accelSpeed);
  }
  int numerator = 0;
  int denominator = 0;
  int threshold = 0;
  XGetPointerControl(display_, &numerator, &denominator, &threshold);
  const int accelerated = SpeedOfCoreAcceleration(numerator, denominator);
  // The core control can express only speeds above 10, so 10 here means "not known yet" and the
  // deceleration is tried next. After Set(5) without libinput, the core gives 10 and the
  // deceleration of 2.67 then gives 5.
  if (accelerated != kDefaultPointerSpeed) return accelerated;
  if (const std::optional<float> deceleration = ReadDevicePropertyLocked(kConstantDeceleration)) {
    return SpeedOfConstantDeceleration(*deceleration);
  }
  return kDefaultPointerSpeed;
}

bool X11PointerSpeed::Set(int speed) {
  // Out-of-range values would be a protocol error on the server side, and no
  // meaningful speed on either system.
  if (speed < kMinPointerSpeed || speed > kMaxPointerSpeed) return false;
  std::lock_guard lock(mutex_);
  if (const std::optional<CoreAcceleration> acceleration = CoreAccelerationFor(speed)) {
    XChangePointerControl(display_, True, True, acceleration->numerator, acceleration->denominator,
                          kUseDefault);
  } else {
    // Going from 15 to 5 has to undo the earlier acceleration, or it would add to the deceleration
    // written below and Read would still find 15.
    XChangePointerControl(display_, True, True, kUseDefault, kUseDefault, kUseDefault);
  }
  WriteDevicePropertyLocked(kConstantDeceleration, ConstantDecelerationFor(speed));
  WriteDevicePropertyLocked(kLibinputAccelSpeed, LibinputAccelSpeedFor(speed));
  // The requests above are only buffered; the round trip makes the server handle them before Set
  // returns.
  XSync(display_, False);
  return true;
}

namespace {

// Calls `visit(deviceId)` for every enabled pointer device (not the master
// pointer, which has no driver properties) that has the property, until
// `visit` returns false.
template <typename Visit>
void ForEachPointerWith(Display* display, Atom property, Visit visit) {
  // Devices are queried afresh on each call, so one plugged in since the last call is included.
  int count = 0;
  XIDeviceInfo* devices = XIQueryDevice(display, XIAllDevices, &count);
  if (devices == nullptr) return;
  for (int i = 0; i < count; ++i) {
    if (devices[i].use != XISlavePointer || !devices[i].enabled) continue;
    int propertyCount = 0;
    Atom* properties = XIListProperties(display, devices[i].deviceid, &propertyCount);
    const bool has = properties != nullptr && std::find(properties, properties + propertyCount, property) !=
                                                  properties + propertyCount;
    // The list is released before the visit, so stopping early leaks nothing; the break also still
    // reaches the release of the device list.
    if (properties != nullptr) XFree(properties);
    if (has && !visit(devices[i].deviceid)) break;
  }
  XIFreeDeviceInfo(devices);
}

}  // namespace

std::optional<float> X11PointerSpeed::ReadDevicePropertyLocked(const char* name) {
  if (!hasXInput2_) return std::nullopt;
  // only_if_exists: no driver has created it, so no device has it.
  const Atom property = XInternAtom(display_, name, True);
  if (property == None) return std::nullopt;
  const Atom floatType = XInternAtom(display_, "FLOAT", False);
  std::optional<float> result;
  ForEachPointerWith(display_, property, [&](int deviceId) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long bytesAfter = 0;
    unsigned char* data = nullptr;
    // The length 1 counts 32-bit units, so at most the first value is fetched. If the property has
    // another type, the server reports that type and no data, which the check below rejects.
    const Status status = XIGetProperty(display_, deviceId, property, 0, 1, False, floatType, &type, &format,
                                        &items, &bytesAfter, &data);
    // XI2 hands 32-bit items over as 32 bits, not as longs.
    if (status == Success && type == floatType && format == 32 && items >= 1 && data != nullptr) {
      float value = 0.0f;
      std::memcpy(&value, data, sizeof value);
      result = value;
    }
    if (data != nullptr) XFree(data);
    // Goes on to the next device until one yields a usable value, so an unsuitable property on the
    // first does not end the search.
    return !result.has_value();
  });
  return result;
}

void X11PointerSpeed::WriteDevicePropertyLocked(const char* name, float value) {
  if (!hasXInput2_) return;
  const Atom property = XInternAtom(display_, name, True);
  if (property == None) return;
  const Atom floatType = XInternAtom(display_, "FLOAT", False);
  // XIChangeProperty takes raw bytes; format 32 with one item is exactly these four.
  unsigned char data[sizeof(float)];
  std::memcpy(data, &value, sizeof data);
  ForEachPointerWith(display_, property, [&](int deviceId) {
    XIChangeProperty(display_, deviceId, property, floatType, 32, XIPropModeReplace, data, 1);
    return true;
  });
}

}  // namespace velmora
