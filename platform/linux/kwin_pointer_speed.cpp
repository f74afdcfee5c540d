/*
 * Reads and writes pointer acceleration on KWin's input devices through blocking D-Bus property
 * calls. Open connects and checks that KWin answers before it hands out an object. Read and Set
 * then list the devices afresh under mutex_ and work through them one by one. Set records a
 * device's value in originals_ before first changing it, and speed 10 writes that value back and
 * drops the record. The GVariant helpers above the class pass ownership to their caller, who must
 * unref what they return.
 */
#include "platform/linux/kwin_pointer_speed.h"

#include "platform/linux/gio_library.h"
#include "platform/linux/gsettings_pointer_speed.h"
#include "platform/log.h"

namespace velmora {
namespace {

constexpr char kManagerInterface[] = "org.kde.KWin.InputDeviceManager";
constexpr char kDeviceInterface[] = "org.kde.KWin.InputDevice";
constexpr char kProperties[] = "org.freedesktop.DBus.Properties";
// Applies to each D-Bus call, not to a whole Read or Set: with several devices the waits can add
// up, all while mutex_ is held.
constexpr int kCallTimeoutMs = 2000;
constexpr int kDefaultSpeed = 10;

// The property's value (a new reference), or nullptr when it cannot be read.
GVariant* GetProperty(GDBusConnection* bus, const std::string& path, const char* interface,
                      const char* name) {
  GError* error = nullptr;
  GVariant* reply =
      Gio()->dbus_connection_call_sync(bus, KWinPointerSpeed::kService, path.c_str(), kProperties, "Get",
                                       g_variant_new("(ss)", interface, name), G_VARIANT_TYPE("(v)"),
                                       G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &error);
  if (reply == nullptr) {
    LogDebug(LogCategory::Platform, std::string("KWin ") + path + " " + name + ": " + error->message);
    g_error_free(error);
    return nullptr;
  }
  GVariant* value = nullptr;
  // Unpacking "(v)" gives value a reference of its own, so it outlives the reply released next.
  g_variant_get(reply, "(v)", &value);
  g_variant_unref(reply);
  return value;
}

bool BoolProperty(GDBusConnection* bus, const std::string& path, const char* name) {
  GVariant* value = GetProperty(bus, path, kDeviceInterface, name);
  if (value == nullptr) return false;
  // The type is checked first because g_variant_get_boolean may only be called on a boolean. A
  // property of another type counts as false, like one that cannot be read.
  const bool result = g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value);
  g_variant_unref(value);
  return result;
}

std::optional<double> Acceleration(GDBusConnection* bus, const std::string& path) {
  GVariant* value = GetProperty(bus, path, kDeviceInterface, "pointerAcceleration");
  if (value == nullptr) return std::nullopt;
  std::optional<double> result;
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_DOUBLE)) result = g_variant_get_double(value);
  g_variant_unref(value);
  return result;
}

bool SetAcceleration(GDBusConnection* bus, const std::string& path, double value) {
  GError* error = nullptr;
  GVariant* reply = Gio()->dbus_connection_call_sync(
      bus, KWinPointerSpeed::kService, path.c_str(), kProperties, "Set",
      g_variant_new("(ssv)", kDeviceInterface, "pointerAcceleration", g_variant_new_double(value)), nullptr,
      G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &error);
  if (reply == nullptr) {
    LogWarning(LogCategory::Platform, "KWin " + path + ": pointer speed not set: " + error->message);
    g_error_free(error);
    return false;
  }
  g_variant_unref(reply);
  return true;
}

}  // namespace

std::unique_ptr<KWinPointerSpeed> KWinPointerSpeed::Open(const std::string& busAddress) {
  // Every function of gio below is found: none is reached without it.
  const GioLibrary* gio = Gio();
  if (gio == nullptr) return nullptr;
  GError* error = nullptr;
  GDBusConnection* bus =
      busAddress.empty()
          ? gio->bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error)
          : gio->dbus_connection_new_for_address_sync(
                busAddress.c_str(),
                static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                  G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                nullptr, nullptr, &error);
  if (bus == nullptr) {
    LogInfo(LogCategory::Platform, std::string("pointer speed: no session bus: ") + error->message);
    g_error_free(error);
    return nullptr;
  }
  // A reachable bus does not mean KWin is on it, so this read serves as a probe: only whether it
  // succeeds matters, and the list itself is dropped.
  GVariant* names = GetProperty(bus, kManagerPath, kManagerInterface, "devicesSysNames");
  if (names == nullptr) {
    gio->object_unref(bus);
    return nullptr;
  }
  g_variant_unref(names);
  return std::unique_ptr<KWinPointerSpeed>(new KWinPointerSpeed(bus));
}

KWinPointerSpeed::KWinPointerSpeed(GDBusConnection* bus) : bus_(bus) {}

KWinPointerSpeed::~KWinPointerSpeed() {
  Gio()->object_unref(bus_);
}

std::vector<std::string> KWinPointerSpeed::PointerDevicesLocked() {
  std::vector<std::string> paths;
  GVariant* names = GetProperty(bus_, kManagerPath, kManagerInterface, "devicesSysNames");
  if (names == nullptr) return paths;
  if (g_variant_is_of_type(names, G_VARIANT_TYPE_STRING_ARRAY)) {
    gsize count = 0;
    const gchar** sysNames = g_variant_get_strv(names, &count);
    for (gsize i = 0; i < count; ++i) {
      const std::string path = std::string(kManagerPath) + "/" + sysNames[i];
      if (BoolProperty(bus_, path, "pointer") && BoolProperty(bus_, path, "supportsPointerAcceleration")) {
        paths.push_back(path);
      }
    }
    // g_variant_get_strv allocates only the array; the strings still belong to names, which is why
    // g_free suffices here and names is released after the loop.
    g_free(sysNames);
  }
  g_variant_unref(names);
  return paths;
}

std::optional<int> KWinPointerSpeed::Read() {
  std::lock_guard lock(mutex_);
  for (const std::string& path : PointerDevicesLocked()) {
    // A device whose value cannot be read is passed over, so the first readable one decides the
    // result.
    if (const std::optional<double> value = Acceleration(bus_, path)) return SpeedOfDesktopAccelSpeed(*value);
  }
  return std::nullopt;
}

bool KWinPointerSpeed::Set(int speed) {
  if (speed < 1 || speed > 20) return false;
  std::lock_guard lock(mutex_);
  bool any = false;
  for (const std::string& path : PointerDevicesLocked()) {
    const auto original = originals_.find(path);
    if (speed == kDefaultSpeed) {
      if (original == originals_.end()) continue;
      // The call stands left of || so that it runs for every device; with any first, one success
      // would skip the remaining writes.
      any = SetAcceleration(bus_, path, original->second) || any;
      originals_.erase(original);
      continue;
    }
    if (original == originals_.end()) {
      const std::optional<double> value = Acceleration(bus_, path);
      if (!value) continue;
      // Stored only while no entry exists, so later changes keep the user's value: from 0.3,
      // Set(5) then Set(15) leaves 0.3 here, and Set(10) writes 0.3 back.
      originals_[path] = *value;
    }
    any = SetAcceleration(bus_, path, DesktopAccelSpeedFor(speed)) || any;
  }
  // Nothing to give back is success: the user's settings are as they were.
  return any || speed == kDefaultSpeed;
}

}  // namespace velmora
