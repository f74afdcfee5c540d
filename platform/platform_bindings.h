// The platform bindings of this run, chosen once at start-up on the
// user-interface thread.
//
// On Linux, synthetic input goes through a uinput device (UinputInputSink) on
// a Wayland desktop ($WAYLAND_DISPLAY, or XDG_SESSION_TYPE=wayland), through
// XTEST (XTestInputSink) otherwise, VELMORA_INPUT=uinput|xtest choosing
// instead; the choice is logged. Where uinput is needed and cannot be had,
// the sink does nothing and its reach() says why. When an X display can be
// opened ($DISPLAY), the pointer speed is the X server's (X11PointerSpeed,
// on a connection of its own), and desktop actions start the installed
// programs (PosixShellLauncher). Without a display (or with an
// X server lacking XTEST, for the input sink alone), or in a build without
// X11, each falls back to its null binding of null_bindings.h, which does
// nothing, so that the driver still runs, e.g. on the simulated mouse in tests
// without a display, and starts no programs there.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/file_replacer.h"
#include "platform/input_sink.h"
#include "platform/pointer_speed.h"
#include "platform/shell_launcher.h"

namespace velmora {

std::unique_ptr<InputSink> CreateInputSink();

// What the user is told when synthetic input cannot reach the desktop: what
// is missing and how to mend it. Empty for a sink that reaches it, and for a
// run without a desktop.
std::string InputProblemMessage(InputReach reach);

// Whether the desktop is a Wayland one ($WAYLAND_DISPLAY set, or
// XDG_SESSION_TYPE=wayland): programs may then not capture keys typed into
// other programs, nor change the pointer speed through X.
bool IsWaylandSession();

// The virtual key of a key event's native scan code, as the window system
// gives it (an xkb keycode on X11 and Wayland); 0 for one that names no
// virtual key.
uint8_t NativeScanCodeToVirtualKey(uint32_t nativeScanCode);
std::unique_ptr<ShellLauncher> CreateShellLauncher();
std::unique_ptr<PointerSpeed> CreatePointerSpeed();
// Durable saves, with in-place copies kept in $XDG_STATE_HOME/velmora.
std::unique_ptr<FileReplacer> CreateFileReplacer();

}  // namespace velmora
