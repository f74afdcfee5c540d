/*
 * Opens gio at run time, fills one table of function pointers by symbol name and hands that same
 * table to callers. The result is all or nothing: a library that does not load, or one missing
 * symbol, gives null, so whoever holds the table may call its entries without testing them. The
 * schema check works on a table the caller has already obtained.
 */
#include "platform/linux/gio_library.h"

#include <dlfcn.h>

#include <string>

#include "platform/log.h"

namespace velmora {
namespace {

constexpr char kGioFile[] = "libgio-2.0.so.0";

// Sets function to the library's symbol of that name; false when missing.
template <typename Function>
bool Find(void* library, const char* name, Function& function) {
  // The cast takes its type from the field passed in, so name and field must belong together:
  // nothing checks the pair.
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

const GioLibrary* Load() {
  // Never closed: the objects it makes live as long as the bindings.
  void* library = dlopen(kGioFile, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    // Read once into a variable, because dlerror clears the message it returns.
    const char* why = dlerror();
    LogWarning(LogCategory::Platform,
               std::string("cannot load ") + kGioFile + ": " + (why != nullptr ? why : "unknown error"));
    return nullptr;
  }
  // Static, so the pointer returned below stays valid after Load ends.
  static GioLibrary gio;
  // The chain stops at the first missing symbol and leaves the later fields null, hence no partly
  // filled table is returned.
  const bool found =
      Find(library, "g_settings_schema_source_get_default", gio.settings_schema_source_get_default) &&
      Find(library, "g_settings_schema_source_lookup", gio.settings_schema_source_lookup) &&
      Find(library, "g_settings_schema_has_key", gio.settings_schema_has_key) &&
      Find(library, "g_settings_schema_unref", gio.settings_schema_unref) &&
      Find(library, "g_settings_new", gio.settings_new) &&
      Find(library, "g_settings_get_double", gio.settings_get_double) &&
      Find(library, "g_settings_get_value", gio.settings_get_value) &&
      Find(library, "g_settings_set_double", gio.settings_set_double) &&
      Find(library, "g_settings_sync", gio.settings_sync) &&
      Find(library, "g_object_unref", gio.object_unref) &&
      Find(library, "g_signal_connect_data", gio.signal_connect_data) &&
      Find(library, "g_bus_get_sync", gio.bus_get_sync) &&
      Find(library, "g_dbus_connection_new_for_address_sync", gio.dbus_connection_new_for_address_sync) &&
      Find(library, "g_dbus_connection_call_sync", gio.dbus_connection_call_sync) &&
      Find(library, "g_dbus_connection_signal_subscribe", gio.dbus_connection_signal_subscribe) &&
      Find(library, "g_dbus_connection_signal_unsubscribe", gio.dbus_connection_signal_unsubscribe);
  if (!found) {
    LogWarning(LogCategory::Platform, std::string(kGioFile) + " lacks a function the driver needs");
    return nullptr;
  }
  return &gio;
}

}  // namespace

const GioLibrary* Gio() {
  // Initialized once even when threads race here; a failure is kept too, so loading is not tried
  // again.
  static const GioLibrary* const gio = Load();
  return gio;
}

bool SettingsSchemaHasKeys(const GioLibrary& gio, const char* schemaId,
                           std::initializer_list<const char*> keys) {
  GSettingsSchemaSource* source = gio.settings_schema_source_get_default();
  if (source == nullptr) return false;
  // TRUE also searches the parent sources. The schema found is a reference to release; the default
  // source is only borrowed.
  GSettingsSchema* schema = gio.settings_schema_source_lookup(source, schemaId, TRUE);
  if (schema == nullptr) return false;
  bool hasKeys = true;
  // After one missing key the rest are not looked up; an empty list gives true.
  for (const char* key : keys) hasKeys = hasKeys && gio.settings_schema_has_key(schema, key);
  gio.settings_schema_unref(schema);
  return hasKeys;
}

}  // namespace velmora
