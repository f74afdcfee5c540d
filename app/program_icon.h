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

// The window's and the tray's icon: the picture at 16, 32, 48 and 256 pixels.
QIcon ProgramIcon();

}  // namespace velmora
