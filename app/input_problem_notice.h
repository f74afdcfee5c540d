// Telling the user, once, that the driver's synthetic input cannot reach the
// desktop (a Wayland desktop without access to /dev/uinput), what is missing
// and how to mend it: a message beside the window, and the log.
#pragma once

#include "platform/input_sink.h"

class QMessageBox;
class QWidget;

namespace velmora {

// The window's title of the message.
inline constexpr char kInputProblemTitle[] = "Velmora: macros and shortcuts unavailable";

// Window thread, once the window is shown. Shows the message (not modal:
// the rest of the driver works) with the window as its parent, and returns
// it; nullptr, and nothing shown, when the input reaches the desktop or there
// is no desktop.
QMessageBox* NotifyInputProblem(QWidget& window, InputReach reach);

}  // namespace velmora
