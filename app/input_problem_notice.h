// Telling the user, once, that the driver's synthetic input cannot reach the
// desktop (a Wayland desktop without access to /dev/uinput), what is missing
// and how to mend it: a message beside the window, and the log.
#pragma once

#include <QString>

#include "platform/input_sink.h"

class QMessageBox;
class QWidget;

namespace velmora {

// The message's title and text in the user's language; an empty text when
// the input reaches the desktop or there is no desktop.
QString InputProblemTitle();
QString InputProblemText(InputReach reach);

// Window thread, once the window is shown. Shows the message (not modal:
// the rest of the driver works) with the window as its parent, and returns
// it; nullptr, and nothing shown, when the input reaches the desktop or there
// is no desktop.
QMessageBox* NotifyInputProblem(QWidget& window, InputReach reach);

}  // namespace velmora
