// Choosing how the application in front is learnt, and the executable of a
// process, for application slots.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/focus_source.h"

namespace velmora {

// The first focus source of this desktop whose Watch(onChange) succeeds,
// already watching, its choice logged; nullptr (also logged) where none
// works. Wayland compositors' own sources come first: on a Wayland desktop
// the X server sees XWayland's windows only. Call once, on the window
// thread. before: sources to try first, in order (the desktop shells'
// own, which the caller makes).
std::unique_ptr<FocusSource> WatchFocus(const FocusSource::Callback& onChange,
                                        std::vector<std::unique_ptr<FocusSource>> before = {});

// The full path of process pid's executable; "" when it cannot be told (the
// process ended, belongs to another user, or pid is 0). Any thread.
std::string ProcessExecutable(uint32_t pid);

}  // namespace velmora
