// The reading side of the kernel tests: an event node opened as a desktop
// opens it, read through libevdev. Used inside the guest of
// tools/in-kernel-test only.
#pragma once

#include <fcntl.h>
#include <libevdev/libevdev.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace velmora {

struct KeyEventSeen {
  unsigned int code;
  int value;
  bool operator==(const KeyEventSeen&) const = default;
};

inline void PrintTo(const KeyEventSeen& event, std::ostream* out) {
  *out << "{" << event.code << ", " << event.value << "}";
}

class EventNode {
 public:
  explicit EventNode(const std::string& path) {
    // devtmpfs makes the node a moment after the device appears.
    for (int attempt = 0; attempt < 200 && fd_ < 0; ++attempt) {
      fd_ = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd_ < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (fd_ >= 0 && libevdev_new_from_fd(fd_, &device_) != 0) device_ = nullptr;
  }
  ~EventNode() {
    libevdev_free(device_);
    if (fd_ >= 0) close(fd_);
  }
  EventNode(const EventNode&) = delete;
  EventNode& operator=(const EventNode&) = delete;

  libevdev* device() const { return device_; }

  // The key events read until `count` have come or nothing came for
  // `quiet`, or the device went away.
  std::vector<KeyEventSeen> ReadKeys(std::size_t count,
                                     std::chrono::milliseconds quiet = std::chrono::seconds(2)) {
    std::vector<KeyEventSeen> seen;
    while (seen.size() < count) {
      input_event event{};
      // libevdev reads ahead into a queue of its own: poll only once that is
      // empty.
      const int rc = libevdev_next_event(device_, LIBEVDEV_READ_FLAG_NORMAL, &event);
      if (rc == -EAGAIN) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(quiet.count())) <= 0) break;
        continue;
      }
      if (rc != LIBEVDEV_READ_STATUS_SUCCESS) break;
      if (event.type == EV_KEY) seen.push_back({event.code, event.value});
    }
    return seen;
  }

 private:
  int fd_ = -1;
  libevdev* device_ = nullptr;
};

}  // namespace velmora
