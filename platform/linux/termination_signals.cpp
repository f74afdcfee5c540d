#include "platform/termination_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace velmora {
namespace {

int g_pipe[2] = {-1, -1};

// Async-signal-safe: one write, errno kept for the interrupted code. A full
// pipe already holds a wake-up, so a failed write loses nothing.
void OnSignal(int) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

int WatchTerminationSignals() {
  if (g_pipe[0] >= 0) return g_pipe[0];
  if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    g_pipe[0] = g_pipe[1] = -1;
    return -1;
  }
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  if (::sigaction(SIGINT, &action, nullptr) != 0 || ::sigaction(SIGTERM, &action, nullptr) != 0) return -1;
  // A reader of our output going away (velmora-sim | head) would otherwise
  // end the process at the next write, without the close sequence; the
  // failed write is handled where it happens.
  ::signal(SIGPIPE, SIG_IGN);
  return g_pipe[0];
}

bool TakeTerminationSignal(int fd) {
  char buffer[16];
  bool any = false;
  while (::read(fd, buffer, sizeof buffer) > 0) any = true;
  return any;
}

}  // namespace velmora
