/*
 * Converts between the 1..20 pointer speed and the desktop's -1..1 value, and reads or writes that
 * value through GSettings. The two conversions are plain functions; Read and Set take the mutex
 * around their use of the settings object and the saved user value.
 */
#include "platform/linux/gsettings_pointer_speed.h"

#include "platform/linux/gio_library.h"

#include <algorithm>
#include <cmath>

namespace velmora {
namespace {

constexpr double kStepsBelow = kDefaultPointerSpeed - kMinPointerSpeed;  // 9
constexpr double kStepsAbove = kMaxPointerSpeed - kDefaultPointerSpeed;  // 10

}  // namespace

double DesktopAccelSpeedFor(int speed) {
  const int s = std::clamp(speed, kMinPointerSpeed, kMaxPointerSpeed) - kDefaultPointerSpeed;
  // The divisors are doubles, so the fraction survives: speed 4 gives -6 / 9 = -0.67, speed 15
  // gives 5 / 10 = 0.5.
  return s < 0 ? s / kStepsBelow : s / kStepsAbove;
}

int SpeedOfDesktopAccelSpeed(double accelSpeed) {
  // NaN would pass through the clamp, and lround has no defined result for it.
  if (std::isnan(accelSpeed)) return kDefaultPointerSpeed;
  const double a = std::clamp(accelSpeed, -1.0, 1.0);
  const double steps = a < 0 ? a * kStepsBelow : a * kStepsAbove;
  return kDefaultPointerSpeed + static_cast<int>(std::lround(steps));
}

std::unique_ptr<GSettingsPointerSpeed> GSettingsPointerSpeed::Open() {
  const GioLibrary* gio = Gio();
  if (gio == nullptr) return nullptr;
  // GSettings aborts the process for a schema or key that is not installed, so both are checked
  // before the object is made.
  if (!SettingsSchemaHasKeys(*gio, kSchema, {kKey})) return nullptr;
  return std::unique_ptr<GSettingsPointerSpeed>(new GSettingsPointerSpeed(*gio, gio->settings_new(kSchema)));
}

GSettingsPointerSpeed::GSettingsPointerSpeed(const GioLibrary& gio, GSettings* settings)
    : gio_(gio), settings_(settings) {}

GSettingsPointerSpeed::~GSettingsPointerSpeed() {
  gio_.object_unref(settings_);
}

std::optional<int> GSettingsPointerSpeed::Read() {
  std::lock_guard lock(mutex_);
  return SpeedOfDesktopAccelSpeed(gio_.settings_get_double(settings_, kKey));
}

bool GSettingsPointerSpeed::Set(int speed) {
  if (speed < kMinPointerSpeed || speed > kMaxPointerSpeed) return false;
  std::lock_guard lock(mutex_);
  double value = 0;
  if (speed == kDefaultPointerSpeed) {
    if (!original_) return true;
    value = *original_;
    // Cleared so that the next change records the user's value afresh.
    original_.reset();
  } else {
    // Recorded on the first change only; a later one would save a value written here.
    if (!original_) original_ = gio_.settings_get_double(settings_, kKey);
    value = DesktopAccelSpeedFor(speed);
  }
  const bool written = gio_.settings_set_double(settings_, kKey, value) != FALSE;
  gio_.settings_sync();
  return written;
}

}  // namespace velmora
