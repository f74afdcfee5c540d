// The platform bindings of this run, chosen once at start-up on the
// user-interface thread.
//
// On Linux: when an X display can be opened ($DISPLAY), synthetic input goes
// through XTEST (XTestInputSink), the pointer speed is the X server's
// (X11PointerSpeed), each on its own connection, and desktop actions start
// the installed programs (PosixShellLauncher). Without a display (or with an
// X server lacking XTEST, for the input sink alone), or in a build without
// X11, each falls back to its null binding of null_bindings.h, which does
// nothing, so that the driver still runs, e.g. on the simulated mouse in tests
// without a display, and starts no programs there.
#pragma once

#include <memory>

#include "platform/file_replacer.h"
#include "platform/input_sink.h"
#include "platform/pointer_speed.h"
#include "platform/shell_launcher.h"

namespace velmora {

std::unique_ptr<InputSink> CreateInputSink();
std::unique_ptr<ShellLauncher> CreateShellLauncher();
std::unique_ptr<PointerSpeed> CreatePointerSpeed();
// Durable saves, with in-place copies kept in $XDG_STATE_HOME/velmora.
std::unique_ptr<FileReplacer> CreateFileReplacer();

}  // namespace velmora
