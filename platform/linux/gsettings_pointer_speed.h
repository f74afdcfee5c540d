// The pointer speed of GNOME (and of the desktops that share its settings):
// the `speed` key of org.gnome.desktop.peripherals.mouse, through GSettings.
//
// GNOME keeps libinput's acceleration speed there, -1 (slowest) to 1
// (fastest), 0 its default. The Windows scale 1..20 (10 the default) maps
// onto it in two straight pieces, so that both ends and the middle meet:
//
//   speed 1..10  ->  (speed - 10) / 9    (1 is -1, 9 is -0.11, 10 is 0)
//   speed 10..20 ->  (speed - 10) / 10   (11 is 0.1, 20 is 1)
//
// and back by the inverse of the piece, rounded to the nearest speed and
// clamped to 1..20. Both ways are monotonic, and a speed read back after
// being written is the speed written.
//
// The desktop's own setting is the user's: speed 10 (the driver's "default")
// leaves it as the user set it. Set(10) therefore restores the value the
// binding found before its first change, and changes nothing when it never
// changed it; so closing the driver, which sets 10, restores nothing the user
// did not change.
#pragma once

#include <memory>
#include <mutex>
#include <optional>

#include "platform/pointer_speed.h"

typedef struct _GSettings GSettings;

namespace velmora {

struct GioLibrary;

double DesktopAccelSpeedFor(int speed);  // speed clamped to 1..20
int SpeedOfDesktopAccelSpeed(double accelSpeed);

class GSettingsPointerSpeed final : public PointerSpeed {
 public:
  static constexpr char kSchema[] = "org.gnome.desktop.peripherals.mouse";
  static constexpr char kKey[] = "speed";

  // nullptr when the schema (gsettings-desktop-schemas) is not installed.
  static std::unique_ptr<GSettingsPointerSpeed> Open();

  ~GSettingsPointerSpeed() override;
  GSettingsPointerSpeed(const GSettingsPointerSpeed&) = delete;
  GSettingsPointerSpeed& operator=(const GSettingsPointerSpeed&) = delete;

  // Any thread (apply runs on the user-interface thread and on the action
  // executor's).
  std::optional<int> Read() override;
  // false, and nothing changed, for a speed outside 1..20. Returns once the
  // settings backend has the change.
  bool Set(int speed) override;

 private:
  GSettingsPointerSpeed(const GioLibrary& gio, GSettings* settings);

  const GioLibrary& gio_;
  std::mutex mutex_;
  GSettings* const settings_;       // every use under mutex_
  std::optional<double> original_;  // the user's value before the first change; under mutex_
};

}  // namespace velmora
