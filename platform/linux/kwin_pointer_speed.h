// The pointer speed of KDE Plasma on Wayland: the pointerAcceleration of
// KWin's input devices (org.kde.KWin, /org/kde/KWin/InputDevice/<sysName>,
// org.kde.KWin.InputDevice), on the session bus through GDBus.
//
// KWin keeps libinput's acceleration speed there, -1..1, which the Windows
// scale maps onto as for GNOME (DesktopAccelSpeedFor). Set writes every
// pointer device that supports acceleration; Read reads the first. As on
// GNOME, the user's own settings are theirs: Set(10) gives each device back
// the value it had before the binding's first change, and changes nothing
// on a device it never changed. KWin does not store these writes: its own
// setting (System Settings) comes back when Plasma starts again.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/pointer_speed.h"

typedef struct _GDBusConnection GDBusConnection;

namespace velmora {

class KWinPointerSpeed final : public PointerSpeed {
 public:
  static constexpr char kService[] = "org.kde.KWin";
  static constexpr char kManagerPath[] = "/org/kde/KWin/InputDevice";

  // On the bus at `busAddress`, the session bus for an empty one. nullptr
  // when the bus cannot be reached or KWin does not answer there.
  static std::unique_ptr<KWinPointerSpeed> Open(const std::string& busAddress = {});

  ~KWinPointerSpeed() override;
  KWinPointerSpeed(const KWinPointerSpeed&) = delete;
  KWinPointerSpeed& operator=(const KWinPointerSpeed&) = delete;

  // Any thread; each blocks for KWin's answers. The devices are listed anew
  // on every call: a mouse plugged in later is found. nullopt / false when
  // no pointer device supports acceleration.
  std::optional<int> Read() override;
  bool Set(int speed) override;

 private:
  explicit KWinPointerSpeed(GDBusConnection* bus);

  // The object paths of the pointer devices that support acceleration.
  std::vector<std::string> PointerDevicesLocked();

  std::mutex mutex_;
  GDBusConnection* const bus_;               // every use under mutex_
  std::map<std::string, double> originals_;  // path -> the user's value; under mutex_
};

}  // namespace velmora
