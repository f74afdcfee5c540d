// velmora as the client of the driver already running: one request over the
// session bus, its answer printed, and the exit code scripts test.
#pragma once

#include <QDBusConnection>
#include <cstdio>

#include "app/control_options.h"

namespace velmora {

inline constexpr int kExitDone = 0;
inline constexpr int kExitRefused = 1;  // the driver answered with an error
inline constexpr int kExitUsage = 2;    // a usage error, or no driver running

// Sends command (mode kControl) to the driver on bus and prints its answer
// (--status) on out, a refusal or the absence of a driver on err. Returns the
// exit code. Blocks until the driver answers; needs a QCoreApplication.
int RunControlClient(const CommandLine& command, QDBusConnection bus, std::FILE* out, std::FILE* err);

}  // namespace velmora
