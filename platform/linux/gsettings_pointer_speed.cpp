#include "platform/linux/gsettings_pointer_speed.h"

#include <gio/gio.h>

#include <algorithm>
#include <cmath>

namespace velmora {
namespace {

constexpr double kStepsBelow = kDefaultPointerSpeed - kMinPointerSpeed;  // 9
constexpr double kStepsAbove = kMaxPointerSpeed - kDefaultPointerSpeed;  // 10

}  // namespace

double DesktopAccelSpeedFor(int speed) {
  const int s = std::clamp(speed, kMinPointerSpeed, kMaxPointerSpeed) - kDefaultPointerSpeed;
  return s < 0 ? s / kStepsBelow : s / kStepsAbove;
}

int SpeedOfDesktopAccelSpeed(double accelSpeed) {
  if (std::isnan(accelSpeed)) return kDefaultPointerSpeed;
  const double a = std::clamp(accelSpeed, -1.0, 1.0);
  const double steps = a < 0 ? a * kStepsBelow : a * kStepsAbove;
  return kDefaultPointerSpeed + static_cast<int>(std::lround(steps));
}

std::unique_ptr<GSettingsPointerSpeed> GSettingsPointerSpeed::Open() {
  // g_settings_new aborts the process for a schema that is not installed.
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (source == nullptr) return nullptr;
  GSettingsSchema* schema = g_settings_schema_source_lookup(source, kSchema, TRUE);
  if (schema == nullptr) return nullptr;
  const bool hasKey = g_settings_schema_has_key(schema, kKey);
  g_settings_schema_unref(schema);
  if (!hasKey) return nullptr;
  return std::unique_ptr<GSettingsPointerSpeed>(new GSettingsPointerSpeed(g_settings_new(kSchema)));
}

GSettingsPointerSpeed::GSettingsPointerSpeed(GSettings* settings) : settings_(settings) {}

GSettingsPointerSpeed::~GSettingsPointerSpeed() {
  g_object_unref(settings_);
}

std::optional<int> GSettingsPointerSpeed::Read() {
  std::lock_guard lock(mutex_);
  return SpeedOfDesktopAccelSpeed(g_settings_get_double(settings_, kKey));
}

bool GSettingsPointerSpeed::Set(int speed) {
  if (speed < kMinPointerSpeed || speed > kMaxPointerSpeed) return false;
  std::lock_guard lock(mutex_);
  double value = 0;
  if (speed == kDefaultPointerSpeed) {
    if (!original_) return true;
    value = *original_;
    original_.reset();
  } else {
    if (!original_) original_ = g_settings_get_double(settings_, kKey);
    value = DesktopAccelSpeedFor(speed);
  }
  const bool written = g_settings_set_double(settings_, kKey, value) != FALSE;
  g_settings_sync();
  return written;
}

}  // namespace velmora
