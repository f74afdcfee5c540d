// SIGINT and SIGTERM as something an event loop can watch: the handler only
// writes a byte into a pipe, and the window thread runs the orderly close
// when the pipe's read end becomes readable.
#pragma once

namespace velmora {

// Installs the handlers (once per process) and returns the read end of the
// pipe, or -1 when it could not be set up; the signals then keep their
// default action. Also ignores SIGPIPE: a write to a closed pipe fails with
// EPIPE instead of ending the process. Window thread.
int WatchTerminationSignals();

// Reads what the handler wrote, so that the descriptor is quiet again; true
// when a signal had come.
bool TakeTerminationSignal(int fd);

}  // namespace velmora
