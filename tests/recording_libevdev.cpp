/*
 * Defines libevdev functions under the library's own names, so code linked with them creates no
 * real input device. Each call that changes something notes it in one Record shared by the whole
 * process, which tests read through record(). Nothing here resets it, so its contents outlast a
 * single test unless cleared elsewhere.
 */
#include "tests/recording_libevdev.h"

#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>

struct libevdev {};
struct libevdev_uinput {};

namespace velmora::recording_libevdev {

Record& record() {
  static Record instance;
  return instance;
}

}  // namespace velmora::recording_libevdev

using velmora::recording_libevdev::record;

struct libevdev* libevdev_new() {
  ++record().devicesLive;
  return new libevdev;
}

void libevdev_free(struct libevdev* dev) {
  if (dev == nullptr) return;
  --record().devicesLive;
  delete dev;
}

void libevdev_set_name(struct libevdev*, const char* name) {
  record().name = name;
}

void libevdev_set_id_bustype(struct libevdev*, int bustype) {
  record().busType = bustype;
}

int libevdev_enable_event_type(struct libevdev*, unsigned int type) {
  // The code ~0u marks the type itself as enabled, which keeps it apart from code 0 of that type.
  record().enabledCodes.insert({type, ~0u});
  return 0;
}

int libevdev_enable_event_code(struct libevdev*, unsigned int type, unsigned int code, const void*) {
  record().enabledCodes.insert({type, code});
  return 0;
}

int libevdev_uinput_create_from_device(const struct libevdev*, int, struct libevdev_uinput** uinput) {
  // A simulated failure returns before any count changes and leaves *uinput unset.
  if (record().createResult != 0) return record().createResult;
  ++record().devicesCreated;
  ++record().uinputsLive;
  *uinput = new libevdev_uinput;
  return 0;
}

void libevdev_uinput_destroy(struct libevdev_uinput* uinput) {
  --record().uinputsLive;
  // Keeps the number of events written so far, so a test can tell which writes came before the
  // device was destroyed.
  record().writesAtDestroy = static_cast<int>(record().writes.size());
  delete uinput;
}

const char* libevdev_uinput_get_devnode(struct libevdev_uinput*) {
  return "/dev/input/event99";
}

int libevdev_uinput_write_event(const struct libevdev_uinput*, unsigned int type, unsigned int code,
                                int value) {
  record().writes.push_back({type, code, value});
  return 0;
}
