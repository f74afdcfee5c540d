// The program's icon, drawn from one description: a teal disc with a ring
// and a Z. The window and the tray draw it at run time; the icon generator
// writes the same picture as the installed SVG and PNG files.
#pragma once

#include <QByteArray>
#include <QIcon>
#include <QImage>

namespace velmora {

// The icon as a square image of size pixels, transparent outside the disc.
QImage DrawProgramIcon(int size);

// The icon as SVG text, the same shapes in the same colours.
QByteArray ProgramIconSvg();

// The window's and the tray's icon: the picture at 16, 32 and 48 pixels, the
// sizes of title bars, task lists and trays. Larger views (a dock, a
// launcher) take the installed icon of the desktop file instead; a 256-pixel
// picture here cost the window's start more than all the others together.
QIcon ProgramIcon();

}  // namespace velmora
