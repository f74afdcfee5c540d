// Writes the program's icon for installation, in the icon theme's layout:
// <folder>/hicolor/scalable/apps/velmora.svg and
// <folder>/hicolor/<n>x<n>/apps/velmora.png for n = 16, 32, 48, 128, 256.
// The build runs it; the pictures are the ones the window and tray draw.
#include <QDir>
#include <QFile>
#include <QImage>
#include <cstdio>

#include "app/program_icon.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: velmora-icon-generator <folder>\n");
    return 2;
  }
  const QDir out(QFile::decodeName(argv[1]));
  const QString scalable = out.filePath(QStringLiteral("hicolor/scalable/apps"));
  if (!QDir().mkpath(scalable)) {
    std::fprintf(stderr, "velmora-icon-generator: cannot make %s\n", qPrintable(scalable));
    return 1;
  }
  QFile svg(scalable + QStringLiteral("/velmora.svg"));
  if (!svg.open(QIODevice::WriteOnly) || svg.write(velmora::ProgramIconSvg()) < 0 || !svg.flush()) {
    std::fprintf(stderr, "velmora-icon-generator: cannot write %s\n", qPrintable(svg.fileName()));
    return 1;
  }
  for (const int size : {16, 32, 48, 128, 256}) {
    const QString folder = out.filePath(QStringLiteral("hicolor/%1x%1/apps").arg(size));
    const QString file = folder + QStringLiteral("/velmora.png");
    if (!QDir().mkpath(folder) || !velmora::DrawProgramIcon(size).save(file, "PNG")) {
      std::fprintf(stderr, "velmora-icon-generator: cannot write %s\n", qPrintable(file));
      return 1;
    }
  }
  return 0;
}
