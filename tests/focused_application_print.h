// How GoogleTest prints a FocusedApplication in a failed check.
#pragma once

#include <ostream>

#include "platform/focus_source.h"

namespace velmora {

inline void PrintTo(const FocusedApplication& app, std::ostream* out) {
  *out << "{appId \"" << app.appId << "\", instance \"" << app.instanceName << "\", title \"" << app.title
       << "\", pid " << app.pid << "}";
}

}  // namespace velmora
