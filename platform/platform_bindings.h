// The one factory of the platform bindings: each binding is chosen at run
// time, once, as the program starts (those that open a display connection on
// threads of their own), and the rest of the program sees only the
// interfaces of platform/.
//
// On Linux, synthetic input goes through a uinput device (UinputInputSink) on
// a Wayland desktop ($WAYLAND_DISPLAY, or XDG_SESSION_TYPE=wayland), through
// XTEST (XTestInputSink) otherwise, VELMORA_INPUT=uinput|xtest choosing
// instead; the choice is logged. Both type and record keys by the keyboard
// layout in use, from the first layout source that tells it (sway's IPC,
// GNOME's input sources, KDE's layout service, the X server's keymap),
// which is logged too. Where uinput is needed and cannot be had,
// the sink does nothing and its reach() says why. When an X display can be
// opened ($DISPLAY), the pointer speed is the X server's (X11PointerSpeed,
// on a connection of its own), desktop actions start the installed programs
// (PosixShellLauncher) and, outside Wayland, macro recording grabs the X
// keyboard (X11KeyCapture); on Wayland it reads the keyboards' event nodes
// where they are readable (EvdevKeyCapture). Without a display (or with an X
// server lacking XTEST, for the input sink alone), or in a build without X11,
// each falls
// back to its null binding of null_bindings.h, which does nothing, so that
// the driver still runs, e.g. on the simulated mouse in tests without a
// display, and starts no programs there.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/feedback_sink.h"
#include "platform/file_replacer.h"
#include "platform/focus_source.h"
#include "platform/input_sink.h"
#include "platform/key_capture.h"
#include "platform/pointer_speed.h"
#include "platform/power_monitor.h"
#include "platform/shell_launcher.h"
#include "platform/single_instance.h"

namespace velmora {

// What the worker threads are given: they outlive nothing of the window.
struct PlatformBindings {
  std::unique_ptr<InputSink> input;
  std::unique_ptr<ShellLauncher> shell;
  std::unique_ptr<PointerSpeed> pointerSpeed;
  std::unique_ptr<FileReplacer> files;
};

// Starts opening the bindings that need no application object (synthetic
// input, the desktop actions' display, X11's pointer speed) on threads of
// their own, so that their display connections are made while Qt makes its
// own: call once, before the QApplication. CreatePlatformBindings then
// takes what was opened (and opens everything itself without this call).
void StartOpeningPlatformBindings();
PlatformBindings CreatePlatformBindings();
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

// The macro recorder's capture: outside Wayland the X keyboard's grab
// (X11KeyCapture); on Wayland the keyboards' event nodes (EvdevKeyCapture)
// where this user may read them, a member of the input group. nullptr
// otherwise (no display; a Wayland desktop whose keyboards may not be read),
// and then nothing is opened.
std::unique_ptr<KeyCapture> CreateKeyCapture();

// Replaces this process by a new run of its own program with arguments
// (argv[0] first): the process id stays, so that a service manager still
// counts it as its unit's. Returns only when that failed, with the reason.
std::string RunProgramAgain(const std::vector<std::string>& arguments);

// The bindings below need the window's event loop (velmora_platform_session);
// their callbacks come on its thread.

// One running driver per user and name.
std::unique_ptr<SingleInstance> CreateSingleInstance(const std::string& name);

// The login manager's sleep and resume, from the system bus (busAddress
// nullopt) or from the bus at busAddress (a test's private bus); an empty
// address listens nowhere.
std::unique_ptr<PowerMonitor> CreatePowerMonitor(const std::optional<std::string>& busAddress,
                                                 PowerMonitor::Callback onEvent);

// The on-screen feedback: KDE's on-screen display, else a notification
// server, on the session bus, else the notice window ownWindow makes (the
// application's; empty: no notices there), chosen at the first notice and
// logged (platform/linux/feedback_chain.h).
std::unique_ptr<FeedbackSink> CreateFeedbackSink(std::function<std::unique_ptr<FeedbackSink>()> ownWindow);

// The application in front, for application slots: the driver's KWin script
// on KDE Plasma (kwinScript: its file), the driver's GNOME Shell extension
// on GNOME, both reporting to this process's session-bus connection; else
// wlroots' foreign-toplevel protocol or the X server (WatchFocus). The first
// that watches, logged; nullptr where none does. Window thread; the KDE and
// GNOME sources call back on it, the others on their own threads.
std::unique_ptr<FocusSource> WatchDesktopFocus(const std::string& kwinScript,
                                               const FocusSource::Callback& onChange);

}  // namespace velmora
