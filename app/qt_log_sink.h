// The application's LogSink: every message of platform/log.h goes into the Qt
// logging category of its module (velmora.device, velmora.config,
// velmora.actions, velmora.macros, velmora.ui, velmora.platform), and from
// there to standard error (the journal when the driver runs as a user
// service). Info and warnings are on by default, debug is off; Qt's rules
// turn them on and off, e.g. QT_LOGGING_RULES="velmora.*.debug=true".
#pragma once

#include "platform/log.h"

namespace velmora {

class QtLogSink final : public LogSink {
 public:
  // Any thread.
  bool Enabled(LogCategory category, LogLevel level) const override;
  void Write(LogCategory category, LogLevel level, std::string_view message) override;
};

// Installs a QtLogSink for the rest of the process. It is never destroyed: a
// listener blocked in a read that cannot be woken outlives main() and may
// still log. Main thread, before the worker threads start.
void InstallQtLogSink();

}  // namespace velmora
