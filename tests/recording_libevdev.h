// A stand-in for libevdev's device and uinput calls, linked instead of the
// library: it records what the code under test asks of the kernel. The
// kernel test (uinput_kernel_test) runs the same sink against the real
// library and a real kernel.
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace velmora::recording_libevdev {

struct Write {
  unsigned int type;
  unsigned int code;
  int value;
  bool operator==(const Write&) const = default;
};

struct Record {
  // What libevdev_uinput_create_from_device returns (0 or a negative errno).
  int createResult = 0;

  std::string name;
  int busType = 0;
  std::set<std::pair<unsigned int, unsigned int>> enabledCodes;  // (type, code)
  int devicesCreated = 0;
  int devicesLive = 0;  // libevdev_new minus libevdev_free
  int uinputsLive = 0;  // created minus destroyed
  std::vector<Write> writes;
  // writes.size() when libevdev_uinput_destroy was called; -1 before.
  int writesAtDestroy = -1;
};

// The calls' record; reset it at the start of a test.
Record& record();

}  // namespace velmora::recording_libevdev
