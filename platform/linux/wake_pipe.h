// How the owner of a watching thread stops it: the thread waits in poll()
// on its event source (an X connection, a Wayland display, a socket, input
// devices) and on this pipe's read end; Wake() writes a byte there, and the
// thread, woken, sees its stop flag.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <array>

namespace velmora {

class WakePipe {
 public:
  WakePipe() = default;
  ~WakePipe() { Close(); }
  WakePipe(const WakePipe&) = delete;
  WakePipe& operator=(const WakePipe&) = delete;

  // Opens the pipe (both ends non-blocking, not inherited by programs the
  // driver starts); false with errno set when the system gives none. An
  // open pipe is closed first, so that a capture started again waits on a
  // fresh one.
  bool Open() {
    Close();
    return pipe2(fds_.data(), O_CLOEXEC | O_NONBLOCK) == 0;
  }

  // The end the watching thread polls for POLLIN.
  int fd() const { return fds_[0]; }

  // Any thread.
  void Wake() {
    const char wake = 1;
    // A full pipe already wakes the thread; nothing else can make this fail.
    [[maybe_unused]] const ssize_t written = write(fds_[1], &wake, 1);
  }

  void Close() {
    for (int& fd : fds_) {
      if (fd >= 0) close(fd);
      fd = -1;
    }
  }

 private:
  std::array<int, 2> fds_{-1, -1};
};

}  // namespace velmora
