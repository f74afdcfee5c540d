// gio, the library of GSettings and GDBus, loaded when a binding first needs
// it: only GNOME's and KDE's Wayland sessions do, and linking it made every
// start of the program load it and its libraries (2 to 3 ms). GVariant and
// the rest of GLib come with Qt's event loop and are used directly.
#pragma once

#include <gio/gio.h>

#include <initializer_list>

namespace velmora {

struct GioLibrary {
  decltype(&g_settings_schema_source_get_default) settings_schema_source_get_default;
  decltype(&g_settings_schema_source_lookup) settings_schema_source_lookup;
  decltype(&g_settings_schema_has_key) settings_schema_has_key;
  decltype(&g_settings_schema_unref) settings_schema_unref;
  decltype(&g_settings_new) settings_new;
  decltype(&g_settings_get_double) settings_get_double;
  decltype(&g_settings_get_value) settings_get_value;
  decltype(&g_settings_set_double) settings_set_double;
  decltype(&g_settings_sync) settings_sync;
  decltype(&g_object_unref) object_unref;
  decltype(&g_signal_connect_data) signal_connect_data;  // GObject's, a library gio loads
  decltype(&g_bus_get_sync) bus_get_sync;
  decltype(&g_dbus_connection_new_for_address_sync) dbus_connection_new_for_address_sync;
  decltype(&g_dbus_connection_call_sync) dbus_connection_call_sync;
  decltype(&g_dbus_connection_signal_subscribe) dbus_connection_signal_subscribe;
  decltype(&g_dbus_connection_signal_unsubscribe) dbus_connection_signal_unsubscribe;
};

// The library's functions, loaded at the first call; nullptr when it cannot
// be loaded (said once in the log), and then no binding that needs it is
// offered. Any thread.
const GioLibrary* Gio();

// Whether GSettings has the schema with every one of the keys: g_settings_new
// aborts the process for a schema that is not installed, so a binding asks
// this first. Any thread.
bool SettingsSchemaHasKeys(const GioLibrary& gio, const char* schemaId,
                           std::initializer_list<const char*> keys);

}  // namespace velmora
