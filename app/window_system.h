// Which window system the driver's window uses, decided before the
// QApplication is made.
#pragma once

namespace velmora {

// On a Wayland desktop that also runs XWayland ($DISPLAY set), the window
// runs under XWayland unless QT_QPA_PLATFORM says otherwise: a Wayland client
// cannot place its own windows, so the function menus and the warning window
// would not open beside the button they belong to, as they do on X11. Without
// XWayland, or with QT_QPA_PLATFORM=wayland, the window runs natively. The
// choice is logged.
// On X11 the window's paints are sent without Qt's shared-memory segment
// (QT_XCB_NO_MITSHM, unless the user set it).
void ChooseWindowSystem();

// Called once the QApplication is made: what ChooseWindowSystem set only
// for Qt (the platform, the shared memory) is taken out of the environment
// the driver's programs inherit.
void WindowSystemStarted();

}  // namespace velmora
